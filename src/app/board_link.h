#pragma once
// The game's link to the daily board: every exchange the game has with it, each in
// the background (platform/http.h), advanced by Poll once a frame and never waited
// for. While the board is off it starts nothing at all: no request, no key file.
//
//   a daily or seeded run   asks for its token as it starts; at detection the run is
//                           submitted with it, or kept for later (board_queue)
//   the board screen        the day's top ten and the player's own entry
//   the leader's ghost      the day's number one, downloaded and flown again here
//   watching a run          a replay of the board's, downloaded and flown again here

#include "app/board_client.h"
#include "platform/http.h"
#include "sim/replay.h"

#include <string>
#include <vector>

struct BoardConfig {
    bool on = false;
    std::string url;         // the board's address, "http://127.0.0.1:8080"
    std::string playerName;  // as the board shows it
    std::string keyPath;     // board_key
    std::string queuePath;   // board_queue
};

// Where something asked of the board stands.
enum class BoardWait { IDLE, WAITING, DONE };

// A replay from the board that this game has flown again and found true.
struct VerifiedRun {
    Replay replay;
    std::string player;  // whose run, limited to the font
    int sectors = 0;
};

class BoardLink {
public:
    void Configure(const BoardConfig& config);
    bool On() const { return config.on && !config.url.empty(); }

    // Once a frame: takes in the answers that arrived and starts what follows them.
    // now is the program's clock in seconds.
    void Poll(double now);

    // A run on a board starts: its token is asked for.
    void StartRun(const BoardId& board);
    // The run was detected: it is submitted (or kept), and runOutcome follows.
    void FinishRun(const BoardId& board, const std::string& replayText, int steps);
    // The outcome of the last finished run; DONE once it is known.
    BoardWait RunWait() const { return runWait; }
    const SubmitOutcome& RunOutcome() const { return runOutcome; }
    // A run left behind (its screen closed) keeps being submitted, but its answer
    // has nobody to show it to but the standard output.
    void ForgetRunScreen() { runWait = BoardWait::IDLE; }

    // The board screen: reads the top ten and the player's entry.
    void OpenTable(const BoardId& board);
    BoardWait TableWait() const { return tableWait; }
    BoardReply TableReply() const { return tableReply; }
    const BoardTable& Table() const { return table; }

    // The board's number one of a board, downloaded and verified; TakeLeader gives it
    // once, and nothing when there is none to fly.
    void FetchLeader(const BoardId& board);
    bool TakeLeader(VerifiedRun& run);

    // A replay of the board's (a link like "/api/v1/replays/12"), downloaded and
    // verified; TakeWatched gives it once. The page's ?watch= uses this too.
    void FetchWatched(const std::string& replayLink, const std::string& player);
    BoardWait WatchWait() const { return watchWait; }
    bool TakeWatched(VerifiedRun& run, std::string& failure);

private:
    enum class QueueStep { NONE, TICKET, WAIT, SUBMIT };

    HttpRequest Get(const std::string& path) const;
    HttpRequest Post(const std::string& path, const std::string& body) const;
    bool EnsureKey();
    void LoadQueue();
    void SaveQueue();
    void KeepRun(const QueuedRun& run);
    void Reachable(double now);
    void PollRun(double now);
    void SubmitCurrentRun();
    void PollQueue(double now);
    void PollTable(double now);
    void PollLeader();
    void PollWatch();
    static bool VerifyDownloaded(const std::string& text, VerifiedRun& run, std::string& failure);

    BoardConfig config;
    std::string key;  // loaded or made on first use, never shown
    bool queueLoaded = false;
    std::vector<QueuedRun> queue;

    // The current run's token, and the last finished run's submission: apart, so
    // that a run started at once does not cut the last one's answer off.
    HttpExchange ticketExchange;
    BoardId runBoard;
    RunTicket ticket;
    bool finished = false;       // detected while the token was still on its way
    QueuedRun finishedRun;
    HttpExchange submitExchange;
    QueuedRun submitted;         // the run on its way, with its token
    BoardWait runWait = BoardWait::IDLE;
    SubmitOutcome runOutcome;

    // Runs kept for later, sent one at a time once the board answers again.
    HttpExchange queueExchange;
    QueueStep queueStep = QueueStep::NONE;
    RunTicket queueTicket;
    double queueSendAt = 0.0;

    HttpExchange tableExchange;
    BoardWait tableWait = BoardWait::IDLE;
    BoardReply tableReply = BoardReply::OFFLINE;
    BoardTable table;

    HttpExchange leaderExchange;
    BoardWait leaderWait = BoardWait::IDLE;
    bool leaderHasTable = false;
    BoardRow leaderRow;
    BoardId leaderBoard;
    bool leaderReady = false;
    VerifiedRun leader;

    HttpExchange watchExchange;
    BoardWait watchWait = BoardWait::IDLE;
    bool watchReady = false;
    VerifiedRun watched;
    std::string watchFailure;
};
