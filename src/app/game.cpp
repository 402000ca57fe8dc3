#include "app/game.h"

#include "app/input.h"
#include "render/icon.h"
#include "screens/partial_redraw.h"
#include "platform/platform.h"
#include "rlgl.h"
#include "render/shader_loader.h"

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
constexpr float layoutHeight = 450.0f;  // the window height at which scale is 1

// How long a replay's end holds the detection screen before the game closes.
constexpr double playbackHoldSeconds = 2.0;

constexpr Color sceneClear = {15, 10, 18, 255};
constexpr Color cyan = {0, 220, 255, 255};
constexpr Color barFill = {0, 20, 30, 200};
constexpr Color panelFill = {0, 25, 35, 180};
constexpr Color highlightFill = {0, 220, 255, 28};
constexpr Color highlightLine = {0, 220, 255, 140};
constexpr Color footerText = {80, 120, 140, 180};
constexpr Color bestText = {0, 180, 200, 200};
constexpr Color onValue = {120, 255, 180, 230};
constexpr Color offValue = {120, 120, 140, 200};
constexpr Color pauseShade = {0, 0, 0, 170};

// The footer's credit, in the voice of a firmware vendor.
constexpr const char* creditLine = "FIRMWARE (C) DAZO SYSTEMS  \xC2\xB7  ALL SECTORS RESERVED";

Color WithAlpha(Color c, int alpha)
{
    c.a = static_cast<unsigned char>(alpha);
    return c;
}

void DrawTextCentred(const char* text, int centreX, int y, int size, Color color)
{
    DrawText(text, centreX - MeasureText(text, size) / 2, y, size, color);
}

// The default font has no em dash and would show "?": draw the dash as a line.
void DrawTextWithDash(const char* text, int x, int y, int size, Color color)
{
    const char* dash = strstr(text, "\xE2\x80\x94");
    if (dash == nullptr) {
        DrawText(text, x, y, size, color);
        return;
    }
    char before[128] = {};
    snprintf(before, sizeof before, "%.*s", static_cast<int>(dash - text), text);
    DrawText(before, x, y, size, color);
    int dashX = x + MeasureText(before, size);
    int dashWidth = MeasureText("--", size);
    int dashY = y + size / 2;
    DrawLine(dashX, dashY, dashX + dashWidth, dashY, color);
    DrawTextWithDash(dash + 3, dashX + dashWidth, y, size, color);
}

PadScreen PadScreenOf(GameState state)
{
    switch (state) {
    case GameState::MENU: return PadScreen::MENU;
    case GameState::SETTINGS: return PadScreen::SETUP;
    case GameState::PLAYING: return PadScreen::RUN;
    case GameState::BOARD: return PadScreen::SETUP;  // A chooses, B goes back
    case GameState::GAME_OVER: break;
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

Game::Game()
    : settingsPath(SaveFilePath(settingsName)),
      bestScorePath(SaveFilePath(bestScoreName))
{
}

Game::~Game()
{
    Shutdown();
}

bool Game::Init()
{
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

    session.Run().camera.position = Vector3{0.0f, 0.0f, 10.0f};
    session.Run().camera.target = Vector3{0.0f, 0.0f, 0.0f};
    session.Run().camera.up = Vector3{0.0f, 1.0f, 0.0f};

    audio.SetVolumes(settings.musicVolume, settings.effectsVolume);
    audio.Init();
    tunnel.Init();
    gateRenderer.Init();
    gateRenderer.atlasTexture = tunnel.GetAtlasTexture();
    shipRenderer.Init();
    LoadBestScore();
    InitBoard();
    audio.PlayMenuMusic();
    RecreateRenderTextures(GetScreenWidth(), GetScreenHeight());
    bloomShader = LoadShaderFiles(nullptr, "shaders/bloom.fs");
    resolutionLoc = GetShaderLocation(bloomShader, "resolution");
    bloomColumnsShader = LoadShaderFiles(nullptr, "shaders/bloom_columns.fs");
    columnsResolutionLoc = GetShaderLocation(bloomColumnsShader, "resolution");
    compositeShader = LoadShaderFiles(nullptr, "shaders/composite.fs");
    compositeBloomLoc = GetShaderLocation(compositeShader, "bloomTexture");
    compositeBloomLimitLoc = GetShaderLocation(compositeShader, "bloomLimit");
    SetTargetFPS(60);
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
    audio.Update();
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    // A minimised window reports a zero size: keep the old targets until it comes back.
    if (w > 0 && h > 0) {
        RecreateRenderTextures(w, h);
        float resolution[2] = {static_cast<float>(w / 4), static_cast<float>(h / 4)};
        SetShaderValue(bloomShader, resolutionLoc, resolution, SHADER_UNIFORM_VEC2);
        SetShaderValue(bloomColumnsShader, columnsResolutionLoc, resolution, SHADER_UNIFORM_VEC2);
    }
    ShellInput input = ReadShellInput();
    PadState pad = ReadPad();
    AddPadPresses(input, padPresses.Step(pad, FrameTime()), PadScreenOf(state));
    padSteering = PadSteering(pad);
    // Losing the window or unplugging the pad pauses a run.
    bool windowLost = focusWatch.Step(IsWindowFocused(), IsWindowMinimized());
    input.interrupted = windowLost || (padWasConnected && !pad.connected);
    padWasConnected = pad.connected;
    if (input.readout) showReadout = !showReadout;
    if (FullscreenLeftByPlayer()) FollowFullscreenLeft();
    boardLink.Poll(GetTime());
    StepRunOutcome();
    StepWatch();
    UpdateState(input, w, h);
}

void Game::RecreateRenderTextures(int width, int height)
{
    if (width == targetWidth && height == targetHeight) return;
    if (targetWidth != 0) {
        UnloadRenderTexture(sceneTarget);
        UnloadRenderTexture(bloomTarget);
        UnloadRenderTexture(bloomRowsTarget);
    }
    sceneTarget = LoadRenderTexture(width, height);
    // A window under 4 pixels across still gets a bloom target: a 1-pixel one that the
    // bright pass, drawing into a rectangle of width / 4 = 0, leaves black.
    bloomTarget = LoadRenderTexture(std::max(1, width / 4), std::max(1, height / 4));
    bloomRowsTarget = LoadRenderTexture(std::max(1, width / 4), std::max(1, height / 4));
    targetWidth = width;
    targetHeight = height;
}

void Game::LoadBestScore()
{
    bestSectors = ReadBestScore(bestScorePath.c_str(), bestSectors);
}

void Game::SaveBestScore()
{
    WriteBestScore(bestScorePath.c_str(), bestSectors);
}

void Game::Shutdown()
{
    UnloadShader(bloomShader);
    UnloadShader(bloomColumnsShader);
    UnloadShader(compositeShader);
    if (targetWidth != 0) {
        UnloadRenderTexture(sceneTarget);
        UnloadRenderTexture(bloomTarget);
        UnloadRenderTexture(bloomRowsTarget);
    }
    if (scaledWidth != 0) {
        UnloadRenderTexture(scaledScene);
        UnloadRenderTexture(scaledComposed);
    }
}

// ---------------------------------------------------------------------------
// Game: states and input

ShellInput Game::ReadShellInput()
{
    ShellInput input;
    input.up = IsKeyPressed(KEY_UP) || IsKeyPressed(KEY_W);
    input.down = IsKeyPressed(KEY_DOWN) || IsKeyPressed(KEY_S);
    input.left = IsKeyPressed(KEY_LEFT) || IsKeyPressed(KEY_A);
    input.right = IsKeyPressed(KEY_RIGHT) || IsKeyPressed(KEY_D);
    input.activate = IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_SPACE);
    input.back = IsKeyPressed(KEY_ESCAPE);
    input.retry = IsKeyPressed(KEY_R);
    input.click = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    input.mouse = GetMousePosition();
    input.pause = IsKeyPressed(KEY_P);
    input.readout = IsKeyPressed(KEY_F3);
    input.anyKey = GetKeyPressed() != KEY_NULL;
    input.copy = IsKeyPressed(KEY_C);
    input.confirm = IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER);
    input.erase = IsKeyPressed(KEY_BACKSPACE) || IsKeyPressedRepeat(KEY_BACKSPACE);
    for (int c = GetCharPressed(); c != 0; c = GetCharPressed()) {
        if (input.typedCount < ShellInput::maxTyped) input.typed[input.typedCount++] = c;
    }
    return input;
}

