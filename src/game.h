#pragma once
// The game object: owns every subsystem, opens the window and runs the frame loop;
// around it, the screens, the rules of a run and the frame composition with bloom.

#include "raylib.h"

#include <cstdint>
#include <string>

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
#include "resolution.h"
#include "settings.h"
#include "tunnel.h"

// ---------------------------------------------------------------------------
// Screen layout. Everything scales with the window height (scale = h / 450) and a
// pixel size k is drawn as int(k * scale). Text widths come from raylib's default
// font, which needs a window, so the layout takes them as values or as a measurer.

// Width in pixels of a text at a font size; MeasureText in the game.
using TextWidthFn = int (*)(const char* text, int fontSize);

// int(k * scale), truncated toward zero.
int ScaledPixels(float k, float scale);

// A box in window pixels. It holds its left and top edges, not its right and bottom.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
bool BoxHolds(PixelBox box, Vector2 point);

constexpr int menuEntryCount = 3;
constexpr int setupRowCount = 4;

struct MenuLayout {
    int barHeight = 0;      // status bar
    float diskRadius = 0.0f;
    float diskX = 0.0f;     // disk centre, unrounded
    float diskY = 0.0f;
    int margin = 0;         // side margin of the disk and the input-map box
    int mapTop = 0;         // input-map box
    int mapWidth = 0;
    int mapHeight = 0;
    int titleSize = 0;
    int titleY = 0;
    int bootY = 0;          // "> BOOT TARGET" heading
    int entrySize = 0;      // font size of the boot targets
    int entryTop[menuEntryCount] = {};  // top of each entry's row
    int cornerTop = 0;      // y of the upper corner brackets
    int cornerArm = 0;
    int footerY = 0;
};
MenuLayout ComputeMenuLayout(float scale, int w, int h);
// The boot target's label as shown, "[ ENCRYPT ]" and so on.
const char* MenuEntryLabel(int entry);
// Entry i's highlight, which is also its mouse hit box, for a label labelWidth wide.
PixelBox MenuEntryBox(float scale, int w, int h, int entry, int labelWidth);

struct SetupLayout {
    int titleY = 0;
    int titleSize = 0;
    int ruleY = 0;
    int panelX = 0;
    int panelY = 0;
    int panelWidth = 0;
    int panelHeight = 0;
    int headerY = 0;
    int rowY[setupRowCount] = {};
    int rowPitch = 0;
    int rowSize = 0;  // font size of the rows
    PixelBox rowBox[setupRowCount];  // highlight and mouse hit box of each row
    int footerY = 0;
};
SetupLayout ComputeSetupLayout(float scale, int w, int h);

// The sensitivity value and the click spans of its arrows, along the row.
struct SensitivityArrows {
    int valueX = 0;
    int lowerX = 0;   // "<" is drawn here, and its click span starts here
    int raiseX = 0;   // ">"
    int spanWidth = 0;
};
SensitivityArrows ComputeSensitivityArrows(const SetupLayout& layout, float scale,
                                           int valueWidth, int arrowWidth);

struct HudLayout {
    int scoreY = 0;
    int scoreSize = 0;
    int bestY = 0;
    int bestSize = 0;
    int hintY = 0;
    int hintSize = 0;
};
HudLayout ComputeHudLayout(float scale, int h);

struct GameOverLayout {
    int titleY = 0;
    int titleSize = 0;
    int resultY = 0;   // first result line
    int bestY = 0;     // second result line, when there is one
    int resultSize = 0;
    int retryY = 0;
    int retrySize = 0;
    int menuY = 0;
    int menuSize = 0;
};
GameOverLayout ComputeGameOverLayout(float scale, int h);

// "MEM OK | CTRL /dev/host0 | UPTIME hh:mm:ss" for seconds since start; hours wrap at 100.
void FormatStatusText(char* buffer, int size, float seconds);
// Blink alphas of "[READY]", the ">>" marker and the sensitivity arrows.
int ReadyAlpha(float t);
int EntryMarkerAlpha(float t);
int ArrowAlpha(float t);

