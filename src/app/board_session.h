#pragma once
// The game's side of the daily board: the link's settings, a run's token and
// submission, today's own record, the board screen's table, the leader's ghost and
// watching a run of the board's. Every exchange is BoardLink's and runs in the
// background; these only start them and look at what came back. What it has to show
// the screens draw (BoardFeed, screens/board_screen.h).

#include "app/board_link.h"
#include "app/session.h"
#include "screens/board_screen.h"
#include "screens/screen.h"
#include "screens/settings.h"

#include <string>

class BoardSession : public BoardFeed {
public:
    // Today's record, the link as the settings name it, and a page's ?watch=ID.
    void Init(const Settings& settings);
    // The board as the settings and the command line name it: the session's --board,
    // the settings' address, the page's own origin in the browser, or this machine's.
    void Configure(const Settings& settings);
    void SetUrlOverride(const char* url) { urlOverride = url; }

    // Once a frame, before the screens' step: the answers that came in.
    void Poll(double now, const Session& session);
    // A download for watching that came back, flown here already and found true, once.
    bool TakeRunToWatch(VerifiedRun& run);

    // A daily or seeded run asks for its token as it starts, and with the LEADER ghost
    // for the board's number one.
    void StartRun(const Session& session, GhostMode ghost);
    // A run detected: the day's record counts it, and the board is sent it.
    void FinishRun(const Session& session);
    // The leader's run, once downloaded and flown here, takes the ghost's place in the
    // run in flight: it starts where the run stands, its first steps flown at once.
    void StepLeader(Session& session);

    // The board screen: today's table asked for, a row's run to download and watch,
    // a download under way dropped.
    void OpenToday();
    void Watch(int row);
    void ForgetWatch();
    // A watched run started and ended; where it was watched from is shown again.
    void StartWatching(const std::string& player);
    GameState EndWatching();
    bool Watching() const { return watching; }
    const std::string& WatchedPlayer() const { return watchedPlayer; }
    // Where the run watched now goes back to when it ends.
    GameState WatchReturn() const { return watchReturn; }

    // Today's best beside "[ DAILY RUN ]", -1 before today's first attempt.
    int DailyBest() const { return dailyRecord.attempts > 0 ? dailyRecord.best : -1; }
    // The day's line to share; the rank goes into it only when the board has just given it.
    std::string ShareLine() const;

    BoardView TableView() const override;
    BoardOutcomeView OutcomeView() const override;

private:
    static bool CountsOnBoard(const Session& session);
    static BoardId BoardOf(const Session& session);
    void SaveDailyRecord();

    BoardLink link;
    std::string urlOverride;    // --board
    bool boardSetting = false;  // ONLINE BOARD, for the screen's line when off
    DailyRecord dailyRecord;
    // The run last started, as the detection screen's lines name it.
    bool runCounts = false;
    bool runDaily = false;
    bool outcomeRecorded = true;  // the last run's answer is in the day's record
    BoardId boardShown;
    bool watching = false;      // a run of the board's plays back; it ends where it was watched from
    std::string watchedPlayer;  // whose run is watched, for the HUD
    GameState watchReturn = GameState::BOARD;
    bool watchPending = false;  // a download for watching is under way
    std::string watchLine;      // why a run could not be watched, on the board screen
};
