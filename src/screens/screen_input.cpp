/*
 * Turns pad, mouse button and touch states into steering, presses, taps and drags. The pad goes
 * two ways through one dead zone: PadSteering gives the held direction, while PadPressReader finds
 * the presses that AddPadPresses merges into the keys. PadPressReader, ClickGuard and TouchReader
 * carry state between calls, so each is to be stepped once a frame, idle frames included.
 */
#include "screens/screen_input.h"

#include <cmath>

Vector2 ApplyStickDeadZone(Vector2 raw)
{
    float length = sqrtf(raw.x * raw.x + raw.y * raw.y);
    // Also keeps a zero length out of the division below.
    if (length <= stickDeadZone) return Vector2{0.0f, 0.0f};
    // A length of 0.85 becomes 0.6 / 0.75 = 0.8; without the rescaling, steering would jump from 0
    // to 0.25 at the zone's edge.
    float rescaled = fminf((length - stickDeadZone) / (1.0f - stickDeadZone), 1.0f);
    return Vector2{raw.x / length * rescaled, raw.y / length * rescaled};
}

Vector2 PadSteering(const PadState& pad)
{
    if (!pad.connected) return Vector2{0.0f, 0.0f};
    Vector2 stick = ApplyStickDeadZone(pad.stick);
    float x = stick.x;
    float y = -stick.y;  // the pad's y grows downward, the ship's upward
    if (pad.dpadLeft) x -= 1.0f;
    if (pad.dpadRight) x += 1.0f;
    if (pad.dpadUp) y += 1.0f;
    if (pad.dpadDown) y -= 1.0f;
    return Vector2{x, y};
}

PadPresses PadPressReader::Step(const PadState& pad, float frameTime)
{
    PadPresses presses;
    // The press threshold applies after the dead zone, so the raw stick must pass 0.625: (0.625 -
    // 0.25) / 0.75 = 0.5.
    Vector2 stick = pad.connected ? ApplyStickDeadZone(pad.stick) : Vector2{0.0f, 0.0f};
    bool now[DIRECTION_COUNT] = {
        pad.connected && (pad.dpadUp || stick.y < -stickPressThreshold),
        pad.connected && (pad.dpadDown || stick.y > stickPressThreshold),
        pad.connected && (pad.dpadLeft || stick.x < -stickPressThreshold),
        pad.connected && (pad.dpadRight || stick.x > stickPressThreshold),
    };
    bool fired[DIRECTION_COUNT] = {};
    for (int d = 0; d < DIRECTION_COUNT; d++) {
        // Letting go rearms the direction, and so does unplugging the pad, which makes all four
        // false.
        if (!now[d]) {
            held[d] = false;
            continue;
        }
        if (!held[d]) {
            held[d] = true;
            heldFor[d] = 0.0f;
            nextRepeat[d] = padRepeatDelay;
            fired[d] = true;
            continue;
        }
        // Held steadily, a direction fires at 0, then at about 0.4, 0.52 and 0.64 seconds.
        heldFor[d] += frameTime;
        // One repeat per frame at most: a long frame does not burst.
        if (heldFor[d] >= nextRepeat[d]) {
            fired[d] = true;
            // Repeats missed in a long frame are dropped: if heldFor leaps to 1.0, the next is due
            // at 1.0, not 0.52, and the one after it at 1.12.
            nextRepeat[d] = fmaxf(nextRepeat[d] + padRepeatInterval, heldFor[d]);
        }
    }
    presses.up = fired[UP];
    presses.down = fired[DOWN];
    presses.left = fired[LEFT];
    presses.right = fired[RIGHT];

    bool southNow = pad.connected && pad.south;
    bool eastNow = pad.connected && pad.east;
    bool startNow = pad.connected && pad.start;
    presses.south = southNow && !south;
    presses.east = eastNow && !east;
    presses.start = startNow && !start;
    // Stored only after the comparisons above, which need the last frame's states.
    south = southNow;
    east = eastNow;
    start = startNow;
    return presses;
}

