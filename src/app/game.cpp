#include "app/game.h"

#include "app/command_line.h"
#include "app/input.h"
#include "platform/platform.h"
#include "render/icon.h"
#include "rlgl.h"
#include "screens/boot_menu.h"
#include "screens/detection.h"
#include "screens/goodbye.h"
#include "screens/setup_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int windowWidth = 800;
constexpr int windowHeight = 450;
constexpr const char* windowTitle = "Dazo - Riruvu Derude";
constexpr const char* settingsName = "settings.cfg";
constexpr const char* bestScoreName = "campaign_save.cfg";
constexpr double staleSaveSeconds = 60.0;

// raylib 6 moved its default clip planes; depth is tuned for these.
constexpr double nearClip = 0.01;
constexpr double farClip = 1000.0;

// How long a replay's end holds the detection screen before the game closes.
constexpr double playbackHoldSeconds = 2.0;
// Frames are paced to this many a second by the platform's sleep (WaitForNextFrame).
constexpr double framesPerSecond = 60.0;
// The menus' moving parts (the disk, the blinking marks) move this many times a second:
// slow as they are, each move is a few pixels, and the frames between them show the
// same picture, so they are not drawn or presented at all.
constexpr double movingPartsPerSecond = 12.0;
// A waiting screen whose picture stands still is presented again this often all the
// same, so that a window uncovered by another shows it before long.
constexpr double stillPictureRefreshSeconds = 0.25;
// So does a screen presented by its moving parts' boxes every this many moves.
constexpr int64_t movesPerWholePresent = 3;

// The game's own line once it is up, the first frame about to be drawn: what a quiet
// terminal shows of a good start, and what the script tests wait for.
void PrintReadyLine(int width, int height, bool sound)
{
    std::printf("%s: ready, %d x %d, %s\n", VersionText(), width, height,
                sound ? "sound on" : "sound off (no sound device)");
    // The log may be a file or a pipe (Windows' dazo.log, a test's capture).
    std::fflush(stdout);
}

PadScreen PadScreenOf(GameState state)
{
    switch (state) {
    case GameState::MENU:
        return PadScreen::MENU;
    case GameState::SETTINGS:
        return PadScreen::SETUP;
    case GameState::PLAYING:
        return PadScreen::RUN;
    case GameState::BOARD:
        return PadScreen::SETUP;  // A chooses, B goes back
    case GameState::GAME_OVER:
        break;
    }
    return PadScreen::DETECTION;
}
}  // namespace

// ---------------------------------------------------------------------------
// Game: start-up, loop and shut-down

WindowCloser::~WindowCloser()
{
    if (IsWindowReady()) CloseWindow();
}

Game::Game() : settingsPath(SaveFilePath(settingsName)), bestScorePath(SaveFilePath(bestScoreName))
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
    for (const std::string* path : {&settingsPath, &bestScorePath}) {
        RemoveStaleTemporaries(path->c_str(), staleSaveSeconds);
    }
    session.RemoveStaleSaves();
    settings.Load(settingsPath.c_str());
    if (settings.fullscreen) ApplyFullscreen();
    done("window");

    session.Run().camera.position = Vector3{0.0f, 0.0f, 10.0f};
    session.Run().camera.target = Vector3{0.0f, 0.0f, 0.0f};
    session.Run().camera.up = Vector3{0.0f, 1.0f, 0.0f};

    audio.SetVolumes(settings.musicVolume, settings.effectsVolume);
    audio.Init();
    done("audio device and synthesis");
    world.Init(done);
    LoadBestScore();
    InitBoard();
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

void Game::SetSessionSeed(uint32_t seed)
{
    session.SetSessionSeed(seed);
}

