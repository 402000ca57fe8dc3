#pragma once
// The screens' layouts and their input steps: pure functions of the window size,
// the settings and one frame's input, testable without a window.

#include "raylib.h"

#include "sim/settings.h"

#include <string>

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

constexpr int menuEntryCount = 5;  // ENCRYPT, SETTINGS, EXIT, then the daily run and its board below them

// The setup screen's rows, on two pages. The main page keeps the first three rows
// where they always were and ends with "[ SAVE & EXIT ]"; the extended page holds
// the rest and ends with it too.
enum class SetupRow {
    FULLSCREEN,
    INVERT_MOUSE_Y,
    MOUSE_SENSITIVITY,
    EXTENDED_SETUP,  // opens the extended page
    SAVE_AND_EXIT,
    MUSIC_VOLUME,
    EFFECTS_VOLUME,
    REDUCED_FLASHING,
    RENDER_SCALE,
    GHOST_SHIP,
    MAIN_SETUP,      // back to the main page
    ONLINE_BOARD,
    PLAYER_NAME,     // edited in place
};
constexpr int setupPageCount = 2;
constexpr int maxSetupRows = 9;
int SetupRowCount(int page);
SetupRow SetupRowAt(int page, int index);
// The row's label as drawn; "[ SAVE & EXIT ]" is drawn centred, the others left.
const char* SetupRowLabel(SetupRow row);
// Rows whose value steps with Left/Right and the "<" and ">" arrows.
bool SetupRowHasArrows(SetupRow row);
// The value column's text of a row, written into buffer ("[ ON  ]", "1.00x", "50%").
// Empty for "[ SAVE & EXIT ]".
const char* SetupValueText(SetupRow row, const Settings& settings, char* buffer, int size);
// Whether the value is drawn in the colour of a setting that is on.
bool SetupValueIsOn(SetupRow row, const Settings& settings);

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
    int rowCount = 0;
    int rowY[maxSetupRows] = {};
    int rowPitch = 0;
    int rowSize = 0;  // font size of the rows
    PixelBox rowBox[maxSetupRows];  // highlight and mouse hit box of each row
    int footerY = 0;
};
// The layout of a page; the panel grows with its rows, which keep one pitch.
SetupLayout ComputeSetupLayout(float scale, int w, int h, int page = 0);

// The value of a stepped row (the sensitivity, a volume) and the click spans of its
// arrows, along the row.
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
    bool pause = false;        // P, in a run: pauses or resumes
    bool readout = false;      // F3, anywhere: the frame-rate readout on or off
    bool interrupted = false;  // the window lost the player, or the pad was unplugged
    bool anyKey = false;       // any key at all, for the goodbye screen
    bool copy = false;         // C, on a daily run's detection screen: its line to the clipboard
    // Text typed this frame, for a field being edited: the characters and Backspace.
    static constexpr int maxTyped = 8;
    int typed[maxTyped] = {};
    int typedCount = 0;
    bool erase = false;
    bool confirm = false;  // Enter alone (Space types a space in a field)
};

// PLAYER NAME edited in place like a firmware field: letters (raised), digits, space,
// '-' and '_', up to the name's length; Enter keeps a valid name, Escape the old one.
struct NameEditStep {
    int typeSounds = 0;
    bool done = false;       // Enter with a valid name: text is the new name
    bool cancelled = false;  // Escape: the old name stays
};
NameEditStep StepNameEdit(std::string& text, const ShellInput& input);

// What a frame of the boot menu asks for.
struct MenuStep {
    int selectSounds = 0;
    int confirmSounds = 0;
    int activated = -1;  // entry to activate, -1 for none
};
MenuStep StepMenu(int& menuIndex, const ShellInput& input, float scale, int w, int h,
                  TextWidthFn measure);

// What a frame of the setup screen asks for. Settings are changed in place;
// the window follows the fullscreen flag when fullscreenChanged, the sound its
// volumes when volumeChanged (before the frame's sounds play, so that a step is
// heard at its new level).
struct SetupStep {
    int selectSounds = 0;
    int confirmSounds = 0;
    bool fullscreenChanged = false;
    bool volumeChanged = false;
    bool leave = false;  // save settings.cfg and go back to the menu
    bool editName = false;  // PLAYER NAME chosen: its field takes the keys now
};
SetupStep StepSetup(int& setupPage, int& setupIndex, Settings& settings, const ShellInput& input,
                    float scale, int w, int h, TextWidthFn measure);

