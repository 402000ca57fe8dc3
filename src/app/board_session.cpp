/*
 * Joins the game's runs and screens to the board link, and keeps the day's own record beside it.
 * Init reads that record and configures the link; afterwards Poll runs once a frame, and the other
 * calls start exchanges or pick up what Poll brought in. A run passes through StartRun and then
 * FinishRun, and its answer reaches the record in a later Poll. Watching passes through Watch,
 * TakeRunToWatch, StartWatching and EndWatching, tied together by watchPending and watchReturn.
 * TableView and OutcomeView build what the screens draw afresh on each call and change nothing.
 */
#include "app/board_session.h"

#include "platform/platform.h"
#include "sim/seed.h"

#include <cstdio>

namespace {

constexpr const char* boardKeyName = "board_key";
constexpr const char* boardQueueName = "board_queue";
constexpr const char* dailyRecordName = "daily.cfg";
// Where a desktop board listens when the player has named none: the one-command board
// of the README, on this machine.
constexpr const char* localBoardUrl = "http://127.0.0.1:8080";

}  // namespace

void BoardSession::Init(const Settings& settings)
{
    dailyRecord = ReadDailyRecord(SaveFilePath(dailyRecordName).c_str(), TodayUtc());
    Configure(settings);
    // A page address with ?watch=ID plays that run of the page's own board: asked for
    // by the player's link, it is the one exchange made with the board off.
    std::string watchId = PageParameter("watch");
    std::string replayLink = ReplayPathOf(watchId);
    if (!replayLink.empty()) {
        link.FetchWatched(replayLink, "");
        watchPending = true;
        watchReturn = GameState::MENU;
    }
}

void BoardSession::Configure(const Settings& settings)
{
    BoardConfig config;
    config.on = settings.board;
    // The first address that is not empty wins, and only that one is checked below. An override
    // that fails the check is not replaced by the settings' address: the link is left with none.
    config.url = !urlOverride.empty()         ? urlOverride
                 : !settings.boardUrl.empty() ? settings.boardUrl
                 : !PageOrigin().empty()      ? PageOrigin()
                                              : std::string(localBoardUrl);
    // With an empty address On() is false even when the setting is on; TableView tells the two
    // cases apart by boardSetting.
    if (!LooksLikeBoardUrl(config.url)) config.url.clear();
    config.playerName = settings.playerName;
    config.keyPath = SaveFilePath(boardKeyName);
    config.queuePath = SaveFilePath(boardQueueName);
    link.Configure(config);
    boardSetting = settings.board;
}

// A playback is excluded even when its kind would count, so watching a run never submits it again.
bool BoardSession::CountsOnBoard(const Session& session)
{
    return !session.PlayingBack() &&
           (session.Kind() == Session::RunKind::DAILY || session.Kind() == Session::RunKind::SEEDED);
}

BoardId BoardSession::BoardOf(const Session& session)
{
    BoardId board;
    board.daily = session.Kind() == Session::RunKind::DAILY;
    board.date = session.Date();
    board.seed = session.Seed();
    return board;
}

// The day's record learns the player's place from the board's answer to a daily run.
void BoardSession::Poll(double now, const Session& session)
{
    link.Poll(now);
    if (outcomeRecorded || link.RunWait() != BoardWait::DONE) return;
    // Set before the reply is looked at, so a refused or offline answer is used up as well and not
    // examined again every frame.
    outcomeRecorded = true;
    const SubmitOutcome& outcome = link.RunOutcome();
    // The place belongs to one date: an answer for a daily run of another day than the record's
    // must not overwrite its rank.
    if (outcome.reply != BoardReply::OK || session.Kind() != Session::RunKind::DAILY ||
        session.Date() != dailyRecord.date)
        return;
    dailyRecord.rank = outcome.rank;
    dailyRecord.of = outcome.of;
    SaveDailyRecord();
}