void Game::SetPlayback(Replay replay)
{
    session.SetPlayback(std::move(replay));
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

void Game::Update()
{
    if (fixedFrameTime > 0.0f) fixedClock += fixedFrameTime;
    // The frame's time runs from one Update to the next: raylib's counts from one
    // present to the next, and a waiting screen does not present every frame.
    double now = GetTime();
    frameSeconds = updatedAt > 0.0 ? static_cast<float>(now - updatedAt) : 0.0f;
    updatedAt = now;
    audio.Update();
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    pipeline.FollowWindow(w, h);
    frameInput = ReadFrameInput();
    ShellInput input = frameInput.keys;
    const PadState& pad = frameInput.pad;
    AddPadPresses(input, padPresses.Step(pad, FrameTime()), PadScreenOf(state));
    padSteering = PadSteering(pad);
    // Losing the window or unplugging the pad pauses a run.
    bool windowLost = focusWatch.Step(frameInput.focused, frameInput.minimised);
    input.interrupted = windowLost || (padWasConnected && !pad.connected);
    padWasConnected = pad.connected;
    if (input.readout) showReadout = !showReadout;
    if (input.screenshot) screenshotAsked = true;
    if (frameInput.fullscreenLeft) FollowFullscreenLeft();
    boardLink.Poll(GetTime());
    StepRunOutcome();
    StepWatch();
    UpdateState(input, w, h);
}

void Game::LoadBestScore()
{
    bestSectors = ReadBestScore(bestScorePath.c_str(), bestSectors);
}

void Game::SaveBestScore()
{
    WriteBestScore(bestScorePath.c_str(), bestSectors);
}

// ---------------------------------------------------------------------------
// Game: states and input

void Game::UpdateState(const ShellInput& frameInput, int w, int h)
{
    // Which screen is showing, for the click guard: the state, the setup page and the goodbye.
    int screen = static_cast<int>(state) * 4 + setupPage * 2 + (showingGoodbye ? 1 : 0);
    ShellInput input = frameInput;
    if (!clickGuard.Step(screen, FrameTime(), input.mouseDown)) input.click = false;
    switch (state) {
    case GameState::MENU:
        UpdateMenu(input, w, h);
        break;
    case GameState::SETTINGS:
        UpdateSettings(input, w, h);
        break;
    case GameState::PLAYING:
        UpdatePlaying(input);
        break;
    case GameState::GAME_OVER:
        UpdateGameOver(input);
        break;
    case GameState::BOARD:
        UpdateBoardScreen(input, static_cast<float>(h) / layoutHeight, w, h);
        break;
    }
}

void Game::UpdateMenu(const ShellInput& input, int w, int h)
{
    if (showingGoodbye) {
        if (LeavesGoodbye(input)) {
            showingGoodbye = false;
            audio.PlayMenuConfirmSound();
        }
        return;
    }
    float scale = static_cast<float>(h) / layoutHeight;
    MenuStep step = StepMenu(menuIndex, input, scale, w, h, MeasureText);
    for (int i = 0; i < step.selectSounds; i++) audio.PlayMenuSelectSound();
    for (int i = 0; i < step.confirmSounds; i++) audio.PlayMenuConfirmSound();
    if (step.activated >= 0) ActivateMenuEntry(step.activated);
}

void Game::ActivateMenuEntry(int entry)
{
    if (entry == 0) {
        StartRunOfKind(session.Seeded() ? Session::RunKind::SEEDED : Session::RunKind::FRESH);
    } else if (entry == 3) {
        StartRunOfKind(Session::RunKind::DAILY);
    } else if (entry == 4) {
        OpenBoardScreen();
    } else if (entry == 1) {
        state = GameState::SETTINGS;
        setupPage = 0;
        setupIndex = 0;
    } else if (ProgramCanExit()) {
        quitRequested = true;
    } else {
        showingGoodbye = true;
    }
}

void Game::UpdateSettings(const ShellInput& input, int w, int h)
{
    if (editingName) {
        UpdateNameEdit(input);
        return;
    }
    float scale = static_cast<float>(h) / layoutHeight;
    SetupStep step = StepSetup(setupPage, setupIndex, settings, input, scale, w, h, MeasureText);
    if (step.editName) {
        editingName = true;
        nameDraft.clear();
    }
    if (step.volumeChanged) audio.SetVolumes(settings.musicVolume, settings.effectsVolume);
    for (int i = 0; i < step.selectSounds; i++) audio.PlayMenuSelectSound();
    for (int i = 0; i < step.confirmSounds; i++) audio.PlayMenuConfirmSound();
    if (step.fullscreenChanged) ApplyFullscreen();
    if (step.leave) {
        settings.Save(settingsPath.c_str());
        ConfigureBoard();
        state = GameState::MENU;
    }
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
    if (state != GameState::SETTINGS) settings.Save(settingsPath.c_str());
}

void Game::StartRunOfKind(Session::RunKind kind)
{
    EndPause();
    session.Start(kind, settings.ghost != GhostMode::OFF);
    BeginRun();
}

// Starts a run of the current kind: R on the detection screen plays the same kind again.
void Game::ResetGame()
{
    EndPause();
    session.Restart(settings.ghost != GhostMode::OFF);
    BeginRun();
}

// The screen, the music and the cursor of a run that has just started.
void Game::BeginRun()
{
    state = GameState::PLAYING;
    StartRunOnBoard();
    audio.PlayGameMusic();
    if (!frameInput.cursorHidden) runPointer = frameInput.keys.mouse;
    DisableCursor();
    // A replay is no one's first run.
    firstRunHint.StartRun(bestSectors > 0 || session.PlayingBack());
}

void Game::UpdatePlaying(const ShellInput& input)
{
    if (input.back) {
        EndPause();
        if (watching) {
            EndWatching();
            return;
        }
        if (session.PlayingBack()) {
            quitRequested = true;
            return;
        }
        // The gates and the score stay as they are until the next run starts.
        state = GameState::MENU;
        audio.PlayMenuMusic();
        ReleasePointer();
        return;
    }

    switch (StepPause(paused, input)) {
    case PauseAction::PAUSE:
        PauseRun();
        return;
    case PauseAction::RESUME:
        // The resumed frame flies on at once, with its own frame time.
        ResumeRun();
        break;
    case PauseAction::NONE:
        if (paused) return;
        break;
    }
    UpdateGameplay();
}

// The live run's frame: the steering is read once per drawn frame and shared out
// over its steps.
void Game::UpdateGameplay()
{
    FlightKeys keys = frameInput.flight;
    keys.pad = padSteering;
    Vector2 mouseDelta = frameInput.mouseDelta;
    if (mouseDeltasToDiscard > 0) {
        mouseDelta = Vector2{0.0f, 0.0f};
        mouseDeltasToDiscard--;
    }
    Session::FrameEnd end = session.UpdateGameplay(keys, mouseDelta, FrameTime(), settings);
    if (end == Session::FrameEnd::RECORD_ENDED) {
        // The record ran out without the detection it claims.
        FinishRun();
        return;
    }
    StepLeader();
    firstRunHint.Step(FrameTime(), session.Run().sectors > 0);
    if (end == Session::FrameEnd::DETECTED) FinishRun();
}

// The end of a run in detection (or of a replay's record).
void Game::FinishRun()
{
    state = GameState::GAME_OVER;
    session.Finish(bestSectors, settings);
    if (!session.PlayingBack()) FinishRunOnBoard(session.LastRecord());
    if (session.PlayingBack()) {
        playbackEndedAt = GetTime();
    } else if (BeatsBestScore(session.Run().sectors, bestSectors)) {
        bestSectors = session.Run().sectors;
        SaveBestScore();
    }
    audio.PlayCrashSound();
    audio.StopAllMusic();
    ReleasePointer();
}

// Gives the pointer back where it was when the run began: raylib puts it at the
// window's centre, where it could rest on a row and hold the highlight there against
// the keys.
void Game::ReleasePointer()
{
    EnableCursor();
    SetMousePosition(static_cast<int>(runPointer.x), static_cast<int>(runPointer.y));
}

void Game::PauseRun()
{
    paused = true;
    sceneClock.Pause(GetTime());
    audio.PauseGameMusic();
    ReleasePointer();
}

void Game::ResumeRun()
{
    EndPause();
    audio.ResumeGameMusic();
    DisableCursor();
    // The capture centres the pointer at once, and the next poll may report it
    // somewhere else: neither is the player's motion.
    mouseDeltasToDiscard = 2;
}

// Closes the pause's account of time, whichever way the run goes on.
void Game::EndPause()
{
    paused = false;
    sceneClock.Resume(GetTime());
}

float Game::FrameTime() const
{
    return fixedFrameTime > 0.0f ? fixedFrameTime : frameSeconds;
}

// The run's own clock: the gates turn by it and are judged by it.
float Game::ClockTime() const
{
    return session.ClockTime();
}

// The menus' animations: the program clock, or the tests' fixed one, in whole moves.
float Game::ScreenTime() const
{
    return static_cast<float>(static_cast<double>(MovingPartsTick()) / movingPartsPerSecond);
}

// The shimmer of the tunnel, the dust and the ship, which a pause freezes too.
float Game::SceneTime() const
{
    // Under the tests' fixed frame time the shimmer keeps the run's own pace, so every
    // frame looks as it would at 60 frames per second however long it took to draw.
    if (fixedFrameTime > 0.0f) return ClockTime();
    return static_cast<float>(sceneClock.Read(GetTime()));
}

void Game::UpdateGameOver(const ShellInput& input)
{
    if (watching) {
        if (input.back || GetTime() - playbackEndedAt >= playbackHoldSeconds) EndWatching();
        return;
    }
    if (session.PlayingBack()) {
        if (input.back || GetTime() - playbackEndedAt >= playbackHoldSeconds) quitRequested = true;
        return;
    }
    if (input.copy && session.Kind() == Session::RunKind::DAILY) {
        SetClipboardText(DailyShareLine().c_str());
        shareCopied = true;
    }
    if (input.retry) ResetGame();
    if (input.back) {
        state = GameState::MENU;
        session.Run().gates.Reset();
        audio.PlayMenuMusic();
        menuIndex = 0;
        // R in the same frame has just captured the cursor; the menu needs it back.
        ReleasePointer();
    }
}

// ---------------------------------------------------------------------------
// Game: frame composition

void Game::Draw()
{
    if (PresentedFrameStands()) {
        // Nothing on the screen changed: no drawing and no present, only the input.
        presentedBoxes.clear();
        PaceFrame();
        PollInputEvents();
        return;
    }
    DrawFrame();
    // F12's picture is the finished frame, read before it is presented.
    if (screenshotAsked) {
        screenshots.TakeFinishedFrame();
        screenshotAsked = false;
    }
    // The frame waits for its slot before it is presented, and the input is read
    // right after (EndDrawing), so the next Update answers what came in meanwhile.
    PaceFrame();
    presentedBoxes = boxesToPresent;
    if (!presentedBoxes.empty()) {
        rlDrawRenderBatchActive();
        int h = GetScreenHeight();
        for (const PixelBox& box : boxesToPresent) PresentBox(box.x, box.y, box.width, box.height, h);
        PollInputEvents();
        backBufferKept = true;
    } else {
        EndDrawing();
        swappedWidth = GetScreenWidth();
        swappedHeight = GetScreenHeight();
    }
    presentedAt = GetTime();
    presentedPartsTick = MovingPartsTick();
}

void Game::PaceFrame() const
{
    // The tests' fixed clock and the benchmark's unpaced frames go as fast as they draw.
    if (fixedFrameTime > 0.0f || !paceFrames) return;
    WaitForNextFrame(1.0 / framesPerSecond);
}

// Whether the picture last presented is still this frame's: a paused run, or a boot
// menu or setup page drawn by parts whose moving parts have not moved since, with
// nothing else changed, no readout over it and no screenshot asked for.
bool Game::PresentedFrameStands() const
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    if (showReadout || screenshotAsked) return false;
    if (!pipeline.Kept().Holds(w, h) || !(CurrentLook(w, h) == keptLook)) return false;
    bool stillFrame = state == GameState::PLAYING && paused;
    if (!stillFrame && !DrawsByParts()) return false;
    if (!stillFrame && MovingPartsTick() != presentedPartsTick && !MovingParts(w, h).empty()) return false;
    return GetTime() - presentedAt < stillPictureRefreshSeconds;
}