// The first available pad drives the game.
PadState Game::ReadPad()
{
    PadState pad;
    for (int i = 0; i < padCount; i++) {
        if (!IsGamepadAvailable(i)) continue;
        pad.connected = true;
        pad.stick = Vector2{GetGamepadAxisMovement(i, GAMEPAD_AXIS_LEFT_X),
                            GetGamepadAxisMovement(i, GAMEPAD_AXIS_LEFT_Y)};
        pad.dpadUp = IsGamepadButtonDown(i, GAMEPAD_BUTTON_LEFT_FACE_UP);
        pad.dpadDown = IsGamepadButtonDown(i, GAMEPAD_BUTTON_LEFT_FACE_DOWN);
        pad.dpadLeft = IsGamepadButtonDown(i, GAMEPAD_BUTTON_LEFT_FACE_LEFT);
        pad.dpadRight = IsGamepadButtonDown(i, GAMEPAD_BUTTON_LEFT_FACE_RIGHT);
        pad.south = IsGamepadButtonDown(i, GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
        pad.east = IsGamepadButtonDown(i, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT);
        pad.start = IsGamepadButtonDown(i, GAMEPAD_BUTTON_MIDDLE_RIGHT);
        break;
    }
    return pad;
}

void Game::UpdateState(const ShellInput& input, int w, int h)
{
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
        // Any key or click boots the menu again.
        if (input.anyKey || input.click) {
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
        EnableCursor();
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
    FlightKeys keys = ReadFlightKeys();
    keys.pad = padSteering;
    Vector2 mouseDelta = GetMouseDelta();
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
    EnableCursor();
}

void Game::PauseRun()
{
    paused = true;
    sceneClock.Pause(GetTime());
    audio.PauseGameMusic();
    EnableCursor();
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
    return fixedFrameTime > 0.0f ? fixedFrameTime : GetFrameTime();
}

// The run's own clock: the gates turn by it and are judged by it.
float Game::ClockTime() const
{
    return session.ClockTime();
}

// The menus' animations: the program clock, or the tests' fixed one.
float Game::ScreenTime() const
{
    return fixedFrameTime > 0.0f ? fixedClock : static_cast<float>(GetTime());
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
        EnableCursor();
    }
}

// ---------------------------------------------------------------------------
// Game: frame composition

void Game::Draw()
{
    DrawFrame();
    EndDrawing();
}

// The whole frame on the window's back buffer, ready to be presented.
void Game::DrawFrame()
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    float scale = static_cast<float>(h) / layoutHeight;
    drawStart = GetTime();
    tunnel.SetSoftGlow(settings.reducedFlashing);
    gateRenderer.SetSoftGlow(settings.reducedFlashing);
    // Nothing of a paused run moves: its frame, overlay and all, is drawn once and kept.
    // The boot menu and the setup's first page keep theirs too, and draw only their
    // moving parts again. The F3 readout changes every frame: it goes on top, unkept.
    bool stillFrame = state == GameState::PLAYING && paused;
    bool menuFrame = (state == GameState::MENU && !showingGoodbye) ||
                     (state == GameState::SETTINGS && setupPage == 0);
    ScreenLook look = CurrentLook(w, h);
    bool kept = keptFrame.Holds(w, h) && look == keptLook;
    if ((stillFrame || menuFrame) && kept) {
        if (stillFrame) {
            BeginDrawing();
            keptFrame.Show();
        } else {
            RedrawMovingParts(scale, w, h);
        }
        if (showReadout) DrawReadout(scale, w, h);
        return;
    }
    if (DrawsScaledScene()) {
        RecreateScaledTargets(ScaledSize(w, scaler.Scale()), ScaledSize(h, scaler.Scale()));
    }
    SceneTargets targets = ActiveTargets();

    float behindHue = 0.0f;
    float aheadHue = 0.0f;
    float behindZ = 0.0f;
    float aheadZ = 0.0f;
    session.Run().gates.GetBracketingHues(session.Run().camera.position.z, behindHue, aheadHue, behindZ, aheadZ);

    BeginTextureMode(targets.scene);
    ClearBackground(sceneClear);
    switch (state) {
    case GameState::MENU:
        if (showingGoodbye) {
            DrawGoodbye(scale, w, h);
        } else {
            DrawMenu(scale, w, h);
        }
        break;
    case GameState::SETTINGS:
        DrawSettings(scale, w, h);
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
        Draw3DScene(behindHue, aheadHue, behindZ, aheadZ);
        break;
    case GameState::GAME_OVER:
        // The world frozen at the moment of detection, without the ship.
        BeginMode3D(session.Run().camera);
        // The frozen world keeps its shimmer by the program clock, as ever.
        float now = static_cast<float>(GetTime());
        tunnel.Draw(session.Run().camera, behindHue, aheadHue, behindZ, aheadZ, now);
        tunnel.DrawDust(session.Run().camera, now);
        gateRenderer.Draw(session.Run().gates, session.Run().camera, ClockTime());
        EndMode3D();
        break;
    }
    EndTextureMode();

    bool keep = stillFrame || menuFrame;
    if (!keep) keptFrame.Forget();
    ComposeFrame(w, h, keep ? &keptFrame : nullptr);

    // Drawn after the composite so the score and the verdict stay crisp, and at the
    // window's own resolution whatever the scene's.
    if (state == GameState::PLAYING && paused) DrawPause(scale, w, h);
    if (state == GameState::PLAYING && !paused) DrawHUD(scale, w, h);
    if (state == GameState::GAME_OVER) DrawGameOver(scale, w, h);
    if (state == GameState::GAME_OVER) DrawBoardOutcome(scale, w, h);
    if (state == GameState::PLAYING) DrawFirstRunHint(scale, w, h);
    if (keep) {
        keptFrame.End();
        keptLook = look;
        BeginDrawing();
        keptFrame.Show();
    }
    if (showReadout) DrawReadout(scale, w, h);
    MeasureFrame(w, h);
}

