#include "app/input.h"

#include "platform/platform.h"

namespace {

constexpr int maxQueuedKeys = 32;

// Every key is counted as pressed in the frame after it went down, even when it has
// already come up again: at a low frame rate a short tap goes down and up between two
// frames, where IsKeyPressed alone would miss it. raylib queues each press for that.
ShellInput ReadShellInput()
{
    int queued[maxQueuedKeys] = {};
    int queuedCount = 0;
    for (int key = GetKeyPressed(); key != KEY_NULL && queuedCount < maxQueuedKeys; key = GetKeyPressed()) {
        queued[queuedCount++] = key;
    }
    auto pressed = [&](int key) {
        if (IsKeyPressed(key)) return true;
        for (int i = 0; i < queuedCount; i++) {
            if (queued[i] == key) return true;
        }
        return false;
    };
    ShellInput input;
    input.up = pressed(KEY_UP) || pressed(KEY_W);
    input.down = pressed(KEY_DOWN) || pressed(KEY_S);
    input.left = pressed(KEY_LEFT) || pressed(KEY_A);
    input.right = pressed(KEY_RIGHT) || pressed(KEY_D);
    input.activate = pressed(KEY_ENTER) || pressed(KEY_SPACE);
    input.back = pressed(KEY_ESCAPE);
    input.retry = pressed(KEY_R);
    // A press and its release between two frames count as a click, as a quick key tap
    // does. The presses are taken every frame, or one already seen would click again.
    int presses = TakeButtonPresses();
    input.click = IsMouseButtonPressed(MOUSE_BUTTON_LEFT) || presses > 0;
    input.mouseDown = IsMouseButtonDown(MOUSE_BUTTON_LEFT);
    input.mouse = GetMousePosition();
    input.pause = pressed(KEY_P);
    input.readout = pressed(KEY_F3);
    input.screenshot = pressed(KEY_F12);
    input.anyKey = queuedCount > 0;
    input.copy = pressed(KEY_C);
    input.confirm = pressed(KEY_ENTER) || pressed(KEY_KP_ENTER);
    input.erase = pressed(KEY_BACKSPACE) || IsKeyPressedRepeat(KEY_BACKSPACE);
    for (int c = GetCharPressed(); c != 0; c = GetCharPressed()) {
        if (input.typedCount < ShellInput::maxTyped) input.typed[input.typedCount++] = c;
    }
    return input;
}

// The first available pad drives the game.
PadState ReadPad()
{
    PadState pad;
    for (int i = 0; i < padCount; i++) {
        if (!IsGamepadAvailable(i)) continue;
        pad.connected = true;
        pad.stick =
            Vector2{GetGamepadAxisMovement(i, GAMEPAD_AXIS_LEFT_X), GetGamepadAxisMovement(i, GAMEPAD_AXIS_LEFT_Y)};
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

}  // namespace

// The steering keys as raylib holds them this frame.
FlightKeys ReadFlightKeys()
{
    FlightKeys keys;
    // IsKeyDown stays true while a key is held; IsKeyPressed would report one frame only.
    keys.left = IsKeyDown(KEY_LEFT);
    keys.right = IsKeyDown(KEY_RIGHT);
    keys.up = IsKeyDown(KEY_UP);
    keys.down = IsKeyDown(KEY_DOWN);
    keys.a = IsKeyDown(KEY_A);
    keys.d = IsKeyDown(KEY_D);
    keys.w = IsKeyDown(KEY_W);
    keys.s = IsKeyDown(KEY_S);
    return keys;
}

FrameInput ReadFrameInput()
{
    FrameInput input;
    input.keys = ReadShellInput();
    input.pad = ReadPad();
    input.flight = ReadFlightKeys();
    input.mouseDelta = GetMouseDelta();
    input.cursorHidden = IsCursorHidden();
    input.focused = IsWindowFocused();
    input.minimised = IsWindowMinimized();
    input.fullscreenLeft = FullscreenLeftByPlayer();
    input.touchCount = TakeTouchEvents(input.touches, maxTouchEvents);
    input.pixelRatio = PointerPixelRatio();
    return input;
}

ShellInput ScreenInputs::Step(const FrameInput& frame, float frameTime, PadScreen pad)
{
    ShellInput input = frame.keys;
    PadPresses presses = padPresses.Step(frame.pad, frameTime);
    AddPadPresses(input, presses, pad);
    pointerMotion = frame.mouseDelta;

    // A finger: its tap is the click, where it landed, and its drag the pointer's
    // motion; the mouse raylib and the browser make of it is dropped meanwhile.
    float ratio = frame.pixelRatio > 0.0f ? frame.pixelRatio : 1.0f;
    TouchFrame fingers = touch.Step(frame.touches, frame.touchCount, frameTime, tapSlopPoints * ratio);
    sinceTouch = fingers.seen || fingers.down ? 0.0f : sinceTouch + frameTime;
    if (sinceTouch < touchMouseQuietSeconds) {
        input.click = fingers.tap;
        input.mouseDown = false;
        input.mouse = fingers.at;
        pointerMotion = Vector2{fingers.drag.x / ratio, fingers.drag.y / ratio};
        touchLast = true;
    } else {
        bool mouseMoved = frame.mouseDelta.x != 0.0f || frame.mouseDelta.y != 0.0f;
        bool padPressed = presses.up || presses.down || presses.left || presses.right || presses.south ||
                          presses.east || presses.start;
        if (input.anyKey || input.click || mouseMoved || padPressed) touchLast = false;
    }
    input.touch = touchLast;

    padSteering = PadSteering(frame.pad);
    // Losing the window or unplugging the pad pauses a run.
    bool windowLost = focusWatch.Step(frame.focused, frame.minimised);
    input.interrupted = windowLost || (padWasConnected && !frame.pad.connected);
    padWasConnected = frame.pad.connected;
    return input;
}

void ScreenInputs::GuardClick(ShellInput& input, int face, float frameTime)
{
    if (!clickGuard.Step(face, frameTime, input.mouseDown)) input.click = false;
}

void ScreenInputs::CapturePointer(const FrameInput& frame)
{
    if (!frame.cursorHidden) runPointer = frame.keys.mouse;
    // A run flown by a finger has no pointer to capture.
    if (!touchLast) DisableCursor();
}

void ScreenInputs::ReleasePointer() const
{
    EnableCursor();
    SetMousePosition(static_cast<int>(runPointer.x), static_cast<int>(runPointer.y));
}
