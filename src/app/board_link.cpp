/*
 * Carries runs, standings and replays between the game and the board without blocking: one set of
 * methods starts an HTTP exchange, and Poll, called repeatedly with the current time, picks up the
 * answers. A run goes from StartRun, which asks for a token, through FinishRun to a submission
 * carrying that token. Runs that get no token or no usable answer go to a queue on disk, which is
 * sent again once an answer shows the board is reachable. Downloaded replays pass through
 * VerifyDownloaded before a Take method hands them out.
 */
#include "app/board_link.h"

#include "platform/platform.h"
#include "sim/run.h"
#include "sim/seed.h"
#include "screens/settings.h"
#include "sim/verdict.h"

#include <cstdio>

namespace {

constexpr const char* startPath = "/api/v1/runs/start";
constexpr const char* submitPath = "/api/v1/runs";
// A kept run sent with a token asked for after it was flown waits this much longer
// than the run lasted, so the board sees that it could have been flown in the time.
constexpr double keptRunMarginSeconds = 1.0;

// Flushes after each line so that it appears at once even when standard output is a pipe or a
// file.
void PrintLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

void BoardLink::Configure(const BoardConfig& newConfig)
{
    config = newConfig;
}

// Sends the key as it stands, possibly still empty; a caller that needs one runs EnsureKey first.
// Post leaves playerKey unset, because a submission carries the key in its body.
HttpRequest BoardLink::Get(const std::string& path) const
{
    HttpRequest request;
    request.url = BoardUrl(config.url, path);
    request.playerKey = key;
    return request;
}

HttpRequest BoardLink::Post(const std::string& path, const std::string& body) const
{
    HttpRequest request;
    request.post = true;
    request.url = BoardUrl(config.url, path);
    request.body = body;
    return request;
}

bool BoardLink::EnsureKey()
{
    if (key.empty()) key = LoadOrMakePlayerKey(config.keyPath.c_str());
    return !key.empty();
}

// Reads the file at most once. The flag is set before the file is opened, so a missing file simply
// means an empty queue and is not tried again.
void BoardLink::LoadQueue()
{
    if (queueLoaded) return;
    queueLoaded = true;
    std::FILE* file = OpenSaveFileForReading(config.queuePath.c_str());
    if (file == nullptr) return;
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    queue = DecodeQueue(text);
}

void BoardLink::SaveQueue()
{
    SaveFile(config.queuePath.c_str(), EncodeQueue(queue).c_str());
}

// The load has to come first: saving a queue not yet read would overwrite the runs kept on disk by
// an earlier session.
void BoardLink::KeepRun(const QueuedRun& run)
{
    LoadQueue();
    KeepQueuedRun(queue, run);
    SaveQueue();
}

void BoardLink::Poll(double now)
{
    PollRun(now);
    PollQueue(now);
    PollTable(now);
    PollLeader();
    PollWatch();
}

// The board answered: the runs kept for later go now, one at a time.
void BoardLink::Reachable(double now)
{
    LoadQueue();
    if (!On() || queueStep != QueueStep::NONE) return;
    const int today = TodayUtc();
    bool dropped = false;
    // Stops at the first run that may still be sent, so an expired run behind it waits until it
    // reaches the front.
    while (!queue.empty() && !QueuedRunStillOpen(queue.front(), today)) {
        queue.erase(queue.begin());
        dropped = true;
    }
    if (dropped) SaveQueue();
    if (queue.empty() || !EnsureKey()) return;
    const QueuedRun& head = queue.front();
    // A run that still has its token is submitted directly; one without must first get a token and
    // then wait.
    if (!head.token.empty()) {
        queueExchange.Start(Post(submitPath, SubmitRunBody(head.token, config.playerName, key, head.replay)));
        queueStep = QueueStep::SUBMIT;
    } else {
        queueExchange.Start(Post(startPath, StartRunBody(head.board)));
        queueStep = QueueStep::TICKET;
    }
    queueSendAt = now;
}

// Steps a kept run through TICKET, WAIT and SUBMIT, or SUBMIT alone when it had a token. The step
// must be back at NONE before Reachable is called, or Reachable would return without starting the
// next run.
void BoardLink::PollQueue(double now)
{
    HttpAnswer answer;
    switch (queueStep) {
    case QueueStep::NONE: return;
    case QueueStep::TICKET:
        if (!queueExchange.Poll(answer)) return;
        // The run stays in the queue, to be tried again at the next call to Reachable.
        if (ReadTicket(answer.status, answer.body, queueTicket) != BoardReply::OK) {
            queueStep = QueueStep::NONE;
            return;
        }
        if (queueTicket.seed != queue.front().board.seed) {
            // Its day's board is no longer the one that gives tokens.
            queue.erase(queue.begin());
            SaveQueue();
            queueStep = QueueStep::NONE;
            Reachable(now);
            return;
        }
        // The wait counts from the token's arrival: a run of 30 * stepsPerSecond steps is sent 31
        // seconds after it, 30 for the flight and 1 for the margin.
        queueSendAt = now + queue.front().steps / static_cast<double>(stepsPerSecond) + keptRunMarginSeconds;
        queueStep = QueueStep::WAIT;
        return;
    case QueueStep::WAIT:
        if (now < queueSendAt) return;
        queueExchange.Start(
            Post(submitPath, SubmitRunBody(queueTicket.token, config.playerName, key, queue.front().replay)));
        queueStep = QueueStep::SUBMIT;
        return;
    case QueueStep::SUBMIT: {
        if (!queueExchange.Poll(answer)) return;
        SubmitOutcome outcome = ReadSubmitAnswer(answer.status, answer.body);
        queueStep = QueueStep::NONE;
        // Only an OFFLINE answer leaves the run queued. An accepted or a refused run is removed
        // below, so a refusal is not repeated forever.
        if (outcome.reply == BoardReply::OFFLINE) return;
        std::string line = BoardOutputLine(outcome, queue.front().board);
        PrintLine("board: kept run sent, " + line.substr(7));
        queue.erase(queue.begin());
        SaveQueue();
        Reachable(now);
        return;
    }
    }
}

void BoardLink::StartRun(const BoardId& board)
{
    runWait = BoardWait::IDLE;
    if (!On()) return;
    runBoard = board;
    // Forgets the last run's token, so that this run cannot be submitted with it.
    ticket = RunTicket{};
    finished = false;
    ticketExchange.Start(Post(startPath, StartRunBody(board)));
}

void BoardLink::FinishRun(const BoardId& board, const std::string& replayText, int steps)
{
    if (!On()) return;
    finishedRun = QueuedRun{};
    finishedRun.board = board;
    finishedRun.replay = replayText;
    finishedRun.steps = steps;
    // Set before submitting, because SubmitCurrentRun may finish at once and set DONE itself.
    runWait = BoardWait::WAITING;
    if (ticketExchange.Busy()) {
        finished = true;  // submitted as soon as the token is in
        return;
    }
    SubmitCurrentRun();
}

// Needs finishedRun filled and the token request settled. Without a token the outcome keeps its
// default reply, OFFLINE; without a valid name or key the run is refused here, unsent and not
// queued.
void BoardLink::SubmitCurrentRun()
{
    runOutcome = SubmitOutcome{};
    if (ticket.token.empty()) {
        // No token: the board was out of reach when the run began. Kept for later.
        KeepRun(finishedRun);
        runWait = BoardWait::DONE;
        PrintLine(BoardOutputLine(runOutcome, finishedRun.board));
        return;
    }
    if (!ValidPlayerName(config.playerName) || !EnsureKey()) {
        runOutcome.reply = BoardReply::REFUSED;
        runOutcome.reason = ValidPlayerName(config.playerName) ? "NO PLAYER KEY COULD BE SAVED" : "NO PLAYER NAME";
        runWait = BoardWait::DONE;
        PrintLine(BoardOutputLine(runOutcome, finishedRun.board));
        return;
    }
    // A run detected before the last one's answer came (a very short run) sends the
    // last one again later; a token the board took already is refused then and dropped.
    if (submitExchange.Busy()) KeepRun(submitted);
    // Replaced only after the busy check above, which still needs the previous run. The copy takes
    // the token along, so if the answer is OFFLINE the run is queued with it and can be submitted
    // again directly.
    submitted = finishedRun;
    submitted.token = ticket.token;
    ticket = RunTicket{};
    submitExchange.Start(Post(submitPath, SubmitRunBody(submitted.token, config.playerName, key, submitted.replay)));
}

void BoardLink::PollRun(double now)
{
    HttpAnswer answer;
    if (ticketExchange.Poll(answer)) {
        BoardReply reply = ReadTicket(answer.status, answer.body, ticket);
        // A token for another seed does not fit the run being flown. Clearing it makes
        // SubmitCurrentRun keep the run for later instead.
        if (reply != BoardReply::OK || ticket.seed != runBoard.seed) ticket = RunTicket{};
        // A refusal also proves that the board answers, so it too sets the queue going.
        if (reply != BoardReply::OFFLINE) Reachable(now);
        if (finished) {
            finished = false;
            SubmitCurrentRun();
        }
    }
    if (submitExchange.Poll(answer)) {
        SubmitOutcome outcome = ReadSubmitAnswer(answer.status, answer.body);
        if (outcome.reply == BoardReply::OFFLINE) KeepRun(submitted);
        // After StartRun has put runWait back to IDLE, a late answer is still printed, and queued
        // if OFFLINE, but does not become the new run's outcome.
        if (runWait == BoardWait::WAITING) {
            runOutcome = outcome;
            runWait = BoardWait::DONE;
        }
        PrintLine(BoardOutputLine(outcome, submitted.board));
        if (outcome.reply != BoardReply::OFFLINE) Reachable(now);
    }
}

void BoardLink::OpenTable(const BoardId& board)
{
    table = BoardTable{};
    tableReply = BoardReply::OFFLINE;
    if (!On()) {
        tableWait = BoardWait::DONE;
        return;
    }
    // The result is ignored on purpose: the table is requested even when no key could be made.
    EnsureKey();
    tableExchange.Start(Get(BoardPath(board, boardTopCount)));
    tableWait = BoardWait::WAITING;
}

void BoardLink::PollTable(double now)
{
    HttpAnswer answer;
    if (tableWait != BoardWait::WAITING || !tableExchange.Poll(answer)) return;
    tableReply = ReadBoardAnswer(answer.status, answer.body, table);
    tableWait = BoardWait::DONE;
    if (tableReply != BoardReply::OFFLINE) Reachable(now);
}

// Two requests follow each other on the same exchange: the board's top entry, then that entry's
// replay. leaderHasTable tells PollLeader which of the two an answer belongs to.
void BoardLink::FetchLeader(const BoardId& board)
{
    leaderReady = false;
    leaderHasTable = false;
    leaderBoard = board;
    if (!On()) {
        leaderWait = BoardWait::DONE;
        return;
    }
    leaderExchange.Start(Get(BoardPath(board, 1)));
    leaderWait = BoardWait::WAITING;
}

void BoardLink::PollLeader()
{
    HttpAnswer answer;
    if (leaderWait != BoardWait::WAITING || !leaderExchange.Poll(answer)) return;
    if (!leaderHasTable) {
        BoardTable top;
        if (ReadBoardAnswer(answer.status, answer.body, top) != BoardReply::OK || top.entries.empty() ||
            top.entries[0].replay.empty()) {
            leaderWait = BoardWait::DONE;
            return;
        }
        leaderHasTable = true;
        leaderRow = top.entries[0];
        leaderExchange.Start(Get(leaderRow.replay));
        return;
    }
    std::string failure;
    VerifiedRun run;
    run.player = leaderRow.player;
    // The seed is compared as well, since a valid replay of another seed would not belong to this
    // board. The board passed to FetchLeader therefore needs its seed set, for a daily board too.
    // A mismatch or a failed download leaves failure empty and prints nothing.
    if (answer.reached && answer.status == 200 && VerifyDownloaded(answer.body, run, failure) &&
        run.replay.seed == leaderBoard.seed) {
        leader = std::move(run);
        leaderReady = true;
    } else if (!failure.empty()) {
        std::fprintf(stderr, "dazo: the leader's run is not flown: %s\n", failure.c_str());
    }
    leaderWait = BoardWait::DONE;
}

// Hands the run over once: the flag is cleared and the run moved out, so further calls return
// false until another leader has been fetched.
bool BoardLink::TakeLeader(VerifiedRun& run)
{
    if (!leaderReady) return false;
    leaderReady = false;
    run = std::move(leader);
    return true;
}

// Needs only a configured address and a link, and does not ask On(). When either is missing the
// fetch is DONE at once, with the reason left for TakeWatched.
void BoardLink::FetchWatched(const std::string& replayLink, const std::string& player)
{
    watchReady = false;
    watchFailure.clear();
    watched = VerifiedRun{};
    watched.player = FontSafe(player, playerNameMaxLength);
    if (config.url.empty() || replayLink.empty()) {
        watchFailure = "no board to ask";
        watchWait = BoardWait::DONE;
        return;
    }
    watchExchange.Start(Get(replayLink));
    watchWait = BoardWait::WAITING;
}

void BoardLink::PollWatch()
{
    HttpAnswer answer;
    if (watchWait != BoardWait::WAITING || !watchExchange.Poll(answer)) return;
    watchWait = BoardWait::DONE;
    if (!answer.reached || answer.status != 200) {
        watchFailure = answer.reached ? "the board has no such run" : "the board is out of reach";
        return;
    }
    watchReady = VerifyDownloaded(answer.body, watched, watchFailure);
}

// The failure text is copied even when there is no run, so a caller that gets false can show why;
// it is empty while the answer is still awaited.
bool BoardLink::TakeWatched(VerifiedRun& run, std::string& failure)
{
    failure = watchFailure;
    if (!watchReady) return false;
    watchReady = false;
    run = std::move(watched);
    return true;
}

// A run from the board is flown here before it is shown: only one that this version
// of the game judges true, in the form it writes, is ever played.
bool BoardLink::VerifyDownloaded(const std::string& text, VerifiedRun& run, std::string& failure)
{
    ReplayVerdict verdict = JudgeReplayBytes(text);
    if (!verdict.ok) {
        failure = verdict.error;
        return false;
    }
    std::string error;
    if (!DecodeReplay(text, run.replay, error)) {
        failure = error;
        return false;
    }
    // The sector count is the one found by judging the replay here, not the one in the board's
    // table. The player's name is left as the caller set it.
    run.sectors = verdict.sectors;
    return true;
}