// The command line's --full-resolution holds for its session whatever the setting.
bool Game::KeepsFullResolution() const
{
    return fullResolution || settings.renderScale == RenderScale::FULL;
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
    look.nameLength = editingName ? static_cast<int>(nameDraft.size()) + 100 : static_cast<int>(settings.playerName.size());
    look.setupPage = setupPage;
    look.showingGoodbye = showingGoodbye;
    look.bestSectors = bestSectors;
    if (state == GameState::MENU) look.uptimeSeconds = static_cast<int>(ScreenTime());
    return look;
}

// A menu frame whose screen stands as it was kept but for its moving parts: they are
// drawn again into the scene, then the bloom texels that can see them and the kept
// frame's pixels that show either, and the kept frame is shown.
void Game::RedrawMovingParts(float scale, int w, int h)
{
    std::vector<PixelBox> parts =
        state == GameState::MENU ? MenuMovingParts(scale, w, h, menuIndex, MeasureText)
                                 : SetupMovingParts(scale, w, h, setupIndex, settings.mouseSensitivity, MeasureText);
    SceneTargets targets = ActiveTargets();
    std::vector<PixelBox> texels;
    std::vector<PixelBox> pixels = parts;
    for (const PixelBox& part : parts) {
        for (const PixelBox& reach : BloomTexelsReaching(part, targets.width, targets.height)) {
            texels.push_back(reach);
            pixels.push_back(WindowPixelsShowing(reach, targets.width / 4, targets.height / 4, w, h));
        }
    }

    BeginTextureMode(targets.scene);
    for (const PixelBox& part : parts) {
        BeginScissorMode(part.x, part.y, part.width, part.height);
        ClearBackground(sceneClear);
        if (state == GameState::MENU) {
            DrawMenu(scale, w, h);
        } else {
            DrawSettings(scale, w, h);
        }
        EndScissorMode();
    }
    EndTextureMode();
    RunBrightPass(targets, &texels);
    keptFrame.Begin(w, h);
    for (const PixelBox& box : pixels) {
        BeginScissorMode(box.x, box.y, box.width, box.height);
        ComposeOnto(targets, w, h);
        EndScissorMode();
    }
    keptFrame.End();
    BeginDrawing();
    keptFrame.Show();
}

