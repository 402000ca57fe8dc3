#pragma once
// The game object: owns every subsystem, opens the window and runs the frame loop;
// around it, the screens, the rules of a run and the frame composition with bloom.

#include "app/audio.h"
#include "app/board_link.h"
#include "app/session.h"
#include "platform/platform.h"
#include "raylib.h"
#include "render/gate_renderer.h"
#include "render/kept_frame.h"
#include "render/resolution.h"
#include "render/ship.h"
#include "render/tunnel.h"
#include "screens/comfort.h"
#include "screens/board_screen.h"
#include "screens/shell.h"
#include "sim/replay.h"
#include "sim/run.h"
#include "sim/settings.h"

#include <cstdint>
#include <memory>
#include <string>

// Which screen the game shows; only the app switches it.
enum class GameState : int32_t {
    MENU = 0,
    SETTINGS = 1,
    PLAYING = 2,
    GAME_OVER = 3,
    BOARD = 4,  // the daily board's top ten
};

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

    // Returns false when the game could not start: no window or no OpenGL 3.3.
    bool Run();
    // Draws the 3D scene at the window's own size whatever the frame time (the
    // command line's --full-resolution); call before Run.
    void SetFullResolution(bool on) { fullResolution = on; }
    // Every run of the session lays out this seed's gates (--seed); call before Run.
    void SetSessionSeed(uint32_t seed);
    // Starts in the daily run instead of the menu (--daily); call before Run.
    void StartWithDailyRun() { startDaily = true; }
    // Plays the recorded run back instead of the menu, then ends (--replay).
    void SetPlayback(Replay replay);
    // After Run: a replay that did not play out as recorded.
    bool PlaybackFailed() const { return session.PlaybackFailed(); }
    // The daily board's address for this session (--board); call before Run.
    void SetBoardUrl(const char* url) { boardUrlOverride = url; }

