#pragma once
// The game object: the window, the switch between the screens, the audio cues, the
// pause and the clocks. The runs are the Session's, the drawing of the world and the
// frame the render layer's, each screen's layout, input and drawing its own file's.

#include "app/audio.h"
#include "app/board_link.h"
#include "app/input.h"
#include "app/session.h"
#include "platform/platform.h"
#include "raylib.h"
#include "render/frame_pipeline.h"
#include "render/screenshot.h"
#include "render/world.h"
#include "screens/detection.h"
#include "screens/hint_readout.h"
#include "screens/pause_screen.h"
#include "screens/run_overlay.h"
#include "screens/screen_input.h"
#include "screens/board_screen.h"
#include "sim/replay.h"
#include "sim/run.h"
#include "sim/settings.h"

#include <cstdint>
#include <functional>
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

using StartupLap = std::function<void(const char* step)>;

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Returns false when the game could not start: no window or no OpenGL 3.3. Once
    // started it prints one line, "dazo 1.2.3: ready, 800 x 450, sound on", and runs.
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

    // The loop's parts one at a time, and where the game stands, for the whole-game
    // tests and the benchmarks, which drive the game as Run would. Init names each of
    // its steps to `lap` as it finishes it (the start-up benchmark times them).
    bool Init(const StartupLap& lap = {});
    void Update();
    void Draw();
    // Paces the frame to its 60 Hz slot by sleeping (nothing under a fixed frame time).
    void PaceFrame() const;
    // Whether the picture last presented is still this frame's, so nothing is drawn.
    bool PresentedFrameStands() const;
    // The boot menu and the setup's first page, kept and drawn again only by their moving parts.
    bool DrawsByParts() const;
    // The menus' animation clock in whole moves of their moving parts.
    int64_t MovingPartsTick() const;
    std::vector<PixelBox> MovingParts(int w, int h) const;
    // Frames paced to 60 a second (on by default); the benchmark's unpaced frames turn it off.
    void SetFramePacing(bool on) { paceFrames = on; }
    // The waiting screens drawn by parts present only their moving parts' boxes where
    // the window can (CanPresentBoxes, platform/platform.h); off, every frame is
    // swapped whole, as the benchmark compares. On by default.
    void SetBoxPresents(bool on) { boxPresents = on; }
    // The boxes the last frame was presented by, empty when it was swapped or not presented.
    const std::vector<PixelBox>& PresentedBoxes() const { return presentedBoxes; }
    // The whole frame on the back buffer, not yet presented: read it, then EndDrawing.
    void DrawFrame();
    // One frame of the screens and the run from this input, for a window of w x h.
    void UpdateState(const ShellInput& input, int w, int h);
    // Every Update then lasts frameTime, whatever the machine does (0: the real one).
    void FixFrameTime(float frameTime) { fixedFrameTime = frameTime; }
    // The menus' animation clock under a fixed frame time starts again from 0.
    void RestartScreenClock() { fixedClock = 0.0f; }
    // As if the boot menu's entry were chosen.
    void ActivateMenuEntry(int entry);
    void StartRunOfKind(Session::RunKind kind);
    // R on the detection screen: a run of the same kind again.
    void ResetGame();
    void PauseRun();
    GameState& Screen() { return state; }
    int& MenuIndex() { return menuIndex; }
    int& SetupIndex() { return setupIndex; }
    int& BestSectors() { return bestSectors; }
    Settings& GameSettings() { return settings; }
    Session& GameSession() { return session; }
    World& GameWorld() { return world; }
    // The pipeline, set for the frame the game stands at.
    FramePipeline& Frames();
    const AudioManager& Audio() const { return audio; }
    bool Paused() const { return paused; }
    bool QuitRequested() const { return quitRequested; }
    // Whether the next frame keeps the last one and draws only its moving parts again.
    bool KeepsFrame(int w, int h) const;
    // The clock the gates spin and are judged by, and the scene's shimmer's.
    float ClockTime() const;
    float SceneTime() const;
    // Stops the scene's clock at `time` while the run goes on; 0 gives it back.
    void FreezeSceneAt(float time);
    void ThawScene() { sceneClock = PausableClock(); }
    // F3's readout on or off, as the key toggles it.
    void SetReadout(bool on) { showReadout = on; }
    HudView Hud() const;
    DetectionView Detection() const;