// A download for watching that came back: flown here first, played only if true.
bool BoardSession::TakeRunToWatch(VerifiedRun& run)
{
    if (!watchPending || link.WatchWait() != BoardWait::DONE) return false;
    // Cleared for success and failure alike, so each download is reported once. The caller takes
    // the run before it asks whether the screen may start it, so a run that arrives on the wrong
    // screen is dropped.
    watchPending = false;
    std::string failure;
    if (!link.TakeWatched(run, failure)) {
        std::fprintf(stderr, "dazo: the run cannot be watched: %s\n", failure.c_str());
        watchLine = "THAT RUN CANNOT BE WATCHED: " + FontSafe(failure);
        return false;
    }
    return true;
}

void BoardSession::StartRun(const Session& session, GhostMode ghost)
{
    // Comes before the early return, so that a run of any kind drops the last answer; ShareLine
    // then leaves the rank out until a new one arrives.
    link.ForgetRunScreen();
    runCounts = CountsOnBoard(session);
    runDaily = session.Kind() == Session::RunKind::DAILY;
    if (!runCounts) return;
    link.StartRun(BoardOf(session));
    if (ghost == GhostMode::LEADER) link.FetchLeader(BoardOf(session));
}

void BoardSession::FinishRun(const Session& session)
{
    const RunState& run = session.Run();
    // The attempt is counted and saved before anything is sent, so it stands whether the board is
    // on, off or silent.
    if (session.Kind() == Session::RunKind::DAILY && !session.PlayingBack()) {
        CountDailyRun(dailyRecord, session.Date(), run.sectors);
        SaveDailyRecord();
    }
    outcomeRecorded = false;
    if (CountsOnBoard(session)) link.FinishRun(BoardOf(session), session.LastRecord(), run.steps);
}

void BoardSession::SaveDailyRecord()
{
    SaveFile(SaveFilePath(dailyRecordName).c_str(), EncodeDailyRecord(dailyRecord).c_str());
}

void BoardSession::StepLeader(Session& session)
{
    VerifiedRun leader;
    // TakeLeader is asked first, so a leader that arrives during a run that does not count is used
    // up, not held for the next one.
    if (!link.TakeLeader(leader) || !CountsOnBoard(session)) return;
    // A leader fetched for an earlier run can arrive late: with seed 7 in its replay and seed 9 in
    // flight it is dropped, as its gates are not these.
    if (leader.replay.seed != session.Seed()) return;
    // Both numbers are read before the replay is moved from, since its contents cannot be relied
    // on afterwards.
    const int sectors = leader.replay.sectors;
    const int steps = static_cast<int>(leader.replay.steps.size());
    session.FlyBeside(std::move(leader.replay), "LEADER " + leader.player);
    std::printf("ghost: %s, %s, detected at step %d\n", leader.player.c_str(),
                CountText(sectors, "sector", "sectors").c_str(), steps);
    std::fflush(stdout);
}

void BoardSession::OpenToday()
{
    watchLine.clear();
    boardShown = BoardId{};
    boardShown.date = TodayUtc();
    boardShown.seed = DailySeedOf(boardShown.date);
    link.OpenTable(boardShown);
}

void BoardSession::Watch(int row)
{
    // The row is an index into the rows as drawn, not a rank. With ten entries and the player at
    // rank 57, row 10 is the player's own and finds its link in table.own. While a download is
    // pending the view has no rows, so a second call does nothing.
    BoardView view = TableView();
    if (row < 0 || row >= static_cast<int>(view.rows.size())) return;
    const BoardTable& table = link.Table();
    const BoardScreenRow& shown = view.rows[static_cast<size_t>(row)];
    std::string replayLink;
    for (const BoardRow& entry : table.entries)
        if (entry.rank == shown.rank && entry.player == shown.player) replayLink = entry.replay;
    if (replayLink.empty() && table.hasOwn && table.own.rank == shown.rank) replayLink = table.own.replay;
    watchLine.clear();
    link.FetchWatched(replayLink, shown.player);
    watchPending = true;
    watchReturn = GameState::BOARD;
}

void BoardSession::ForgetWatch()
{
    link.FetchWatched("", "");  // forget a download under way
    watchPending = false;
}

void BoardSession::StartWatching(const std::string& player)
{
    watching = true;
    watchedPlayer = player;
}

