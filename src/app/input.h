#pragma once
// Reading the devices: with the platform layer, the only place that asks raylib what
// the keyboard, mouse, gamepad and window are doing. The game reads one FrameInput at
// the top of each frame, and every step of that frame is handed what it needs of it.

#include "raylib.h"
#include "screens/pause_screen.h"
#include "screens/screen_input.h"
#include "sim/player.h"

// One frame of every device, as read before anything of the frame runs.
struct FrameInput {
    ShellInput keys;                    // the screens' presses, the left button, the pointer and the text typed
    PadState pad;                       // the first pad found
    FlightKeys flight;                  // the steering keys held
    Vector2 mouseDelta = {0.0f, 0.0f};  // the pointer's motion since the frame before
    bool cursorHidden = false;          // captured by a run
    bool focused = false;               // the window has the keyboard
    bool minimised = false;
    bool fullscreenLeft = false;  // the player left fullscreen the browser's way
    // The fingers' events since the frame before, and drawing pixels per page point.
    TouchEvent touches[maxTouchEvents] = {};
    int touchCount = 0;
    float pixelRatio = 1.0f;
};

// The steering keys alone, as ReadFrameInput reads them.
FlightKeys ReadFlightKeys();

// Reads this frame's input. Call once a frame, after the platform has polled the events.
FrameInput ReadFrameInput();

// What the game makes of a frame's devices for its screens: the pad's presses as the
// keys they stand for on the screen shown, the pad's steering, the window or the pad
// lost (which pauses a run), the clicks that land, and the pointer a run gives back.
class ScreenInputs {
public:
    // The screens' input of this frame, on a screen whose pad buttons mean `pad`.
    ShellInput Step(const FrameInput& frame, float frameTime, PadScreen pad);
    // What the pad adds to the steering keys this frame.
    Vector2 Steering() const { return padSteering; }
    // The pointer's steering this frame: the mouse's motion, or a finger's drag in the
    // mouse's units (page points), so that both steer alike at one sensitivity.
    Vector2 PointerMotion() const { return pointerMotion; }
    // The last input was a finger's (the hints name touch).
    bool TouchLast() const { return touchLast; }
    // Drops the click of a frame on screen face `face` (any number that differs
    // between screens and their faces) that was not meant for it.
    void GuardClick(ShellInput& input, int face, float frameTime);
    // A run captures the pointer; released, it goes back where it was when the run
    // began (raylib puts it at the window's centre, where it could rest on a row and
    // hold the highlight there against the keys).
    void CapturePointer(const FrameInput& frame);
    void ReleasePointer() const;

private:
    PadPressReader padPresses;
    Vector2 padSteering = {0.0f, 0.0f};
    bool padWasConnected = false;
    FocusWatch focusWatch;
    ClickGuard clickGuard;
    Vector2 runPointer = {0.0f, 0.0f};
    TouchReader touch;
    float sinceTouch = 1e9f;  // seconds since the last touch event
    bool touchLast = false;
    Vector2 pointerMotion = {0.0f, 0.0f};
};

// How long after a finger's last event the mouse is not believed: the browser and
// raylib make a mouse of a finger too, and a tap must not count twice.
constexpr float touchMouseQuietSeconds = 1.0f;