bool Game::DrawsByParts() const
{
    return (state == GameState::MENU && !showingGoodbye) || (state == GameState::SETTINGS && setupPage == 0);
}

// The menus' clock in whole moves of their moving parts.
int64_t Game::MovingPartsTick() const
{
    double t = fixedFrameTime > 0.0f ? static_cast<double>(fixedClock) : GetTime();
    return static_cast<int64_t>(std::floor(t * movingPartsPerSecond));
}

// The whole frame on the window's back buffer, ready to be presented.
void Game::DrawFrame()
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    float scale = static_cast<float>(h) / layoutHeight;
    drawStart = GetTime();
    // The window may have changed its size since Update (a fullscreen toggle, the
    // browser's window): the targets follow it before anything is drawn, and a kept
    // frame of another size stands for nothing (the look holds the size).
    pipeline.FollowWindow(w, h);
    world.SetSoftGlow(settings.reducedFlashing);
    pipeline.SetFrame(CurrentFrameKind());
    KeptFrame& keptFrame = pipeline.Kept();
    // A swap leaves the back buffer undefined: only a frame presented by boxes after
    // this one leaves it holding the kept frame.
    bool backKept = backBufferKept;
    backBufferKept = false;
    boxesToPresent.clear();
    PixelBox window{0, 0, w, h};
    // Nothing of a paused run moves: its frame, overlay and all, is drawn once and kept.
    // The boot menu and the setup's first page keep theirs too, and draw only their
    // moving parts again. The F3 readout changes every frame: it goes on top, unkept.
    bool stillFrame = state == GameState::PLAYING && paused;
    bool menuFrame = DrawsByParts();
    ScreenLook look = CurrentLook(w, h);
    bool kept = keptFrame.Holds(w, h) && look == keptLook;
    // The screens drawn by parts present only what changed where the window keeps its
    // back buffer: a move costs its boxes, not a copy of the whole picture. The
    // readout over them, changing every frame, and F12's frame are swapped whole.
    // Only at the size of the last swap: the software renderer finds the window's new
    // size at a swap, and until then its back buffer keeps the old one, which a box of
    // the new size would overrun.
    bool sizeSwapped = w == swappedWidth && h == swappedHeight && GetRenderWidth() == w && GetRenderHeight() == h;
    bool byBoxes = menuFrame && boxPresents && !showReadout && !screenshotAsked && sizeSwapped && CanPresentBoxes();
    if ((stillFrame || menuFrame) && kept) {
        // The menus' moving parts move a few times a second: between their moves the
        // kept frame already shows them where they are.
        int64_t partsTick = MovingPartsTick();
        // The boxes of the kept frame that changed: none when the parts have not moved
        // (the whole picture is presented again, by a swap or from the back buffer).
        std::vector<PixelBox> changed;
        if (!stillFrame && partsTick != keptPartsTick) {
            changed = RedrawMovingParts(scale, w, h);
            keptPartsTick = partsTick;
        }
        BeginDrawing();
        if (byBoxes && backKept) {
            keptFrame.ShowBoxes(changed);
            // Every few moves the whole picture all the same, so that a window uncovered
            // by another shows it before long.
            bool wholeDue = partsTick % movesPerWholePresent == 0;
            boxesToPresent = wholeDue || changed.empty() ? std::vector<PixelBox>{window} : changed;
        } else {
            keptFrame.Show();
            if (byBoxes) boxesToPresent.push_back(window);
        }
        if (showReadout) DrawReadout(Readout(), scale, w, h);
        return;
    }
    pipeline.PrepareScene(w, h);
    SceneTargets targets = pipeline.ActiveTargets();
    Bracketing hues = BracketingOf(session.Run());

    BeginTextureMode(targets.scene);
    ClearBackground(sceneClear);
    switch (state) {
    case GameState::MENU:
    case GameState::SETTINGS:
        DrawMenuScreen(scale, w, h);
        break;
    case GameState::BOARD:
        DrawBoardScreen(MakeBoardView(), boardIndex, scale, w, h, ScreenTime());
        if (!watchLine.empty()) {
            BoardScreenLayout b = ComputeBoardScreenLayout(scale, w, h);
            DrawTextCentred(watchLine.c_str(), w / 2, b.panelY + b.panelHeight + ScaledPixels(8, scale),
                            ScaledPixels(10, scale), Color{255, 120, 150, 230});
        }
        break;
    case GameState::PLAYING:
        Draw3DScene(hues);
        break;
    case GameState::GAME_OVER:
        // The frozen world keeps its shimmer by the program clock, as ever.
        world.DrawFrozen(session.Run(), hues, static_cast<float>(GetTime()), ClockTime());
        break;
    }
    EndTextureMode();

    bool keep = stillFrame || menuFrame;
    if (!keep) keptFrame.Forget();
    pipeline.ComposeFrame(w, h, keep ? &keptFrame : nullptr);

    // Drawn after the composite so the score and the verdict stay crisp, and at the
    // window's own resolution whatever the scene's.
    if (state == GameState::PLAYING && paused) DrawPause(Hud(), scale, w, h);
    if (state == GameState::PLAYING && !paused) DrawHUD(Hud(), scale, w, h);
    if (state == GameState::PLAYING && !paused) DrawGhostLabel(scale, w, h);
    if (state == GameState::GAME_OVER) DrawGameOver(Detection(), scale, w, h);
    if (state == GameState::GAME_OVER) DrawBoardOutcome(scale, w, h);
    if (state == GameState::PLAYING) DrawFirstRunHint(firstRunHint.Alpha(), scale, w, h);
    if (keep) {
        keptFrame.End();
        keptLook = look;
        keptPartsTick = MovingPartsTick();
        BeginDrawing();
        keptFrame.Show();
        if (byBoxes) boxesToPresent.push_back(window);
    }
    if (showReadout) DrawReadout(Readout(), scale, w, h);
    pipeline.MeasureFrame(w, h, drawStart);
}