GameState BoardSession::EndWatching()
{
    watching = false;
    // The table is read again for the day that was shown, even if midnight UTC has passed
    // meanwhile. A run opened from the page address returns to the menu and asks for nothing.
    if (watchReturn == GameState::BOARD) link.OpenTable(boardShown);
    return watchReturn;
}

std::string BoardSession::ShareLine() const
{
    bool ranked = link.On() && link.RunWait() == BoardWait::DONE && link.RunOutcome().reply == BoardReply::OK;
    // The leading :: is needed: the member of the same name would hide the free function. Without
    // a fresh OK answer the rank goes in as 0 of 0, though the record may still hold an earlier
    // one.
    return ::ShareLine(dailyRecord.date, dailyRecord.best, ranked ? dailyRecord.rank : 0, ranked ? dailyRecord.of : 0);
}

// The checks run from the link outwards, and the first that fails sets the status and returns
// without rows. The title and the note are filled in before them, so they show in every state.
BoardView BoardSession::TableView() const
{
    BoardView view;
    view.title = "DAILY BOARD " + DateText(boardShown.date);
    view.note = watchLine;
    if (!link.On()) {
        view.status = boardSetting ? "NO BOARD ADDRESS \xC2\xB7 SEE --board OR boardUrl= IN SETTINGS.CFG"
                                   : "BOARD OFF \xC2\xB7 TURN ON ONLINE BOARD IN SETUP";
        return view;
    }
    if (link.TableWait() != BoardWait::DONE) {
        view.status = "READING THE BOARD...";
        return view;
    }
    if (link.TableReply() != BoardReply::OK) {
        view.status = "BOARD OFFLINE";
        return view;
    }
    if (watchPending) {
        view.status = "DOWNLOADING AND CHECKING THE RUN...";
        return view;
    }
    const BoardTable& table = link.Table();
    view.total = table.total;
    bool ownShown = false;
    for (const BoardRow& entry : table.entries) {
        BoardScreenRow row;
        row.rank = entry.rank;
        row.player = entry.player;
        row.sectors = entry.sectors;
        row.steps = entry.steps;
        row.own = table.hasOwn && entry.rank == table.own.rank;
        row.watchable = !entry.replay.empty();
        ownShown = ownShown || row.own;
        view.rows.push_back(row);
    }
    // The player's entry is appended last only if no listed row had its rank, so it does not
    // appear twice.
    if (table.hasOwn && !ownShown) {
        BoardScreenRow row;
        row.rank = table.own.rank;
        row.player = table.own.player;
        row.sectors = table.own.sectors;
        row.steps = table.own.steps;
        row.own = true;
        row.watchable = !table.own.replay.empty();
        view.rows.push_back(row);
        view.ownOutsideTop = true;
    }
    if (!watchLine.empty()) view.status.clear();
    return view;
}

BoardOutcomeView BoardSession::OutcomeView() const
{
    BoardOutcomeView view;
    // Uses the flags StartRun stored, so the lines describe the run last started. While the link
    // is idle, answered and submitting are both false.
    view.boardLines = runCounts && link.On();
    view.dailyLines = runDaily;
    if (view.boardLines) {
        view.answered = link.RunWait() == BoardWait::DONE;
        view.submitting = link.RunWait() == BoardWait::WAITING;
        if (view.answered) {
            const SubmitOutcome& outcome = link.RunOutcome();
            view.tone = outcome.reply == BoardReply::OK        ? BoardOutcomeView::Tone::OK
                        : outcome.reply == BoardReply::REFUSED ? BoardOutcomeView::Tone::REFUSED
                                                               : BoardOutcomeView::Tone::QUIET;
            view.verdict = BoardScreenLine(outcome, runDaily);
            view.gap = BoardGapLine(outcome);
            view.newBest = NewPersonalBest(outcome);
        }
    }
    // Does not depend on the board: a daily run with the board off still shows its best, its
    // attempts and a line to share.
    if (view.dailyLines) {
        view.todayBest = dailyRecord.best;
        view.attempts = dailyRecord.attempts;
        view.shareLine = ShareLine();
    }
    return view;
}
