// The Game's side of the daily board: the link's settings, a run's token and
// submission, today's own record, the board screen, the leader's ghost, watching a
// run of the board's, and the name typed in setup. Every exchange is BoardLink's and
// runs in the background; these only start them and look at what came back.
#include "app/game.h"

#include "screens/detection.h"
#include "screens/run_overlay.h"
#include "screens/setup_screen.h"
#include "sim/seed.h"

#include <cstdio>

namespace {

constexpr const char* boardKeyName = "board_key";
constexpr const char* boardQueueName = "board_queue";
constexpr const char* dailyRecordName = "daily.cfg";
// Where a desktop board listens when the player has named none: the one-command board
// of the README, on this machine.
constexpr const char* localBoardUrl = "http://127.0.0.1:8080";

constexpr Color quietText = {150, 180, 200, 230};
constexpr Color refusedText = {255, 120, 150, 230};
constexpr Color bandFill = {0, 10, 16, 220};

void DrawCentred(const char* text, int centreX, int y, int size, Color color)
{
    DrawText(text, centreX - MeasureText(text, size) / 2, y, size, color);
}

}  // namespace

void Game::InitBoard()
{
    dailyRecordPath = SaveFilePath(dailyRecordName);
    dailyRecord = ReadDailyRecord(dailyRecordPath.c_str(), TodayUtc());
    dailyRecordLoaded = true;
    ConfigureBoard();
    // A page address with ?watch=ID plays that run of the page's own board: asked for
    // by the player's link, it is the one exchange made with the board off.
    std::string watchId = PageParameter("watch");
    std::string link = ReplayPathOf(watchId);
    if (!link.empty()) {
        boardLink.FetchWatched(link, "");
        watchPending = true;
        watchReturn = GameState::MENU;
    }
}

// The board as the settings and the command line name it: the session's --board, the
// settings' address, the page's own origin in the browser, or this machine's.
void Game::ConfigureBoard()
{
    BoardConfig config;
    config.on = settings.board;
    config.url = !boardUrlOverride.empty()    ? boardUrlOverride
                 : !settings.boardUrl.empty() ? settings.boardUrl
                 : !PageOrigin().empty()      ? PageOrigin()
                                              : std::string(localBoardUrl);
    if (!LooksLikeBoardUrl(config.url)) config.url.clear();
    config.playerName = settings.playerName;
    config.keyPath = SaveFilePath(boardKeyName);
    config.queuePath = SaveFilePath(boardQueueName);
    boardLink.Configure(config);
}

bool Game::RunCountsOnBoard() const
{
    return !session.PlayingBack() &&
           (session.Kind() == Session::RunKind::DAILY || session.Kind() == Session::RunKind::SEEDED);
}

BoardId Game::RunBoard() const
{
    BoardId board;
    board.daily = session.Kind() == Session::RunKind::DAILY;
    board.date = session.Date();
    board.seed = session.Seed();
    return board;
}

// A daily or seeded run asks for its token as it starts, and with the LEADER ghost
// for the board's number one.
void Game::StartRunOnBoard()
{
    shareCopied = false;
    boardLink.ForgetRunScreen();
    if (!RunCountsOnBoard()) return;
    boardLink.StartRun(RunBoard());
    if (settings.ghost == GhostMode::LEADER) boardLink.FetchLeader(RunBoard());
}

void Game::FinishRunOnBoard(const std::string& replayText)
{
    const RunState& run = session.Run();
    if (session.Kind() == Session::RunKind::DAILY && !session.PlayingBack()) {
        CountDailyRun(dailyRecord, session.Date(), run.sectors);
        SaveDailyRecord();
    }
    outcomeRecorded = false;
    if (RunCountsOnBoard()) boardLink.FinishRun(RunBoard(), replayText, run.steps);
}

// The leader's run, once downloaded and flown here, takes the ghost's place: it starts
// where the run stands, its first steps flown at once.
// The day's record learns the player's place from the board's answer to a daily run.
void Game::StepRunOutcome()
{
    if (outcomeRecorded || boardLink.RunWait() != BoardWait::DONE) return;
    outcomeRecorded = true;
    const SubmitOutcome& outcome = boardLink.RunOutcome();
    if (outcome.reply != BoardReply::OK || session.Kind() != Session::RunKind::DAILY ||
        session.Date() != dailyRecord.date)
        return;
    dailyRecord.rank = outcome.rank;
    dailyRecord.of = outcome.of;
    SaveDailyRecord();
}