bool Game::DrawsScaledScene() const
{
    if (KeepsFullResolution()) return false;
    if (state != GameState::PLAYING && state != GameState::GAME_OVER) return false;
    return scaler.Scale() < 1.0f;
}

Game::SceneTargets Game::ActiveTargets() const
{
    int bloomWidth = std::max(1, targetWidth / 4);
    int bloomHeight = std::max(1, targetHeight / 4);
    if (DrawsScaledScene() && scaledWidth != 0) {
        // The glow keeps the window's quarter size: blown up from a smaller one, its
        // blocks would grow with the scale.
        return SceneTargets{scaledScene, bloomTarget, scaledWidth, scaledHeight, bloomWidth, bloomHeight};
    }
    return SceneTargets{sceneTarget, bloomTarget, targetWidth, targetHeight, bloomWidth, bloomHeight};
}

void Game::RecreateScaledTargets(int width, int height)
{
    if (width == scaledWidth && height == scaledHeight) return;
    if (scaledWidth != 0) {
        UnloadRenderTexture(scaledScene);
        UnloadRenderTexture(scaledComposed);
    }
    scaledScene = LoadRenderTexture(width, height);
    scaledComposed = LoadRenderTexture(width, height);
    // Scaled up over the window, the frame is filtered rather than blown up in blocks.
    SetTextureFilter(scaledComposed.texture, TEXTURE_FILTER_BILINEAR);
    scaledWidth = width;
    scaledHeight = height;
}

// Feeds the scaler with the time this frame kept the machine busy, up to the point
// where EndDrawing would present it and wait for the next 60 Hz slot.
void Game::MeasureFrame(int w, int h)
{
    if (KeepsFullResolution()) return;
    if (state != GameState::PLAYING && state != GameState::GAME_OVER) return;
    if (w != scalerWidth || h != scalerHeight) {
        // A new window size: judge it afresh from full size.
        scaler.Reset();
        scalerWidth = w;
        scalerHeight = h;
        return;
    }
    // The renderer works behind the calls; wait for it so the time is the frame's.
    rlDrawRenderBatchActive();
    FinishDrawing();
    scaler.AddFrame(static_cast<float>(GetTime() - drawStart));
}

