#include "app/game.h"

#include "app/command_line.h"
#include "platform/platform.h"
#include "render/icon.h"
#include "rlgl.h"
#include "screens/hint_readout.h"
#include "screens/run_screen.h"
#include "screens/ui.h"

#include <cstdio>

namespace {
constexpr int windowWidth = 800;
constexpr int windowHeight = 450;
constexpr const char* windowTitle = "Dazo - Riruvu Derude";
constexpr const char* settingsName = "settings.cfg";
constexpr double staleSaveSeconds = 60.0;

// raylib 6 moved its default clip planes; depth is tuned for these.
constexpr double nearClip = 0.01;
constexpr double farClip = 1000.0;

// The click guard tells screens apart by their state and their face (a page).
constexpr int maxScreenFaces = 4;

// The game's own line once it is up, the first frame about to be drawn: what a quiet
// terminal shows of a good start, and what the script tests wait for.
void PrintReadyLine(int width, int height, bool sound)
{
    std::printf("%s: ready, %d x %d, %s\n", VersionText(), width, height,
                sound ? "sound on" : "sound off (no sound device)");
    // The log may be a file or a pipe (Windows' dazo.log, a test's capture).
    std::fflush(stdout);
}

std::string SettingsPath()
{
    return SaveFilePath(settingsName);
}
}  // namespace

// ---------------------------------------------------------------------------
// Game: start-up, loop and shut-down

WindowCloser::~WindowCloser()
{
    if (IsWindowReady()) CloseWindow();
}

Game::Game() : screens(MakeScreens())
{
}

Game::~Game() = default;

bool Game::Init(const StartupLap& lap)
{
    auto done = [&lap](const char* step) {
        if (lap) lap(step);
    };
    // Before the renderer starts its threads and takes its first memory.
    KeepFreedMemory();
    InitWindow(windowWidth, windowHeight, windowTitle);
    // Without a window and an OpenGL 3.3 context nothing below can work: say why
    // in one line and stop before any file is touched.
    if (!IsWindowReady() || rlGetVersion() < RL_OPENGL_33) {
        ReportStartupFailure(WindowFailureMessage(DisplayName(), ProbeDisplay()));
        return false;
    }
    SetEmblemWindowIcon();
    SetExitKey(KEY_NULL);
    rlSetClipPlanes(nearClip, farClip);
    // Temporary files of saves that were killed midway; a younger one may be a save
    // under way in another copy of the game.
    RemoveStaleTemporaries(SettingsPath().c_str(), staleSaveSeconds);
    session.RemoveStaleSaves();
    settings.Load(SettingsPath().c_str());
    if (settings.fullscreen) ApplyFullscreen();
    done("window");

    session.Run().camera.position = Vector3{0.0f, 0.0f, 10.0f};
    session.Run().camera.target = Vector3{0.0f, 0.0f, 0.0f};
    session.Run().camera.up = Vector3{0.0f, 1.0f, 0.0f};

    audio.SetVolumes(settings.musicVolume, settings.effectsVolume);
    audio.Init();
    done("audio device and synthesis");
    world.Init(done);
    session.LoadBest();
    board.Init(settings);
    audio.PlayMenuMusic();
    done("best score, menu music");
    pipeline.Init(GetScreenWidth(), GetScreenHeight());
    done("render targets, bloom and composite shaders");
    // The platform paces the frames by sleeping (Draw); raylib's own wait ends in a busy loop.
    SetTargetFPS(0);
    // A run started here takes the pointer from where it stands before the first frame.
    frameInput = ReadFrameInput();
    if (session.PlayingBack()) {
        StartRunOfKind(Session::RunKind::PLAYBACK);
    } else if (startDaily) {
        StartRunOfKind(Session::RunKind::DAILY);
    }
    return true;
}

bool Game::Run()
{
    if (!Init()) return false;
    PrintReadyLine(GetScreenWidth(), GetScreenHeight(), IsAudioDeviceReady());
    RunFrameLoop(
        [](void* context) {
            Game* game = static_cast<Game*>(context);
            if (WindowShouldClose() || game->quitRequested) return false;
            game->Update();
            game->Draw();
            return true;
        },
        this);
    // The window closes when the Game is destroyed, after everything that
    // lives on the GPU has been released (see WindowCloser).
    return true;
}

// The devices are read once, at the top of the frame; the board's answers come in
// before the screen's step.
void Game::Update()
{
    clocks.StartFrame(GetTime());
    audio.Update();
    frameInput = ReadFrameInput();
    ShellInput input = inputs.Step(frameInput, clocks.FrameTime(), Current().Pad());
    if (input.readout) showReadout = !showReadout;
    if (input.screenshot) presenter.AskScreenshot();
    if (frameInput.fullscreenLeft) FollowFullscreenLeft();
    board.Poll(GetTime(), session);
    VerifiedRun watched;
    if (board.TakeRunToWatch(watched) && Current().WatchStartsHere()) StartWatching(std::move(watched));
    UpdateState(input, GetScreenWidth(), GetScreenHeight());
}