private:
    friend struct GameProbe;  // the shell's tests drive the state machine directly

    bool Init();
    void Update();
    void Draw();
    void DrawFrame();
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
    void FollowFullscreenLeft();
    static PadState ReadPad();
    void StartRunOfKind(Session::RunKind kind);
    void BeginRun();
    void UpdatePlaying(const ShellInput& input);
    void UpdateGameplay();
    void FinishRun();
    void PauseRun();
    void ResumeRun();
    void EndPause();
    void UpdateGameOver(const ShellInput& input);

    // The daily board (game_board.cpp).
    void InitBoard();
    void ConfigureBoard();
    BoardId RunBoard() const;
    bool RunCountsOnBoard() const;
    void StartRunOnBoard();
    void FinishRunOnBoard(const std::string& replayText);
    void StepLeader();
    void StepRunOutcome();
    void SaveDailyRecord();
    void OpenBoardScreen();
    void UpdateBoardScreen(const ShellInput& input, float scale, int w, int h);
    BoardView MakeBoardView() const;
    void StepWatch();
    void StartWatching(VerifiedRun run);
    void EndWatching();
    void UpdateNameEdit(const ShellInput& input);
    void DrawBoardOutcome(float scale, int w, int h);
    void DrawGhostLabel(float scale, int w, int h);
    std::string DailyShareLine() const;
    void ResetGame();
    float FrameTime() const;
    float ClockTime() const;
    float SceneTime() const;
    float ScreenTime() const;

    // The scene and bloom targets a frame draws into: the window-sized pair, or during a
    // run that the frame times have scaled, the smaller scene with the same bloom.
    struct SceneTargets {
        RenderTexture2D scene;
        RenderTexture2D bloom;
        int width;
        int height;
        int bloomWidth;   // a quarter of the window's size, whatever the scene's
        int bloomHeight;
    };
    bool KeepsFullResolution() const;
    bool DrawsScaledScene() const;
    SceneTargets ActiveTargets() const;
    void RecreateScaledTargets(int width, int height);
    void MeasureFrame(int w, int h);

    void Draw3DScene(float behindHue, float aheadHue, float behindZ, float aheadZ);
    void ComposeFrame(int w, int h, KeptFrame* keep = nullptr);
    void RunBrightPass(const SceneTargets& targets, const std::vector<PixelBox>* only = nullptr);
    void ComposeOnto(const SceneTargets& targets, int w, int h);
    // What a kept frame shows, but for the menus' moving parts: while it stays the
    // same, the kept frame stands for the next frame.
    struct ScreenLook {
        GameState state = GameState::MENU;
        bool paused = false;
        int width = 0;
        int height = 0;
        int menuIndex = 0;
        int setupIndex = 0;
        bool fullscreen = false;
        bool invertMouseY = false;
        float mouseSensitivity = 0.0f;
        GhostMode ghost = GhostMode::OFF;
        int setupPage = 0;
        bool showingGoodbye = false;
        int bestSectors = 0;
        int uptimeSeconds = 0;  // the boot menu's status bar counts seconds
        int dailyBest = -1;     // beside "[ DAILY RUN ]"
        bool board = false;
        int nameLength = -1;    // the name row's text
        bool operator==(const ScreenLook& o) const
        {
            return state == o.state && paused == o.paused && width == o.width && height == o.height &&
                   menuIndex == o.menuIndex && setupIndex == o.setupIndex && fullscreen == o.fullscreen &&
                   invertMouseY == o.invertMouseY && mouseSensitivity == o.mouseSensitivity &&
                   ghost == o.ghost && setupPage == o.setupPage && showingGoodbye == o.showingGoodbye &&
                   bestSectors == o.bestSectors && uptimeSeconds == o.uptimeSeconds &&
                   dailyBest == o.dailyBest && board == o.board && nameLength == o.nameLength;
        }
    };
    ScreenLook CurrentLook(int w, int h) const;
    void RedrawMovingParts(float scale, int w, int h);
    void DrawSceneWithBloom(const SceneTargets& targets, int w, int h);
    void DrawMenu(float scale, int w, int h);
    void DrawSettings(float scale, int w, int h);
    void DrawHUD(float scale, int w, int h);
    void DrawRunLabel(float scale, int w, int h);
    void DrawGameOver(float scale, int w, int h);
    void DrawPause(float scale, int w, int h);
    void DrawFirstRunHint(float scale, int w, int h);
    void DrawReadout(float scale, int w, int h);
    void DrawGoodbye(float scale, int w, int h);
    void DrawDailyBest(float scale, int w, int h);

    WindowCloser windowCloser;
    GameState state = GameState::MENU;
    Settings settings;
    Tunnel tunnel;
    GateRenderer gateRenderer;
    ShipRenderer shipRenderer;
    AudioManager audio;
    Session session;
    int bestSectors = 0;
    int menuIndex = 0;
    int setupPage = 0;   // 0 the main page, 1 the extended one
    int setupIndex = 0;
    RenderTexture2D sceneTarget = {};
    RenderTexture2D bloomTarget = {};
    int targetWidth = 0;  // 0 while no targets exist
    int targetHeight = 0;
    Shader bloomShader = {};
    int resolutionLoc = -1;
    // The bright pass's second half (bloom.fs takes the rows, this the columns), and
    // the target between them, the bloom target's size.
    Shader bloomColumnsShader = {};
    int columnsResolutionLoc = -1;
    RenderTexture2D bloomRowsTarget = {};
    // The scene copy and the additive bloom composite in one pass over the window:
    // the scene blended onto black plus the bloom, which is what the two passes
    // leave, at the cost of one. Without it (or with fuseComposite off, as the tests
    // do to compare) the two passes run as they stand.
    Shader compositeShader = {};
    int compositeBloomLoc = -1;
    int compositeBloomLimitLoc = -1;
    bool fuseComposite = true;
    // Dynamic resolution: the scene during a run, drawn smaller when the frames do not
    // keep up with 60 per second at the window's size, and scaled up when composed; its
    // bloom stays a quarter of the window. Menus, setup, HUD and texts always use the
    // window-sized targets or the window itself.
    ResolutionScaler scaler;
    bool fullResolution = false;   // never scale
    RenderTexture2D scaledScene = {};
    RenderTexture2D scaledComposed = {};  // the scaled scene with its glow, stretched over the window
    int scaledWidth = 0;           // 0 while no scaled targets exist
    int scaledHeight = 0;
    int scalerWidth = 0;           // the window size the scaler's choice was made for
    int scalerHeight = 0;
    double drawStart = 0.0;        // GetTime() when this frame's Draw began
    // The finished frame of a paused run, shown again while the pause lasts, or of a
    // menu, whose moving parts are drawn into it again (see RedrawMovingParts).
    KeptFrame keptFrame;
    ScreenLook keptLook;
    bool quitRequested = false;
    bool showingGoodbye = false;  // EXIT where the program cannot close itself
    std::string settingsPath;   // where the platform keeps the saves (SaveFilePath)
    std::string bestScorePath;
    // The menus' animations and a run's frames under the tests' fixed clock: fixedFrameTime
    // above 0 makes every Update last exactly that long, and fixedClock, the menus'
    // animation clock under them, adds it up.
    float fixedFrameTime = 0.0f;
    float fixedClock = 0.0f;
    bool startDaily = false;     // --daily
    double playbackEndedAt = 0.0;
    // The daily board: the link, the day's own record, the board screen, a run being
    // watched and the name being typed.
    BoardLink boardLink;
    std::string boardUrlOverride;  // --board
    std::string dailyRecordPath;
    DailyRecord dailyRecord;
    bool dailyRecordLoaded = false;
    int boardIndex = 0;
    BoardId boardShown;
    bool watching = false;          // a run of the board's plays back; it ends on the board screen
    std::string watchedPlayer;      // whose run is watched, for the HUD
    GameState watchReturn = GameState::BOARD;
    bool watchPending = false;      // a download for watching is under way
    std::string watchLine;          // why a run could not be watched, on the board screen
    bool editingName = false;
    std::string nameDraft;
    bool shareCopied = false;
    bool outcomeRecorded = true;  // the last run's answer is in the day's record

    // The gamepad: presses for the screens, steering for the flight step.
    PadPressReader padPresses;
    Vector2 padSteering = {0.0f, 0.0f};
    bool padWasConnected = false;
    // The pause of a run. Its clocks stop the gates' clock and the scene's shimmer
    // while paused, so both carry on where they stood.
    FocusWatch focusWatch;
    bool paused = false;
    PausableClock sceneClock;  // over the program clock
    int mouseDeltasToDiscard = 0;  // the capture on resuming makes raylib report a jump

    // Comfort: how to steer for a new player, and F3's frame-rate readout (not saved).
    FirstRunHint firstRunHint;
    bool showReadout = false;
};