// ---------------------------------------------------------------------------
// Input of the screens, read once per frame; every key is edge-triggered.

struct ShellInput {
    bool up = false;        // Up or W
    bool down = false;      // Down or S
    bool left = false;      // Left or A
    bool right = false;     // Right or D
    bool activate = false;  // Enter or Space
    bool back = false;      // Escape
    bool retry = false;     // R
    bool click = false;     // left mouse button
    Vector2 mouse = {-1.0f, -1.0f};
};

// What a frame of the boot menu asks for.
struct MenuStep {
    int selectSounds = 0;
    int confirmSounds = 0;
    int activated = -1;  // entry to activate, -1 for none
};
MenuStep StepMenu(int& menuIndex, const ShellInput& input, float scale, int w, int h,
                  TextWidthFn measure);

// What a frame of the setup screen asks for. Settings are changed in place;
// the window follows the fullscreen flag when fullscreenChanged.
struct SetupStep {
    int selectSounds = 0;
    int confirmSounds = 0;
    bool fullscreenChanged = false;
    bool leave = false;  // save settings.cfg and go back to the menu
};
SetupStep StepSetup(int& setupIndex, Settings& settings, const ShellInput& input, float scale,
                    int w, int h, TextWidthFn measure);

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

// What a display offered when the game's window could not open: whether the X
// server could be reached at all, and the OpenGL version and renderer of a plain
// context on it (empty when none could be made).
struct DisplayProbe {
    bool reached = false;
    std::string glVersion;  // as glGetString reports it, "3.0 Mesa 22.3.6"
    std::string renderer;   // "llvmpipe (LLVM 15.0.6, 256 bits)"
};
// The one line the player is told why the game cannot start; display is the
// DISPLAY variable, null when unset.
std::string WindowFailureMessage(const char* display, const DisplayProbe& probe);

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

private:
    friend struct GameProbe;  // the shell's tests drive the state machine directly

    bool Init();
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
    void UpdatePlaying(const ShellInput& input);
    void UpdateGameOver(const ShellInput& input);
    void ResetGame();
    void UpdateGameplay(float speed);
    float FrameTime() const;
    float ClockTime() const;

    // The scene and bloom targets a frame draws into: the window-sized pair, or during a
    // run that the frame times have scaled, the smaller pair.
    struct SceneTargets {
        RenderTexture2D scene;
        RenderTexture2D bloom;
        int width;
        int height;
    };
    bool DrawsScaledScene() const;
    SceneTargets ActiveTargets() const;
    void RecreateScaledTargets(int width, int height);
    void MeasureFrame(int w, int h);

    void Draw3DScene();
    void ComposeFrame(int w, int h);
    void RunBrightPass(const SceneTargets& targets);
    void DrawSceneWithBloom(const SceneTargets& targets, int w, int h);
    void DrawMenu(float scale, int w, int h);
    void DrawSettings(float scale, int w, int h);
    void DrawHUD(float scale, int w, int h);
    void DrawGameOver(float scale, int w, int h);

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
    // Dynamic resolution: the scene and its bloom during a run, drawn smaller when the
    // frames do not keep up with 60 per second at the window's size, and scaled up when
    // composed. Menus, setup, HUD and texts always use the window-sized targets or the
    // window itself.
    ResolutionScaler scaler;
    bool fullResolution = false;   // never scale
    RenderTexture2D scaledScene = {};
    RenderTexture2D scaledBloom = {};
    int scaledWidth = 0;           // 0 while no scaled targets exist
    int scaledHeight = 0;
    int scalerWidth = 0;           // the window size the scaler's choice was made for
    int scalerHeight = 0;
    double drawStart = 0.0;        // GetTime() when this frame's Draw began
    bool quitRequested = false;
    // A run normally moves by raylib's frame time and spins its gates by the program
    // clock. A replay sets fixedFrameTime above 0: every Update then lasts exactly
    // that long and fixedClock advances by it, so the same input plays out the same.
    float fixedFrameTime = 0.0f;
    float fixedClock = 0.0f;
};