private:
    void LoadBestScore();
    void SaveBestScore();

    void UpdateMenu(const ShellInput& input, int w, int h);
    void UpdateSettings(const ShellInput& input, int w, int h);
    void ApplyFullscreen();
    void FollowFullscreenLeft();
    void BeginRun();
    void UpdatePlaying(const ShellInput& input);
    void UpdateGameplay();
    void FinishRun();
    void ResumeRun();
    void ReleasePointer();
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
    float FrameTime() const;
    float ScreenTime() const;

    bool KeepsFullResolution() const;
    FrameKind CurrentFrameKind() const;
    void Draw3DScene(const Bracketing& hues);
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
        int nameLength = -1;  // the name row's text
        bool operator==(const ScreenLook& o) const
        {
            return state == o.state && paused == o.paused && width == o.width && height == o.height &&
                   menuIndex == o.menuIndex && setupIndex == o.setupIndex && fullscreen == o.fullscreen &&
                   invertMouseY == o.invertMouseY && mouseSensitivity == o.mouseSensitivity && ghost == o.ghost &&
                   setupPage == o.setupPage && showingGoodbye == o.showingGoodbye && bestSectors == o.bestSectors &&
                   uptimeSeconds == o.uptimeSeconds && dailyBest == o.dailyBest && board == o.board &&
                   nameLength == o.nameLength;
        }
    };
    ScreenLook CurrentLook(int w, int h) const;
    std::vector<PixelBox> RedrawMovingParts(float scale, int w, int h);
    void DrawMenuScreen(float scale, int w, int h);
    ReadoutValues Readout() const;

    WindowCloser windowCloser;
    GameState state = GameState::MENU;
    Settings settings;
    World world;
    AudioManager audio;
    Session session;
    int bestSectors = 0;
    int menuIndex = 0;
    int setupPage = 0;  // 0 the main page, 1 the extended one
    int setupIndex = 0;
    FramePipeline pipeline;
    bool fullResolution = false;  // never scale
    double drawStart = 0.0;       // GetTime() when this frame's Draw began
    ScreenLook keptLook;
    bool quitRequested = false;
    bool showingGoodbye = false;  // EXIT where the program cannot close itself
    std::string settingsPath;     // where the platform keeps the saves (SaveFilePath)
    std::string bestScorePath;
    // The menus' animations and a run's frames under the tests' fixed clock: fixedFrameTime
    // above 0 makes every Update last exactly that long, and fixedClock, the menus'
    // animation clock under them, adds it up.
    float fixedFrameTime = 0.0f;
    float fixedClock = 0.0f;
    double updatedAt = 0.0;     // GetTime() when the last Update began, 0 before the first
    float frameSeconds = 0.0f;  // from the Update before to this one
    // Frames wait for their 60 Hz slot; the benchmark's unpaced frames turn it off.
    bool paceFrames = true;
    // The menus' moving parts as the kept frame shows them (MovingPartsTick), -1 for none.
    int64_t keptPartsTick = -1;
    // The last present, and the menus' moving parts as it showed them.
    double presentedAt = 0.0;
    int64_t presentedPartsTick = -1;
    // Presenting by boxes (SetBoxPresents): the frame being drawn names the boxes to
    // present, empty for a swap; after a present by boxes the back buffer still holds
    // the kept frame, after a swap it holds nothing to count on.
    bool boxPresents = true;
    std::vector<PixelBox> boxesToPresent;
    bool backBufferKept = false;
    std::vector<PixelBox> presentedBoxes;
    int swappedWidth = 0;  // the window's size at the last swap
    int swappedHeight = 0;
    // F12: asked in Update, taken from the next finished frame, which is then presented.
    bool screenshotAsked = false;
    Screenshots screenshots;
    bool startDaily = false;  // --daily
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
    bool watching = false;      // a run of the board's plays back; it ends on the board screen
    std::string watchedPlayer;  // whose run is watched, for the HUD
    GameState watchReturn = GameState::BOARD;
    bool watchPending = false;  // a download for watching is under way
    std::string watchLine;      // why a run could not be watched, on the board screen
    bool editingName = false;
    std::string nameDraft;
    bool shareCopied = false;
    bool outcomeRecorded = true;  // the last run's answer is in the day's record

    // The gamepad: presses for the screens, steering for the flight step.
    PadPressReader padPresses;
    FrameInput frameInput;  // read once at the top of the frame
    // A click lands only on the screen it was meant for.
    ClickGuard clickGuard;
    Vector2 padSteering = {0.0f, 0.0f};
    bool padWasConnected = false;
    // The pause of a run. Its clocks stop the gates' clock and the scene's shimmer
    // while paused, so both carry on where they stood.
    FocusWatch focusWatch;
    bool paused = false;
    PausableClock sceneClock;           // over the program clock
    int mouseDeltasToDiscard = 0;       // the capture on resuming makes raylib report a jump
    Vector2 runPointer = {0.0f, 0.0f};  // where the pointer was when the run began

    // Comfort: how to steer for a new player, and F3's frame-rate readout (not saved).
    FirstRunHint firstRunHint;
    bool showReadout = false;
};
