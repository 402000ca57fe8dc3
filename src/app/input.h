#pragma once
// Reading the devices: with the platform layer, the only place that asks raylib what
// the keyboard, mouse, gamepad and window are doing. The game reads one FrameInput at
// the top of each frame, and every step of that frame is handed what it needs of it.

#include "raylib.h"
#include "screens/screen_input.h"
#include "sim/player.h"

// One frame of every device, as read before anything of the frame runs.
struct FrameInput {
    ShellInput keys;     // the screens' presses, the left button, the pointer and the text typed
    PadState pad;        // the first pad found
    FlightKeys flight;   // the steering keys held
    Vector2 mouseDelta = {0.0f, 0.0f};  // the pointer's motion since the frame before
    bool cursorHidden = false;           // captured by a run
    bool focused = false;                // the window has the keyboard
    bool minimised = false;
    bool fullscreenLeft = false;  // the player left fullscreen the browser's way
};

// The steering keys alone, as ReadFrameInput reads them.
FlightKeys ReadFlightKeys();

// Reads this frame's input. Call once a frame, after the platform has polled the events.
FrameInput ReadFrameInput();