void Game::SaveDailyRecord()
{
    SaveFile(dailyRecordPath.c_str(), EncodeDailyRecord(dailyRecord).c_str());
}

void Game::StepLeader()
{
    VerifiedRun leader;
    if (!boardLink.TakeLeader(leader) || state != GameState::PLAYING || !RunCountsOnBoard()) return;
    if (leader.replay.seed != session.Seed()) return;
    const int sectors = leader.replay.sectors;
    const int steps = static_cast<int>(leader.replay.steps.size());
    session.FlyBeside(std::move(leader.replay), "LEADER " + leader.player);
    std::printf("ghost: %s, %d sectors, detected at step %d\n", leader.player.c_str(), sectors, steps);
    std::fflush(stdout);
}

void Game::OpenBoardScreen()
{
    state = GameState::BOARD;
    boardIndex = 0;
    watchLine.clear();
    boardShown = BoardId{};
    boardShown.date = TodayUtc();
    boardShown.seed = DailySeedOf(boardShown.date);
    boardLink.OpenTable(boardShown);
}

BoardView Game::MakeBoardView() const
{
    BoardView view;
    view.title = "DAILY BOARD " + DateText(boardShown.date);
    if (!boardLink.On()) {
        view.status = settings.board ? "NO BOARD ADDRESS \xC2\xB7 SEE --board OR boardUrl= IN SETTINGS.CFG"
                                     : "BOARD OFF \xC2\xB7 TURN ON ONLINE BOARD IN SETUP";
        return view;
    }
    if (boardLink.TableWait() != BoardWait::DONE) {
        view.status = "READING THE BOARD...";
        return view;
    }
    if (boardLink.TableReply() != BoardReply::OK) {
        view.status = "BOARD OFFLINE";
        return view;
    }
    if (watchPending) {
        view.status = "DOWNLOADING AND CHECKING THE RUN...";
        return view;
    }
    const BoardTable& table = boardLink.Table();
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

void Game::UpdateBoardScreen(const ShellInput& input, float scale, int w, int h)
{
    BoardView view = MakeBoardView();
    BoardStep step = StepBoardScreen(boardIndex, view, input, scale, w, h);
    for (int i = 0; i < step.selectSounds; i++) audio.PlayMenuSelectSound();
    for (int i = 0; i < step.confirmSounds; i++) audio.PlayMenuConfirmSound();
    if (step.leave) {
        boardLink.FetchWatched("", "");  // forget a download under way
        watchPending = false;
        state = GameState::MENU;
        return;
    }
    if (step.watch < 0) return;
    const BoardTable& table = boardLink.Table();
    const BoardScreenRow& row = view.rows[static_cast<size_t>(step.watch)];
    std::string link;
    for (const BoardRow& entry : table.entries)
        if (entry.rank == row.rank && entry.player == row.player) link = entry.replay;
    if (link.empty() && table.hasOwn && table.own.rank == row.rank) link = table.own.replay;
    watchLine.clear();
    boardLink.FetchWatched(link, row.player);
    watchPending = true;
    watchReturn = GameState::BOARD;
}

// A download for watching that came back: flown here first, played only if true.
void Game::StepWatch()
{
    if (!watchPending || boardLink.WatchWait() != BoardWait::DONE) return;
    watchPending = false;
    VerifiedRun run;
    std::string failure;
    if (!boardLink.TakeWatched(run, failure)) {
        std::fprintf(stderr, "dazo: the run cannot be watched: %s\n", failure.c_str());
        watchLine = "THAT RUN CANNOT BE WATCHED: " + FontSafe(failure);
        return;
    }
    if (state != GameState::BOARD && state != GameState::MENU) return;
    StartWatching(std::move(run));
}

void Game::StartWatching(VerifiedRun run)
{
    watching = true;
    watchedPlayer = run.player;
    session.SetPlayback(std::move(run.replay));
    StartRunOfKind(Session::RunKind::PLAYBACK);
}

void Game::EndWatching()
{
    watching = false;
    session.StopPlayback();
    audio.PlayMenuMusic();
    EnableCursor();
    state = watchReturn;
    if (state == GameState::BOARD) boardLink.OpenTable(boardShown);
}

// PLAYER NAME takes the keys while it is edited: Enter keeps a valid name, Escape the
// old one.
void Game::UpdateNameEdit(const ShellInput& input)
{
    NameEditStep step = StepNameEdit(nameDraft, input);
    for (int i = 0; i < step.typeSounds; i++) audio.PlayMenuSelectSound();
    if (step.done) {
        settings.playerName = nameDraft;
        ConfigureBoard();
        audio.PlayMenuConfirmSound();
    }
    if (step.done || step.cancelled) editingName = false;
}

// The rank goes into the line only when the board has just given it.
std::string Game::DailyShareLine() const
{
    bool ranked =
        boardLink.On() && boardLink.RunWait() == BoardWait::DONE && boardLink.RunOutcome().reply == BoardReply::OK;
    return ShareLine(dailyRecord.date, dailyRecord.best, ranked ? dailyRecord.rank : 0, ranked ? dailyRecord.of : 0);
}

// Below the detection screen's ways on: the board's verdict on the run, and for a
// daily run the day's record and the line to share.
void Game::DrawBoardOutcome(float scale, int w, int h)
{
    if (session.PlayingBack()) return;
    GameOverLayout g = ComputeGameOverLayout(scale, h);
    int cx = w / 2;
    int lineSize = g.resultSize;
    int small = ScaledPixels(10, scale);
    int y = g.menuY + ScaledPixels(22, scale);
    const bool boardLines = RunCountsOnBoard() && boardLink.On();
    const bool dailyLines = session.Kind() == Session::RunKind::DAILY;
    if (!boardLines && !dailyLines) return;
    // A dark band under the lines keeps them readable over the brightest tunnel, as
    // under the first run's hint.
    int bandBottom = y + (boardLines ? ScaledPixels(40, scale) : 0) + (dailyLines ? ScaledPixels(28, scale) : 0);
    DrawRectangle(0, y - ScaledPixels(6, scale), w, bandBottom - y + ScaledPixels(6, scale), bandFill);
    if (boardLines) {
        if (boardLink.RunWait() == BoardWait::DONE) {
            const SubmitOutcome& outcome = boardLink.RunOutcome();
            Color color = outcome.reply == BoardReply::OK        ? onValue
                          : outcome.reply == BoardReply::REFUSED ? refusedText
                                                                 : quietText;
            DrawCentred(BoardScreenLine(outcome, session.Kind() == Session::RunKind::DAILY).c_str(), cx, y, lineSize,
                        color);
            if (outcome.reply == BoardReply::OK && outcome.best) {
                y += ScaledPixels(18, scale);
                DrawCentred("NEW PERSONAL BEST", cx, y, lineSize, onValue);
            }
        } else if (boardLink.RunWait() == BoardWait::WAITING) {
            DrawCentred("SUBMITTING...", cx, y, lineSize, quietText);
        }
        y += ScaledPixels(20, scale);
    }
    if (!dailyLines) return;
    DrawCentred(TextFormat("TODAY : BEST %04d \xC2\xB7 %d %s", dailyRecord.best, dailyRecord.attempts,
                           dailyRecord.attempts == 1 ? "ATTEMPT" : "ATTEMPTS"),
                cx, y, small, bestText);
    y += ScaledPixels(14, scale);
    std::string share = DailyShareLine();
    DrawCentred(TextFormat("%s  %s", shareCopied ? "COPIED :" : "C : COPY", share.c_str()), cx, y, small,
                shareCopied ? onValue : bestText);
}

// Whose run the ghost is, under the run's label.
void Game::DrawGhostLabel(float scale, int w, int h)
{
    const char* label = nullptr;
    if (watching && !watchedPlayer.empty()) {
        label = TextFormat("RUN OF %s", watchedPlayer.c_str());
    } else if (session.Ghost() != nullptr && !session.GhostOwner().empty() && !session.PlayingBack()) {
        label = TextFormat("GHOST \xC2\xB7 %s", session.GhostOwner().c_str());
    } else {
        return;
    }
    HudLayout hud = ComputeHudLayout(scale, h);
    DrawText(label, w - MeasureText(label, hud.bestSize) - 10, hud.bestY, hud.bestSize, bestText);
}