// ---------------------------------------------------------------------------
// Game: the screens and what they ask for

void Game::UpdateState(const ShellInput& frameKeys, int w, int h)
{
    ScreenInput input;
    input.keys = frameKeys;
    inputs.GuardClick(input.keys, static_cast<int>(state) * maxScreenFaces + Current().Face(), clocks.FrameTime());
    input.flight = frameInput.flight;
    input.flight.pad = inputs.Steering();
    input.mouseDelta = frameInput.mouseDelta;
    input.fly = this;
    Follow(Current().Step(input, Facts(w, h)));
}

void Game::Follow(const ScreenStep& step)
{
    if (step.volumesChanged) audio.SetVolumes(settings.musicVolume, settings.effectsVolume);
    for (int i = 0; i < step.selectSounds; i++) audio.PlayMenuSelectSound();
    for (int i = 0; i < step.confirmSounds; i++) audio.PlayMenuConfirmSound();
    if (step.fullscreenChanged) ApplyFullscreen();
    if (step.saveSettings) settings.Save(SettingsPath().c_str());
    if (step.boardChanged) board.Configure(settings);
    if (step.paused) PauseRun();
    if (step.resumed) ResumeRun();
    if (step.detected) FinishRun();
    if (step.copyShare) SetClipboardText(board.ShareLine().c_str());
    switch (step.start) {
    case RunStart::FRESH:
        StartRunOfKind(session.Seeded() ? Session::RunKind::SEEDED : Session::RunKind::FRESH);
        break;
    case RunStart::DAILY:
        StartRunOfKind(Session::RunKind::DAILY);
        break;
    case RunStart::AGAIN:
        ResetGame();
        break;
    case RunStart::NONE:
        break;
    }
    if (step.openBoard) board.OpenToday();
    if (step.watchRow >= 0) board.Watch(step.watchRow);
    if (step.forgetWatch) board.ForgetWatch();
    if (step.leaveRun) LeaveRun(step.clearGates, step.row);
    if (step.switches) Switch(step.to, ScreenEntry{step.row, false});
    if (step.quit) quitRequested = true;
}

void Game::Switch(GameState to, const ScreenEntry& entry)
{
    state = to;
    Current().Enter(entry, Facts(GetScreenWidth(), GetScreenHeight()));
}

void Game::Show(GameState screen, int row)
{
    Switch(screen, ScreenEntry{row, false});
}

GameQuery Game::Query() const
{
    GameQuery query;
    query.screen = state;
    query.paused = Current().Keeps() == Keeping::STILL;
    query.quitRequested = quitRequested;
    return query;
}

// What every screen may read of the game this frame.
ScreenFacts Game::Facts(int w, int h)
{
    ScreenFacts facts;
    double now = GetTime();
    facts.scale = static_cast<float>(h) / layoutHeight;
    facts.width = w;
    facts.height = h;
    facts.time = clocks.ScreenTime(now);
    facts.now = now;
    facts.frameTime = clocks.FrameTime();
    facts.bestSectors = session.Best();
    facts.dailyBest = board.DailyBest();
    facts.canExit = ProgramCanExit();
    facts.settings = &settings;
    facts.run = &session.Run();
    facts.ghost = session.Ghost();
    facts.playingBack = session.PlayingBack();
    facts.dailyRun = session.Kind() == Session::RunKind::DAILY;
    facts.hud = Hud();
    facts.watchedPlayer = board.Watching() ? &board.WatchedPlayer() : nullptr;
    facts.ghostOwner = session.Ghost() != nullptr && !session.PlayingBack() ? &session.GhostOwner() : nullptr;
    facts.board = &board;
    facts.world = &world;
    facts.sceneTime = SceneTime();
    facts.clockTime = ClockTime();
    return facts;
}

void Game::StartRunOfKind(Session::RunKind kind)
{
    clocks.ResumeScene(GetTime());
    session.Start(kind, settings.ghost != GhostMode::OFF);
    BeginRun();
}

// Starts a run of the current kind: R on the detection screen plays the same kind again.
void Game::ResetGame()
{
    clocks.ResumeScene(GetTime());
    session.Restart(settings.ghost != GhostMode::OFF);
    BeginRun();
}

// The screen, the board's token, the music and the cursor of a run that has just started.
void Game::BeginRun()
{
    Switch(GameState::PLAYING, ScreenEntry{-1, true});
    board.StartRun(session, settings.ghost);
    audio.PlayGameMusic();
    inputs.CapturePointer(frameInput);
}