void AddPadPresses(ShellInput& input, const PadPresses& pad, PadScreen screen)
{
    switch (screen) {
    case PadScreen::MENU:
        input.up = input.up || pad.up;
        input.down = input.down || pad.down;
        input.activate = input.activate || pad.south || pad.start;
        break;
    case PadScreen::SETUP:
    case PadScreen::BOARD:
        input.up = input.up || pad.up;
        input.down = input.down || pad.down;
        input.left = input.left || pad.left;
        input.right = input.right || pad.right;
        input.activate = input.activate || pad.south;
        input.back = input.back || pad.east || pad.start;
        break;
    case PadScreen::RUN:
        // The d-pad and the stick steer; they are read by the flight step.
        input.back = input.back || pad.east;
        input.pause = input.pause || pad.start;
        break;
    case PadScreen::DETECTION:
        input.retry = input.retry || pad.south || pad.start;
        input.back = input.back || pad.east;
        break;
    }
}

bool ClickGuard::Step(int screen, float frameTime, bool buttonDown)
{
    if (screen != shown) {
        shown = screen;
        // The frame of the switch counts as zero seconds, so its click is refused.
        shownFor = 0.0f;
        heldOver = buttonDown;
    } else {
        shownFor += frameTime;
    }
    if (!buttonDown) heldOver = false;
    return shownFor >= clickGuardSeconds && !heldOver;
}

TouchFrame TouchReader::Step(const TouchEvent* events, int count, float frameTime, float slop)
{
    TouchFrame frame;
    // Added before the events, so a finger that lands in this frame starts at zero, and one that
    // lands and lifts within it can still be a tap.
    if (following) heldFor += frameTime;
    for (int i = 0; i < count; i++) {
        const TouchEvent& event = events[i];
        Vector2 at = {event.x, event.y};
        frame.seen = true;
        if (event.kind == TouchEvent::Kind::DOWN) fingers++;
        // Stops at zero, so a lift whose landing was not counted cannot make the number negative.
        if (event.kind == TouchEvent::Kind::UP || event.kind == TouchEvent::Kind::CANCEL)
            fingers = fingers > 0 ? fingers - 1 : 0;
        if (event.kind == TouchEvent::Kind::DOWN && !following) {
            following = true;
            finger = event.id;
            start = at;
            last = at;
            heldFor = 0.0f;
            dragged = false;
            continue;
        }
        // Other fingers change only the count. One still down when the followed finger lifts is
        // not taken up; that needs a new DOWN.
        if (!following || event.id != finger) continue;
        if (event.kind == TouchEvent::Kind::MOVE || event.kind == TouchEvent::Kind::UP) {
            float dx = at.x - start.x;
            float dy = at.y - start.y;
            // Stays set until the next finger is followed, so a drag that returns to its start is
            // no tap.
            if (!dragged && dx * dx + dy * dy > slop * slop) dragged = true;
            // The motion within the slop is counted once it is a drag, so a drag starts
            // where the finger did.
            if (dragged) {
                // With a slop of 12, a move to 5 adds nothing and leaves last at the start; a move
                // to 15 then adds all 15.
                frame.drag.x += at.x - last.x;
                frame.drag.y += at.y - last.y;
                last = at;
            }
        }
        if (event.kind == TouchEvent::Kind::UP || event.kind == TouchEvent::Kind::CANCEL) {
            following = false;
            // A cancelled touch ends the following but never taps.
            if (event.kind == TouchEvent::Kind::UP && !dragged && heldFor <= tapLongestSeconds) {
                frame.tap = true;
                frame.at = start;
                last = start;
            }
        }
    }
    frame.down = following;
    // After a tap, at keeps the landing point even if another finger lands later in the same
    // frame.
    if (!frame.tap) frame.at = last;
    frame.fingers = fingers;
    return frame;
}