// ---------------------------------------------------------------------------
// Gamepad. The first available pad (0 to 3) is read once per frame into a PadState;
// everything after that is pure.

constexpr int padCount = 4;
constexpr float stickDeadZone = 0.25f;  // radial, as a fraction of full deflection

// One frame of the pad as raylib reports it: its axes keep raylib's orientation
// (x to the right, y downward), buttons are held states.
struct PadState {
    bool connected = false;
    Vector2 stick = {0.0f, 0.0f};  // left stick
    bool dpadUp = false;
    bool dpadDown = false;
    bool dpadLeft = false;
    bool dpadRight = false;
    bool south = false;  // A
    bool east = false;   // B
    bool start = false;
};

// The stick after the radial dead zone: 0 at the zone's edge, 1 at full deflection
// (and beyond, for pads whose square gates reach past the unit circle), the
// direction kept. Same orientation as the raw stick.
Vector2 ApplyStickDeadZone(Vector2 raw);

// What the pad adds to the flight input, x to the right and y upward like the
// keys: the stick after its dead zone plus the d-pad. Not limited here: the flight
// step limits the sum of pad and keys to length 1.
Vector2 PadSteering(const PadState& pad);

// A frame's presses of the pad, for the screens: each direction is edge-triggered
// and repeats while held, from the d-pad or from the stick pushed past halfway.
struct PadPresses {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool south = false;
    bool east = false;
    bool start = false;
};

constexpr float padRepeatDelay = 0.4f;     // seconds a direction is held before it repeats
constexpr float padRepeatInterval = 0.12f;  // seconds between repeats after that
constexpr float stickPressThreshold = 0.5f;  // of the dead-zoned stick, to count as a press

// Turns held pad states into presses, frame by frame. Pure: it is given the frame time.
class PadPressReader {
public:
    PadPresses Step(const PadState& pad, float frameTime);

private:
    enum Direction { UP, DOWN, LEFT, RIGHT, DIRECTION_COUNT };
    bool held[DIRECTION_COUNT] = {};
    float heldFor[DIRECTION_COUNT] = {};   // seconds since the first press
    float nextRepeat[DIRECTION_COUNT] = {};  // heldFor at which the next repeat fires
    bool south = false;
    bool east = false;
    bool start = false;
};

// The screen a pad press lands on; each gives the buttons their own meaning.
enum class PadScreen { MENU, SETUP, RUN, DETECTION };

// Adds the pad's presses to the keyboard's, as the key each one stands for there:
// on the menu, A and Start choose; on the setup screen, A toggles or chooses and B
// or Start save and go back; in a run, B leaves for the menu and Start pauses; on
// the detection screen, A and Start retry and B goes to the menu.
void AddPadPresses(ShellInput& input, const PadPresses& pad, PadScreen screen);

// ---------------------------------------------------------------------------
// Pause of a run.

// Notices the window losing the player: a focus-out after it had the focus, or a
// minimise. A window that never had the focus has not lost it.
class FocusWatch {
public:
    // True in the frame in which the loss is first seen.
    bool Step(bool focused, bool minimised);

private:
    bool wasFocused = false;
    bool wasMinimised = false;
};

enum class PauseAction { NONE, PAUSE, RESUME };
// What a frame's input does to a run that is or is not paused. Escape is handled
// before this, paused or not.
PauseAction StepPause(bool paused, const ShellInput& input);

// A clock that stands still while paused: it reads the source clock minus the time
// spent paused, so whatever it drives carries on where it stopped.
class PausableClock {
public:
    void Pause(double now);
    void Resume(double now);
    double Read(double now) const;
    bool IsPaused() const { return paused; }

private:
    bool paused = false;
    double pausedAt = 0.0;
    double pausedTotal = 0.0;
};

// The pause overlay, centred, scaling with the window height like the other screens.
struct PauseLayout {
    int titleY = 0;
    int titleSize = 0;
    int hintY = 0;
    int hintSize = 0;
};
PauseLayout ComputePauseLayout(float scale, int h);

// The goodbye screen where the game cannot close itself (a browser tab): a title, the
// way out and the way back, centred.
struct GoodbyeLayout {
    int titleY = 0;
    int titleSize = 0;
    int lineY = 0;
    int lineSize = 0;
    int hintY = 0;
    int hintSize = 0;
};
GoodbyeLayout ComputeGoodbyeLayout(float scale, int h);