// The live run's frame: the steering read once this frame is shared out over its steps.
bool Game::Fly(const FlightKeys& keys, Vector2 mouseDelta)
{
    Session::FrameEnd end = session.UpdateGameplay(keys, mouseDelta, clocks.FrameTime(), settings);
    // The record ran out without the detection it claims: no leader joins it.
    if (end != Session::FrameEnd::RECORD_ENDED) board.StepLeader(session);
    return end != Session::FrameEnd::RUNNING;
}

// The end of a run in detection (or of a replay's record).
void Game::FinishRun()
{
    session.Finish(settings);
    if (!session.PlayingBack()) board.FinishRun(session);
    Switch(GameState::GAME_OVER, ScreenEntry{});
    audio.PlayCrashSound();
    audio.StopAllMusic();
    inputs.ReleasePointer();
}

// Escape from a run or its detection screen: a watched run goes back where it was
// watched from, a replay ends the program, a run goes to the menu. The gates and the
// score stay as they are until the next run starts, unless the screen clears them.
void Game::LeaveRun(bool clearGates, int menuRow)
{
    clocks.ResumeScene(GetTime());
    if (board.Watching()) {
        EndWatching();
        return;
    }
    if (session.PlayingBack()) {
        quitRequested = true;
        return;
    }
    Switch(GameState::MENU, ScreenEntry{menuRow, false});
    if (clearGates) session.Run().gates.Reset();
    audio.PlayMenuMusic();
    // R in the same frame may have just captured the cursor; the menu needs it back.
    inputs.ReleasePointer();
}

// The pause's clocks stop the scene's shimmer while paused, so it carries on where it stood.
void Game::PauseRun()
{
    clocks.PauseScene(GetTime());
    audio.PauseGameMusic();
    inputs.ReleasePointer();
}

void Game::ResumeRun()
{
    clocks.ResumeScene(GetTime());
    audio.ResumeGameMusic();
    DisableCursor();
}

void Game::StartWatching(VerifiedRun run)
{
    board.StartWatching(run.player);
    session.SetPlayback(std::move(run.replay));
    StartRunOfKind(Session::RunKind::PLAYBACK);
}

void Game::EndWatching()
{
    GameState back = board.EndWatching();
    session.StopPlayback();
    audio.PlayMenuMusic();
    EnableCursor();
    Switch(back, ScreenEntry{});
}

void Game::ApplyFullscreen()
{
    // Whatever size the window had before, windowed play is always the start size.
    SwitchFullscreen(settings.fullscreen, windowWidth, windowHeight);
}

// The player left fullscreen the browser's way: the setting says so from now on, and
// is saved at once unless the setup screen is open, which saves it when left.
void Game::FollowFullscreenLeft()
{
    settings.fullscreen = false;
    if (!Current().EditsSettings()) settings.Save(SettingsPath().c_str());
}

void Game::FixFrameTime(float frameTime)
{
    clocks.Fix(frameTime);
    presenter.SetFixedClock(frameTime > 0.0f);
}

// The shimmer of the tunnel, the dust and the ship, which a pause freezes too.
float Game::SceneTime() const
{
    return clocks.SceneTime(GetTime(), ClockTime());
}

HudView Game::Hud() const
{
    HudView hud;
    hud.sectors = session.Run().sectors;
    hud.bestSectors = session.Best();
    hud.tag.seed = session.Seed();
    hud.tag.date = session.Date();
    // The F3 readout names the seed in the same corner: the label steps aside for it.
    hud.showTag = !showReadout;
    hud.tag.kind = session.Kind();
    hud.exit = board.Watching()        ? (board.WatchReturn() == GameState::BOARD ? RunExit::BOARD : RunExit::MENU)
               : session.PlayingBack() ? RunExit::END
                                       : RunExit::MENU;
    return hud;
}

// ---------------------------------------------------------------------------
// Game: frame composition

// The presenter is asked once a frame whether the picture last presented still
// stands, and if not, whether the kept picture does.
void Game::Draw()
{
    ScreenFacts facts;
    FrameAsk ask;
    FramePlan plan = PlanFrame(facts, ask);
    if (plan == FramePlan::STANDS) {
        // Nothing on the screen changed: no drawing and no present, only the input.
        presenter.Stand();
        return;
    }
    DrawPlanned(plan, ask, facts);
    presenter.Present();
    double now = GetTime();
    presenter.MarkPresented(now, clocks.MovingPartsTick(now));
}

void Game::DrawFrame()
{
    ScreenFacts facts;
    FrameAsk ask;
    FramePlan plan = PlanFrame(facts, ask);
    DrawPlanned(plan == FramePlan::STANDS ? FramePlan::KEPT : plan, ask, facts);
}