// The screens drawn into the scene target: the boot menu, its goodbye, or the setup.
void Game::DrawMenuScreen(float scale, int w, int h)
{
    if (state == GameState::SETTINGS) {
        DrawSettings(SetupView{setupPage, setupIndex, &settings, ScreenTime(), editingName ? &nameDraft : nullptr},
                     scale, w, h);
    } else if (showingGoodbye) {
        DrawGoodbye(scale, w, h);
    } else {
        int dailyBest = dailyRecordLoaded && dailyRecord.attempts > 0 ? dailyRecord.best : -1;
        DrawMenu(MenuView{menuIndex, bestSectors, ScreenTime(), dailyBest}, scale, w, h);
    }
}

// The run's world: the tunnel tinted between the gates behind and ahead (the hues
// the frame bracketed once), the dust, the gates, the ghost and the ship.
void Game::Draw3DScene(const Bracketing& hues)
{
    float sceneTime = SceneTime();
    // A paused ship emits no exhaust: nothing would age it.
    if (!paused) session.Run().player.EmitExhaust(session.Run().camera);
    world.DrawRun(session.Run(), session.Ghost(), hues, sceneTime, ClockTime());
}

// The command line's --full-resolution holds for its session whatever the setting.
bool Game::KeepsFullResolution() const
{
    return fullResolution || settings.renderScale == RenderScale::FULL;
}