// The scene copy, the bright pass and the additive composite: the window ends up
// holding the scene as alpha-blended onto black, plus the blown-up bloom.
// The scene targets are the window's size, or during a scaled run smaller and
// stretched over the window here. With `keep`, the frame is composed into the kept
// picture instead of the window, which the caller then shows.
void Game::ComposeFrame(int w, int h, KeptFrame* keep)
{
    SceneTargets targets = ActiveTargets();
    // The bright pass reads only the scene, so it can run before the window pass.
    RunBrightPass(targets);
    // A scaled scene is composed with its glow at its own size, and that picture is
    // stretched over the window: one filtered read a window pixel instead of two.
    bool scaled = targets.width != w || targets.height != h;
    if (scaled && fuseComposite && compositeBloomLoc >= 0) {
        BeginTextureMode(scaledComposed);
        DrawSceneWithBloom(targets, targets.width, targets.height);
        EndTextureMode();
    }
    if (keep != nullptr) {
        keep->Begin(w, h);
    } else {
        BeginDrawing();
    }
    if (scaled && fuseComposite && compositeBloomLoc >= 0) {
        Rectangle source = {0.0f, 0.0f, static_cast<float>(targets.width), -static_cast<float>(targets.height)};
        Rectangle window = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
        rlDisableColorBlend();
        DrawTexturePro(scaledComposed.texture, source, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
        rlDrawRenderBatchActive();
        rlEnableColorBlend();
        return;
    }
    ComposeOnto(targets, w, h);
}

// The scene and its bloom onto the window's frame or the kept one, as begun.
void Game::ComposeOnto(const SceneTargets& targets, int w, int h)
{
    if (fuseComposite && compositeBloomLoc >= 0) {
        DrawSceneWithBloom(targets, w, h);
        return;
    }

    int sw = targets.width;
    int sh = targets.height;
    ClearBackground(BLACK);
    Rectangle sceneSource = {0.0f, 0.0f, static_cast<float>(sw), -static_cast<float>(sh)};
    Rectangle window = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    DrawTexturePro(targets.scene.texture, sceneSource, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
    BeginBlendMode(BLEND_ADDITIVE);
    Rectangle bloomSource = {0.0f, 0.0f, static_cast<float>(targetWidth / 4), -static_cast<float>(targetHeight / 4)};
    // Without the one-pass shader the limit of reduced flashing is a dimmer bloom.
    unsigned char bloomTint = static_cast<unsigned char>(255.0f * BloomLimit(settings.reducedFlashing));
    DrawTexturePro(targets.bloom.texture, bloomSource, window, Vector2{0.0f, 0.0f}, 0.0f,
                   Color{bloomTint, bloomTint, bloomTint, 255});
    EndBlendMode();
}

// The scene, shrunk to a quarter each way through the bright pass, into the bloom
// target: its rows through bloom.fs into the rows target, then its columns through
// bloom_columns.fs. With a list of boxes of bloom texels, into those alone: the
// columns read only rows that are either new or as they were.
void Game::RunBrightPass(const SceneTargets& targets, const std::vector<PixelBox>* only)
{
    int sw = targets.width;
    int sh = targets.height;
    // The bloom targets are always the window's quarter, whose size Update has set.
    float bw = static_cast<float>(targets.bloomWidth);
    float bh = static_cast<float>(targets.bloomHeight);
    Rectangle sceneSource = {0.0f, 0.0f, static_cast<float>(sw), -static_cast<float>(sh)};
    Rectangle rowsSource = {0.0f, 0.0f, bw, -bh};
    Rectangle bloomArea = {0.0f, 0.0f, bw, bh};
    auto pass = [&](RenderTexture2D into, Shader shader, Texture2D from, Rectangle source) {
        BeginTextureMode(into);
        auto draw = [&]() {
            ClearBackground(BLACK);
            BeginShaderMode(shader);
            DrawTexturePro(from, source, bloomArea, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
            EndShaderMode();
        };
        if (only == nullptr) draw();
        for (const PixelBox& box : only ? *only : std::vector<PixelBox>()) {
            BeginScissorMode(box.x, box.y, box.width, box.height);
            draw();
            EndScissorMode();
        }
        EndTextureMode();
    };
    pass(bloomRowsTarget, bloomShader, targets.scene.texture, sceneSource);
    pass(targets.bloom, bloomColumnsShader, bloomRowsTarget.texture, rowsSource);
}

// Writes the scene and the bloom over the window's frame in one pass.
void Game::DrawSceneWithBloom(const SceneTargets& targets, int w, int h)
{
    Rectangle sceneSource = {0.0f, 0.0f, static_cast<float>(targets.width), -static_cast<float>(targets.height)};
    Rectangle window = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    ClearBackground(BLACK);
    BeginShaderMode(compositeShader);
    SetShaderValueTexture(compositeShader, compositeBloomLoc, targets.bloom.texture);
    float bloomLimit = BloomLimit(settings.reducedFlashing);
    SetShaderValue(compositeShader, compositeBloomLimitLoc, &bloomLimit, SHADER_UNIFORM_FLOAT);
    // Every window pixel is written whole, so there is nothing to blend with.
    rlDisableColorBlend();
    DrawTexturePro(targets.scene.texture, sceneSource, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
    rlDrawRenderBatchActive();
    rlEnableColorBlend();
    EndShaderMode();
}

// The run's world: the tunnel tinted between the gates behind and ahead (the hues
// the frame bracketed once), the dust, the gates, the ghost and the ship.
void Game::Draw3DScene(float behindHue, float aheadHue, float behindZ, float aheadZ)
{
    float sceneTime = SceneTime();
    BeginMode3D(session.Run().camera);
    tunnel.Draw(session.Run().camera, behindHue, aheadHue, behindZ, aheadZ, sceneTime);
    tunnel.DrawDust(session.Run().camera, sceneTime);
    gateRenderer.Draw(session.Run().gates, session.Run().camera, ClockTime());
    const RunSimulation* ghost = session.Ghost();
    if (ghost && !ghost->Detected()) shipRenderer.DrawGhost(ghost->Camera(), ghost->Ship(), sceneTime);
    // A paused ship emits no exhaust: nothing would age it.
    if (!paused) session.Run().player.EmitExhaust(session.Run().camera);
    shipRenderer.Draw(session.Run().player, session.Run().camera, sceneTime);
    EndMode3D();
}

// ---------------------------------------------------------------------------
// Game: screens

void Game::DrawMenu(float scale, int w, int h)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    float t = ScreenTime();
    MenuLayout m = ComputeMenuLayout(scale, w, h);
    int small = px(10);

    // Status bar
    DrawRectangle(0, 0, w, m.barHeight, barFill);
    DrawLine(0, m.barHeight, w, m.barHeight, WithAlpha(cyan, 120));
    DrawText("DAZO.BIOS v0.1", px(16), px(6), small, WithAlpha(cyan, 220));
    char status[96];
    FormatStatusText(status, sizeof status, t);
    DrawTextCentred(status, w / 2, px(6), small, Color{0, 180, 200, 180});
    DrawText("[READY]", w - MeasureText("[READY]", small) - px(16), px(6), small,
             Color{120, 255, 180, static_cast<unsigned char>(ReadyAlpha(t))});

    // Disk icon: the circles sit on whole pixels, the moving parts do not.
    float r = m.diskRadius;
    Vector2 centre = {m.diskX, m.diskY};
    int cx = static_cast<int>(m.diskX);
    int cy = static_cast<int>(m.diskY);
    DrawCircle(cx, cy, r + 2.0f, emblem::halo);
    DrawCircle(cx, cy, r, emblem::disk);
    DrawCircleLines(cx, cy, r, emblem::rim);
    for (int i = 0; i < 8; i++) {
        float theta = (static_cast<float>(i) * 45.0f + emblem::spokeDegreesPerSecond * t) * 0.017453292f;
        Vector2 dir = {cosf(theta), sinf(theta)};
        DrawLineV(Vector2{centre.x + 0.25f * r * dir.x, centre.y + 0.25f * r * dir.y},
                  Vector2{centre.x + 0.95f * r * dir.x, centre.y + 0.95f * r * dir.y}, emblem::spoke);
    }
    float sweepStart = fmodf(emblem::sweepDegreesPerSecond * t, 360.0f);
    DrawRing(centre, 0.25f * r, 0.95f * r, sweepStart, sweepStart + emblem::sweepDegrees, 10, emblem::sweep);
    DrawCircle(cx, cy, 0.2f * r, emblem::hub);
    DrawCircle(cx, cy, 0.08f * r, emblem::spindle);
    DrawTextCentred(TextFormat("BEST : %04d SECTORS", bestSectors), cx,
                    static_cast<int>(r + m.diskY + 14.0f * scale), small, bestText);

    // Input map
    int mx = m.margin;
    int top = m.mapTop;
    DrawRectangle(mx, top, m.mapWidth, m.mapHeight, panelFill);
    DrawRectangleLines(mx, top, m.mapWidth, m.mapHeight, WithAlpha(cyan, 80));
    DrawText("> INPUT MAP", mx + px(10), top + px(6), small, WithAlpha(cyan, 220));
    DrawLine(mx + px(10), top + 2 * px(10), mx + m.mapWidth - px(10), top + 2 * px(10),
             Color{0, 180, 200, 100});
    int flyY = top + px(10) + px(16);
    DrawText("FLY", mx + px(14), flyY, small, Color{120, 255, 180, 220});
    DrawText("MOUSE / WASD / ARROWS", mx + px(80), flyY, small, Color{150, 180, 200, 220});
    DrawTextWithDash("ANY OF THESE \xE2\x80\x94 PICK ONE", mx + px(14), flyY + 2 * px(10), small,
                     Color{0, 140, 170, 150});

    // Title
    int T = m.titleSize;
    int ty = m.titleY;
    Color rule = WithAlpha(cyan, 60);
    DrawLine(w / 4, ty - px(15), (3 * w) / 4, ty - px(15), rule);
    DrawLine(w / 4, ty + T + px(10), (3 * w) / 4, ty + T + px(10), rule);
    int titleX = w / 2 - MeasureText("DAZO", T) / 2;
    DrawText("DAZO", titleX + 2, ty + 2, T, Color{0, 100, 180, 40});
    DrawText("DAZO", titleX - 1, ty - 1, T, Color{0, 180, 255, 60});
    DrawText("DAZO", titleX, ty, T, cyan);
    DrawTextCentred("DISK ENCRYPTION PROTOCOL", w / 2, ty + T + px(10) + px(5), px(12),
                    Color{255, 50, 150, 140});

    // Boot targets
    const char* heading = "> BOOT TARGET";
    int headingWidth = MeasureText(heading, small);
    DrawText(heading, w / 2 - headingWidth / 2, m.bootY, small, Color{0, 180, 200, 180});
    DrawLine(w / 2 - headingWidth, m.bootY + small + 2, w / 2 + headingWidth, m.bootY + small + 2,
             Color{0, 180, 200, 100});
    int F = m.entrySize;
    for (int i = 0; i < menuEntryCount; i++) {
        const char* label = MenuEntryLabel(i);
        int lw = MeasureText(label, F);
        int x = w / 2 - lw / 2;
        int textY = m.entryTop[i] + px(5);
        if (i != menuIndex) {
            DrawText(label, x, textY, F, Color{100, 120, 140, 200});
            continue;
        }
        PixelBox box = MenuEntryBox(scale, w, h, i, lw);
        DrawRectangle(box.x, box.y, box.width, box.height, highlightFill);
        DrawRectangleLines(box.x, box.y, box.width, box.height, highlightLine);
        DrawText(">>", x - px(42), textY, F, WithAlpha(cyan, EntryMarkerAlpha(t)));
        DrawText(label, x, textY, F, cyan);
    }
    DrawDailyBest(scale, w, h);

    // Corner brackets
    Color bracket = {255, 50, 150, 40};
    int S = m.cornerArm;
    int top0 = m.cornerTop;
    int bottom = h - 10;
    int left = 10;
    int right = w - 10;
    DrawLine(left, top0, left + S, top0, bracket);
    DrawLine(left, top0, left, top0 + S, bracket);
    DrawLine(right, top0, right - S, top0, bracket);
    DrawLine(right, top0, right, top0 + S, bracket);
    DrawLine(left, bottom, left + S, bottom, bracket);
    DrawLine(left, bottom, left, bottom - S, bracket);
    DrawLine(right, bottom, right - S, bottom, bracket);
    DrawLine(right, bottom, right, bottom - S, bracket);

    // Footer
    int fy = m.footerY;
    DrawLine(0, fy, w, fy, WithAlpha(cyan, 80));
    DrawText(creditLine, px(16), fy + px(6), small, footerText);
    const char* legend = "MOUSE  \xC2\xB7  UP/DOWN : NAVIGATE  \xC2\xB7  ENTER : SELECT";
    DrawText(legend, w - MeasureText(legend, small) - px(16), fy + px(6), small, footerText);
}

void Game::DrawSettings(float scale, int w, int h)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    float t = ScreenTime();
    SetupLayout s = ComputeSetupLayout(scale, w, h, setupPage);
    int small = px(10);

    // Status bar and title
    DrawRectangle(0, 0, w, px(22), barFill);
    DrawLine(0, px(22), w, px(22), WithAlpha(cyan, 80));
    DrawText("CMOS SETUP :: SYSTEM CONFIGURATION", px(16), px(6), small, WithAlpha(cyan, 220));
    const char* keys = "F10 EXIT  |  ENTER TOGGLE";
    DrawText(keys, w - MeasureText(keys, small) - px(16), px(6), small, Color{0, 180, 200, 180});
    const char* title = "> SETUP UTILITY";
    int titleX = w / 2 - MeasureText(title, s.titleSize) / 2;
    DrawText(title, titleX + 1, s.titleY + 1, s.titleSize, Color{0, 100, 180, 40});
    DrawText(title, titleX, s.titleY, s.titleSize, cyan);
    DrawLine(w / 6, s.ruleY, (5 * w) / 6, s.ruleY, WithAlpha(cyan, 80));

    // Panel
    int right = s.panelX + s.panelWidth;
    DrawRectangle(s.panelX, s.panelY, s.panelWidth, s.panelHeight, panelFill);
    DrawRectangleLines(s.panelX, s.panelY, s.panelWidth, s.panelHeight, WithAlpha(cyan, 80));
    DrawText("OPTION", s.panelX + px(20), s.headerY, small, bestText);
    DrawText("VALUE", right - px(110), s.headerY, small, bestText);
    // Which page this is, under the panel's right edge.
    const char* page = setupPage == 0 ? "PAGE 1/2" : "PAGE 2/2";
    DrawText(page, right - MeasureText(page, small), s.panelY + s.panelHeight + px(6), small,
             Color{0, 140, 170, 150});
    DrawLine(s.panelX + px(10), s.headerY + small + 2, right - px(10), s.headerY + small + 2,
             Color{0, 180, 200, 120});

    // Rows
    int size = s.rowSize;
    for (int i = 0; i < s.rowCount; i++) {
        SetupRow row = SetupRowAt(setupPage, i);
        int y = s.rowY[i];
        bool highlighted = (i == setupIndex);
        Color labelColor = highlighted ? cyan : Color{150, 180, 200, 220};
        if (highlighted) {
            PixelBox box = s.rowBox[i];
            DrawRectangle(box.x, box.y, box.width, box.height, highlightFill);
            DrawRectangleLines(box.x, box.y, box.width, box.height, highlightLine);
            DrawText(">", s.panelX + px(10), y, size, cyan);
        }
        if (row == SetupRow::SAVE_AND_EXIT) {
            DrawTextCentred(SetupRowLabel(row), w / 2, y, size, highlighted ? cyan : offValue);
            continue;
        }
        DrawText(SetupRowLabel(row), s.panelX + px(30), y, size, labelColor);
        char value[32];
        SetupValueText(row, settings, value, sizeof value);
        if (row == SetupRow::PLAYER_NAME && editingName) {
            // The field being typed into, with its cursor.
            std::snprintf(value, sizeof value, "%s%s", nameDraft.c_str(), std::fmod(t, 1.0f) < 0.5f ? "_" : " ");
        }
        Color valueColor = SetupValueIsOn(row, settings) ? onValue : offValue;
        if (!SetupRowHasArrows(row)) {
            DrawText(value, right - MeasureText(value, size) - px(20), y, size, valueColor);
            continue;
        }
        int vw = MeasureText(value, size);
        SensitivityArrows arrows = ComputeSensitivityArrows(s, scale, vw, MeasureText(">", size));
        DrawText(value, arrows.valueX, y, size, valueColor);
        if (highlighted) {
            Color arrow = WithAlpha(cyan, ArrowAlpha(t));
            DrawText("<", arrows.lowerX, y, size, arrow);
            DrawText(">", arrows.raiseX, y, size, arrow);
        }
    }

    // Footer
    DrawLine(0, s.footerY, w, s.footerY, WithAlpha(cyan, 80));
    DrawTextCentred(
        "MOUSE  \xC2\xB7  ARROWS : SELECT/ADJUST  \xC2\xB7  ENTER : TOGGLE  \xC2\xB7  ESC : DISCARD",
        w / 2, s.footerY + px(6), small, Color{80, 140, 160, 200});
}

void Game::DrawHUD(float scale, int w, int h)
{
    HudLayout hud = ComputeHudLayout(scale, h);
    DrawText(TextFormat("SECTORS ENCRYPTED: %04d", session.Run().sectors), 10, hud.scoreY, hud.scoreSize, cyan);
    DrawText(TextFormat("BEST: %04d", bestSectors), 10, hud.bestY, hud.bestSize, bestText);
    DrawText("ESC - menu", 10, hud.hintY, hud.hintSize, Color{80, 80, 100, 150});
    DrawRunLabel(scale, w, h);
    DrawGhostLabel(scale, w, h);
}

// Which gates this run flies, in the top right corner: the day's, a chosen seed's or a
// replay's; a fresh run says nothing.
void Game::DrawRunLabel(float scale, int w, int h)
{
    HudLayout hud = ComputeHudLayout(scale, h);
    const char* label = nullptr;
    uint32_t runSeed = session.Seed();
    int runDate = session.Date();
    switch (session.Kind()) {
    case Session::RunKind::FRESH: return;
    case Session::RunKind::SEEDED: label = TextFormat("SEED %u", runSeed); break;
    case Session::RunKind::DAILY:
        label = TextFormat("DAILY RUN %04d-%02d-%02d", runDate / 10000, runDate / 100 % 100, runDate % 100);
        break;
    case Session::RunKind::PLAYBACK: label = TextFormat("REPLAY \xC2\xB7 SEED %u", runSeed); break;
    }
    int x = w - MeasureText(label, hud.bestSize) - 10;
    DrawText(label, x, hud.scoreY, hud.bestSize, bestText);
}

void Game::DrawGameOver(float scale, int w, int h)
{
    GameOverLayout g = ComputeGameOverLayout(scale, h);
    HudLayout hud = ComputeHudLayout(scale, h);
    int cx = w / 2;
    DrawText(TextFormat("SECTORS ENCRYPTED: %04d", session.Run().sectors), 10, hud.scoreY, hud.scoreSize, cyan);

    int titleX = cx - MeasureText("DETECTED", g.titleSize) / 2;
    DrawText("DETECTED", titleX + 2, g.titleY + 2, g.titleSize, Color{150, 0, 50, 80});
    DrawText("DETECTED", titleX, g.titleY, g.titleSize, Color{255, 50, 100, 255});

    if (ShowsNewBest(session.Run().sectors, bestSectors)) {
        DrawTextCentred(TextFormat("NEW BEST : %04d SECTORS ENCRYPTED", session.Run().sectors), cx, g.resultY,
                        g.resultSize, Color{120, 255, 180, 230});
    } else {
        DrawTextCentred(TextFormat("ANALYZED. %04d sectors encrypted before detection.", session.Run().sectors),
                        cx, g.resultY, g.resultSize, Color{180, 180, 200, 220});
        DrawTextCentred(TextFormat("BEST : %04d", bestSectors), cx, g.bestY, g.resultSize, bestText);
    }
    DrawTextCentred("PRESS R TO RETRY", cx, g.retryY, g.retrySize, cyan);
    DrawTextCentred("ESC FOR MENU", cx, g.menuY, g.menuSize, Color{80, 80, 100, 180});
}

// The frozen run, darkened, with its HUD and the way on.
void Game::DrawPause(float scale, int w, int h)
{
    DrawRectangle(0, 0, w, h, pauseShade);
    DrawHUD(scale, w, h);
    PauseLayout p = ComputePauseLayout(scale, h);
    DrawTextCentred("PAUSED", w / 2, p.titleY, p.titleSize, cyan);
    DrawTextCentred("P / START TO RESUME \xC2\xB7 ESC FOR MENU", w / 2, p.hintY, p.hintSize,
                    Color{180, 180, 200, 220});
}

// How to steer, for a player who has not passed a gate yet: HUD text, unbloomed,
// fading out after the first gate or a few seconds.
void Game::DrawFirstRunHint(float scale, int w, int h)
{
    float alpha = firstRunHint.Alpha();
    if (alpha <= 0.0f) return;
    int steerSize = ScaledPixels(14, scale);
    int goalSize = ScaledPixels(12, scale);
    int goalY = h - ScaledPixels(48, scale);
    int steerY = goalY - ScaledPixels(22, scale);
    // A dark band under the text keeps it readable over the brightest tunnel.
    int bandTop = steerY - ScaledPixels(8, scale);
    DrawRectangle(0, bandTop, w, goalY + goalSize + ScaledPixels(8, scale) - bandTop,
                  Color{0, 10, 16, static_cast<unsigned char>(170.0f * alpha)});
    DrawTextCentred(hintSteerLine, w / 2, steerY, steerSize, WithAlpha(cyan, static_cast<int>(255.0f * alpha)));
    DrawTextCentred(hintGoalLine, w / 2, goalY, goalSize, WithAlpha(bestText, static_cast<int>(200.0f * alpha)));
}

// F3: frames per second, frame time and the 3D scene's size, in the top right corner.
void Game::DrawReadout(float scale, int w, int /*h*/)
{
    ReadoutValues values;
    values.fps = GetFPS();
    values.frameMilliseconds = GetFrameTime() * 1000.0f;
    SceneTargets targets = ActiveTargets();
    values.sceneWidth = targets.width;
    values.sceneHeight = targets.height;
    values.sceneScale = targetWidth > 0 ? static_cast<float>(targets.width) / static_cast<float>(targetWidth) : 1.0f;
    bool inRun = state == GameState::PLAYING || state == GameState::GAME_OVER;
    values.seeded = inRun && session.Kind() != Session::RunKind::FRESH;
    values.seed = session.Seed();
    ReadoutText text = FormatReadout(values);
    int size = ScaledPixels(10, scale);
    int pitch = size + ScaledPixels(4, scale);
    int widest = 0;
    for (int i = 0; i < text.lineCount; i++) widest = std::max(widest, MeasureText(text.lines[i], size));
    int pad = ScaledPixels(6, scale);
    int x = w - widest - ScaledPixels(16, scale);
    int y = ScaledPixels(30, scale);
    DrawRectangle(x - pad, y - pad, widest + 2 * pad, text.lineCount * pitch + 2 * pad - ScaledPixels(4, scale),
                  Color{0, 20, 30, 200});
    for (int i = 0; i < text.lineCount; i++) {
        DrawText(text.lines[i], x, y + i * pitch, size, Color{120, 255, 180, 255});
    }
}

// EXIT where the game cannot close itself: the firmware halts and says how to leave.
void Game::DrawGoodbye(float scale, int w, int h)
{
    GoodbyeLayout g = ComputeGoodbyeLayout(scale, h);
    DrawTextCentred("SYSTEM HALTED", w / 2, g.titleY, g.titleSize, cyan);
    DrawTextCentred("IT IS NOW SAFE TO CLOSE THIS TAB", w / 2, g.lineY, g.lineSize, Color{180, 180, 200, 220});
    DrawTextCentred("PRESS ANY KEY TO REBOOT", w / 2, g.hintY, g.hintSize, footerText);
}