// The window may have changed its size since the frame before (a fullscreen toggle,
// the browser's window): the targets follow it before anything is drawn, and a kept
// picture of another size stands for nothing (the look holds the size).
FramePlan Game::PlanFrame(ScreenFacts& facts, FrameAsk& ask)
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    pipeline.FollowWindow(w, h);
    facts = Facts(w, h);
    ask = AskFrame(Current(), facts);
    return presenter.Plan(ask, pipeline.Kept());
}

FrameAsk Game::AskFrame(const Screen& screen, const ScreenFacts& facts) const
{
    FrameAsk ask;
    ask.look = screen.Look(facts);
    ask.keeping = screen.Keeps();
    ask.partsTick = clocks.MovingPartsTick(facts.now);
    // The boxes are only asked for when the parts may have moved since the last present.
    ask.hasMovingParts = ask.keeping == Keeping::BY_PARTS && presenter.MovedSincePresent(ask.partsTick) &&
                         !screen.MovingParts(facts).empty();
    ask.overlayUnkept = showReadout;
    ask.width = facts.width;
    ask.height = facts.height;
    ask.now = facts.now;
    return ask;
}

// The frame on the window's back buffer, ready to be presented: the kept picture with
// its moving parts drawn again, or the whole frame, kept when its screen keeps it. The
// F3 readout changes every frame: it goes on top, unkept.
void Game::DrawPlanned(FramePlan plan, const FrameAsk& ask, ScreenFacts& facts)
{
    int w = facts.width;
    int h = facts.height;
    double drawStart = GetTime();
    world.SetSoftGlow(settings.reducedFlashing);
    pipeline.SetFrame(CurrentFrameKind());
    KeptFrame& kept = pipeline.Kept();
    const Screen& screen = Current();
    if (plan == FramePlan::KEPT) {
        // The menus' moving parts move a few times a second: between their moves the
        // kept picture already shows them where they are.
        std::vector<PixelBox> changed;
        if (presenter.PartsMoved(ask)) {
            changed = pipeline.RedrawParts(screen.MovingParts(facts), w, h, [&]() { screen.Draw(facts); });
        }
        presenter.ShowKept(ask, kept, changed);
        if (showReadout) DrawReadout(Readout(), facts.scale, w, h);
        return;
    }
    pipeline.PrepareScene(w, h);
    SceneTargets targets = pipeline.ActiveTargets();
    facts.hues = BracketingOf(session.Run());

    BeginTextureMode(targets.scene);
    ClearBackground(sceneClear);
    // The exhaust ages with the run's steps; a paused ship emits none, since nothing would age it.
    if (screen.RunMoves()) world.exhaust.Follow(session.Run());
    screen.Draw(facts);
    EndTextureMode();

    bool keep = screen.Keeps() != Keeping::NONE;
    if (!keep) kept.Forget();
    pipeline.ComposeFrame(w, h, keep ? &kept : nullptr);
    screen.DrawOverlay(facts);
    if (keep) {
        kept.End();
        presenter.Keep(ask, kept);
    } else {
        presenter.DrawnWhole();
    }
    if (showReadout) DrawReadout(Readout(), facts.scale, w, h);
    pipeline.MeasureFrame(w, h, drawStart);
}

// The command line's --full-resolution holds for its session whatever the setting.
FrameKind Game::CurrentFrameKind() const
{
    FrameKind kind;
    kind.runScene = Current().ShowsRun();
    kind.fullResolution = fullResolution || settings.renderScale == RenderScale::FULL;
    kind.reducedFlashing = settings.reducedFlashing;
    return kind;
}

FramePipeline& Game::Frames()
{
    pipeline.SetFrame(CurrentFrameKind());
    return pipeline;
}

bool Game::KeepsFrame(int w, int h)
{
    return presenter.Holds(Current().Look(Facts(w, h)), pipeline.Kept(), w, h);
}

// F3: frames per second, frame time and the 3D scene's size.
ReadoutValues Game::Readout() const
{
    ReadoutValues values;
    values.fps = GetFPS();
    values.frameMilliseconds = GetFrameTime() * 1000.0f;
    SceneTargets targets = pipeline.ActiveTargets();
    values.sceneWidth = targets.width;
    values.sceneHeight = targets.height;
    int targetWidth = pipeline.TargetWidth();
    values.sceneScale = targetWidth > 0 ? static_cast<float>(targets.width) / static_cast<float>(targetWidth) : 1.0f;
    values.seeded = Current().ShowsRun() && session.Kind() != Session::RunKind::FRESH;
    values.seed = session.Seed();
    return values;
}