FrameKind Game::CurrentFrameKind() const
{
    FrameKind kind;
    kind.runScene = state == GameState::PLAYING || state == GameState::GAME_OVER;
    kind.fullResolution = KeepsFullResolution();
    kind.reducedFlashing = settings.reducedFlashing;
    return kind;
}

FramePipeline& Game::Frames()
{
    pipeline.SetFrame(CurrentFrameKind());
    return pipeline;
}

bool Game::KeepsFrame(int w, int h) const
{
    return pipeline.Kept().Holds(w, h) && CurrentLook(w, h) == keptLook;
}

void Game::FreezeSceneAt(float time)
{
    sceneClock = PausableClock();
    sceneClock.Pause(time);
}

DetectionView Game::Detection() const
{
    return DetectionView{session.Run().sectors, bestSectors, session.PlayingBack()};
}

HudView Game::Hud() const
{
    HudView hud;
    hud.sectors = session.Run().sectors;
    hud.bestSectors = bestSectors;
    hud.tag.seed = session.Seed();
    hud.tag.date = session.Date();
    // The F3 readout names the seed in the same corner: the label steps aside for it.
    hud.showTag = !showReadout;
    switch (session.Kind()) {
    case Session::RunKind::FRESH:
        hud.tag.kind = RunTag::Kind::FRESH;
        break;
    case Session::RunKind::SEEDED:
        hud.tag.kind = RunTag::Kind::SEEDED;
        break;
    case Session::RunKind::DAILY:
        hud.tag.kind = RunTag::Kind::DAILY;
        break;
    case Session::RunKind::PLAYBACK:
        hud.tag.kind = RunTag::Kind::REPLAY;
        break;
    }
    return hud;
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
    bool inRun = state == GameState::PLAYING || state == GameState::GAME_OVER;
    values.seeded = inRun && session.Kind() != Session::RunKind::FRESH;
    values.seed = session.Seed();
    return values;
}

