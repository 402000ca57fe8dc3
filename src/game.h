#pragma once
// The game object: owns every subsystem, opens the window and runs the frame loop;
// around it, the screens, the rules of a run and the frame composition with bloom.

#include "raylib.h"

#include <cstdint>

// Declared before the subsystem headers: the gate module writes GAME_OVER into it.
enum class GameState : int32_t {
    MENU = 0,
    SETTINGS = 1,
    PLAYING = 2,
    GAME_OVER = 3,
};

#include "audio.h"
#include "gate.h"
#include "player.h"
#include "settings.h"
#include "tunnel.h"

#include "shell.h"

// ---------------------------------------------------------------------------
// Rules of a run.

// The camera's advance per frame for a score.
float RunSpeed(int sectors);
// How much closer together gates spawn for a score.
float RunSpawnDensity(int sectors);
// The camera at depth z, at the ship's offset in the rolled cross-section, looking
// 10 units ahead with the horizon banked like the tunnel; fovy and projection kept.
Camera3D PlaceRunCamera(Camera3D camera, float z, Vector2 offset);
// Only a strictly greater score is written to campaign_save.cfg.
bool BeatsBestScore(int sectors, int bestSectors);
// The detection screen congratulates a tie with the best too, but never a zero.
bool ShowsNewBest(int sectors, int bestSectors);

// ---------------------------------------------------------------------------

// Closes the window when destroyed. The Game declares it first so that it goes
// last: every subsystem releases its GPU and audio resources while the OpenGL
// context still exists (GLFW unloads the GL library when the window closes).
struct WindowCloser {
    WindowCloser() = default;
    ~WindowCloser();
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;
};

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Run();

private:
    friend struct GameProbe;  // the shell's tests drive the state machine directly

    void Init();
    void Update();
    void Draw();
    void RecreateRenderTextures(int width, int height);
    void LoadBestScore();
    void SaveBestScore();
    void Shutdown();

    static ShellInput ReadShellInput();
    void UpdateState(const ShellInput& input, int w, int h);
    void UpdateMenu(const ShellInput& input, int w, int h);
    void ActivateMenuEntry(int entry);
    void UpdateSettings(const ShellInput& input, int w, int h);
    void ApplyFullscreen();
    static PadState ReadPad();
    void UpdatePlaying(const ShellInput& input);
    void PauseRun();
    void ResumeRun();
    void EndPause();
    void UpdateGameOver(const ShellInput& input);
    void ResetGame();
    void UpdateGameplay(float speed);
    float FrameTime() const;
    float ClockTime() const;
    float SceneTime() const;

    void Draw3DScene();
    void ComposeFrame(int w, int h);
    void RunBrightPass(int w, int h);
    void DrawSceneWithBloom(int w, int h);
    void DrawMenu(float scale, int w, int h);
    void DrawSettings(float scale, int w, int h);
    void DrawHUD(float scale, int w, int h);
    void DrawGameOver(float scale, int w, int h);
    void DrawPause(float scale, int w, int h);

    WindowCloser windowCloser;
    GameState state = GameState::MENU;
    Settings settings;
    Player player;
    Tunnel tunnel;
    GateManager gateManager;
    AudioManager audio;
    Camera3D camera = {};
    int sectors = 0;
    int bestSectors = 0;
    int menuIndex = 0;
    int setupIndex = 0;
    float speed = 0.2f;  // world units per frame
    RenderTexture2D sceneTarget = {};
    RenderTexture2D bloomTarget = {};
    int targetWidth = 0;  // 0 while no targets exist
    int targetHeight = 0;
    Shader bloomShader = {};
    int resolutionLoc = -1;
    // The scene copy and the additive bloom composite in one pass over the window:
    // the scene blended onto black plus the bloom, which is what the two passes
    // leave, at the cost of one. Without it (or with fuseComposite off, as the tests
    // do to compare) the two passes run as they stand.
    Shader compositeShader = {};
    int compositeBloomLoc = -1;
    bool fuseComposite = true;
    bool quitRequested = false;
    // A run normally moves by raylib's frame time and spins its gates by the program
    // clock. A replay sets fixedFrameTime above 0: every Update then lasts exactly
    // that long and fixedClock advances by it, so the same input plays out the same.
    float fixedFrameTime = 0.0f;
    float fixedClock = 0.0f;

    // The gamepad: presses for the screens, steering for the flight step.
    PadPressReader padPresses;
    Vector2 padSteering = {0.0f, 0.0f};
    bool padWasConnected = false;
    // The pause of a run. Its clocks stop the gates' clock and the scene's shimmer
    // while paused, so both carry on where they stood.
    FocusWatch focusWatch;
    bool paused = false;
    PausableClock runClock;    // over ClockTime's source
    PausableClock sceneClock;  // over the program clock
    int mouseDeltasToDiscard = 0;  // the capture on resuming makes raylib report a jump
};
