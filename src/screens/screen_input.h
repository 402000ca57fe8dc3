#pragma once
// The screens' input: one frame of keys, mouse and pad presses as the app read them,
// and the pad's buttons turned into the keys they stand for on each screen. Pure: the
// app reads the devices.

#include "platform/platform.h"
#include "raylib.h"

// ---------------------------------------------------------------------------
// Input of the screens, read once per frame; every key is edge-triggered.

struct ShellInput {
    bool up = false;         // Up or W
    bool down = false;       // Down or S
    bool left = false;       // Left or A
    bool right = false;      // Right or D
    bool activate = false;   // Enter or Space
    bool back = false;       // Escape
    bool retry = false;      // R
    bool click = false;      // left mouse button
    bool mouseDown = false;  // the left button is held
    Vector2 mouse = {-1.0f, -1.0f};
    bool pause = false;        // P, in a run: pauses or resumes
    bool readout = false;      // F3, anywhere: the frame-rate readout on or off
    bool screenshot = false;   // F12, anywhere: the window's picture saved
    bool interrupted = false;  // the window lost the player, or the pad was unplugged
    bool anyKey = false;       // any key at all, for the goodbye screen
    bool copy = false;         // C, on a daily run's detection screen: its line to the clipboard
    // Text typed this frame, for a field being edited: the characters and Backspace.
    static constexpr int maxTyped = 8;
    int typed[maxTyped] = {};
    int typedCount = 0;
    bool erase = false;
    bool confirm = false;  // Enter alone (Space types a space in a field)
    // The last input was a finger's: the screens name touch in their hints, and the
    // run shows its pause button.
    bool touch = false;
};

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

constexpr float padRepeatDelay = 0.4f;       // seconds a direction is held before it repeats
constexpr float padRepeatInterval = 0.12f;   // seconds between repeats after that
constexpr float stickPressThreshold = 0.5f;  // of the dead-zoned stick, to count as a press

// Turns held pad states into presses, frame by frame. Pure: it is given the frame time.
class PadPressReader {
public:
    PadPresses Step(const PadState& pad, float frameTime);

private:
    enum Direction {
        UP,
        DOWN,
        LEFT,
        RIGHT,
        DIRECTION_COUNT
    };
    bool held[DIRECTION_COUNT] = {};
    float heldFor[DIRECTION_COUNT] = {};     // seconds since the first press
    float nextRepeat[DIRECTION_COUNT] = {};  // heldFor at which the next repeat fires
    bool south = false;
    bool east = false;
    bool start = false;
};

// The screen a pad press lands on; each gives the buttons their own meaning.
enum class PadScreen {
    MENU,
    SETUP,
    BOARD,
    RUN,
    DETECTION
};

// Adds the pad's presses to the keyboard's, as the key each one stands for there:
// on the menu, A and Start choose; on the setup screen, A toggles or chooses and B
// or Start save and go back; on the board, A watches and B or Start go back; in a run, B leaves for the menu and Start pauses; on
// the detection screen, A and Start retry and B goes to the menu.
void AddPadPresses(ShellInput& input, const PadPresses& pad, PadScreen screen);

// ---------------------------------------------------------------------------
// Clicks that fall through. A screen acts on a click only once it has been shown for
// clickGuardSeconds, and never on a press that began before it appeared: the second
// click of a double-click on "[ SAVE & EXIT ]" does not land on the boot menu.

constexpr float clickGuardSeconds = 0.25f;

class ClickGuard {
public:
    // One frame of frameTime seconds on the screen named `screen` (any number that
    // differs between screens); whether this frame's click counts.
    bool Step(int screen, float frameTime, bool buttonDown);

private:
    int shown = -1;
    float shownFor = 0.0f;
    bool heldOver = false;  // the button was down when the screen appeared, and still is
};

// ---------------------------------------------------------------------------
// Touch. One finger at a time is followed (the first down while none is); a tap is
// that finger down and up again soon, without moving much, and stands for a click where
// it landed; its motion otherwise is a drag, which steers a run and scrolls the board.

constexpr float tapSlopPoints = 12.0f;     // of the page's points: farther is a drag
constexpr float tapLongestSeconds = 0.5f;  // held longer, it is no tap
constexpr int maxTouchEvents = 64;         // a frame's, read at once

struct TouchFrame {
    bool seen = false;  // any touch event this frame
    bool down = false;  // the followed finger is on the screen
    bool tap = false;
    Vector2 at = {-1.0f, -1.0f};  // where the followed finger is, or was last; a tap: where it landed
    Vector2 drag = {0.0f, 0.0f};  // its motion this frame, drawing pixels, not counting a tap's
    int fingers = 0;              // on the screen after this frame's events
};

class TouchReader {
public:
    // This frame's events; slop is tapSlopPoints in drawing pixels.
    TouchFrame Step(const TouchEvent* events, int count, float frameTime, float slop);

private:
    bool following = false;
    int finger = 0;
    Vector2 start = {0.0f, 0.0f};
    Vector2 last = {-1.0f, -1.0f};
    float heldFor = 0.0f;
    bool dragged = false;
    int fingers = 0;
};