// Everything a kept frame stands for but the moving parts of the menus.
Game::ScreenLook Game::CurrentLook(int w, int h) const
{
    ScreenLook look;
    look.state = state;
    look.paused = paused;
    look.width = w;
    look.height = h;
    look.menuIndex = menuIndex;
    look.setupIndex = setupIndex;
    look.fullscreen = settings.fullscreen;
    look.invertMouseY = settings.invertMouseY;
    look.mouseSensitivity = settings.mouseSensitivity;
    look.ghost = settings.ghost;
    look.dailyBest = dailyRecord.attempts > 0 ? dailyRecord.best : -1;
    look.board = settings.board;
    look.nameLength =
        editingName ? static_cast<int>(nameDraft.size()) + 100 : static_cast<int>(settings.playerName.size());
    look.setupPage = setupPage;
    look.showingGoodbye = showingGoodbye;
    look.bestSectors = bestSectors;
    if (state == GameState::MENU) look.uptimeSeconds = static_cast<int>(ScreenTime());
    return look;
}

// A menu frame whose screen stands as it was kept but for its moving parts, which the
// screen names; the pipeline draws them again and shows the kept frame.
std::vector<PixelBox> Game::RedrawMovingParts(float scale, int w, int h)
{
    std::vector<PixelBox> parts = MovingParts(w, h);
    return pipeline.RedrawParts(parts, w, h, [&]() { DrawMenuScreen(scale, w, h); });
}

// The boxes of the screen drawn by parts that move, in window pixels.
std::vector<PixelBox> Game::MovingParts(int w, int h) const
{
    float scale = static_cast<float>(h) / layoutHeight;
    return state == GameState::MENU ? MenuMovingParts(scale, w, h, menuIndex, MeasureText)
                                    : SetupMovingParts(scale, w, h, setupIndex, settings.mouseSensitivity, MeasureText);
}
