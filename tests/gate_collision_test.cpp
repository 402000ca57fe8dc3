// Does the ship touch the gate? One table across all six kinds: edges that count as
// free or solid, spin at a given time, point tests at radius 0, and the shutter's
// opening at its widest and at its floor.

#include "sim/gate.h"

#include <gtest/gtest.h>

namespace {

constexpr float quarterTurn = 1.5707964f;
constexpr float halfPi = 1.5707964f;

// Square 2 x 2 hole at the centre, not spinning.
const StandardGate centredSquare(0.0f, 0.0f, -50.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f);
// 1 x 1 hole at (2, 0), a quarter turn per second.
const StandardGate spinningSquare(0.0f, 0.0f, -50.0f, quarterTurn, 2.0f, 0.0f, 1.0f, 1.0f);
// 3 wide, 1 high, off centre.
const StandardGate wideSlot(0.0f, 0.0f, -50.0f, 0.0f, -1.0f, 2.0f, 3.0f, 1.0f);
const CircleHoleGate centredCircle(0.0f, 0.0f, -50.0f, 0.0f, 0.0f, 0.0f, 2.0f);
const CircleHoleGate spinningCircle(0.0f, 0.0f, -50.0f, quarterTurn, 2.0f, 0.0f, 1.0f);
// First hole as centredSquare, the second beside it from 2 to 4 along x.
const DualHoleGate twinSquares(0.0f, 0.0f, -50.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 2.0f, 2.0f);
const DualHoleGate spinningTwins(0.0f, 0.0f, -50.0f, quarterTurn, 2.0f, 0.0f, -2.0f, 0.0f, 1.0f, 1.0f);
// Half-thickness 0.25 + 0.3 * 0.5 = 0.4.
const SweeperGate levelBar(0.0f, 0.0f, -50.0f, 0.0f, 0.0f, 0.5f);
// At time pi/2 it has turned to 45 degrees.
const SweeperGate turningBar(0.0f, 0.0f, -50.0f, 0.5f, 0.0f, 0.5f);
const CrossGate levelCross(0.0f, 0.0f, -50.0f, 0.0f, 0.0f, 0.5f);
const CrossGate turningCross(0.0f, 0.0f, -50.0f, 0.5f, 0.0f, 0.5f);
const ShutterGate shutterUp(0.0f, 0.0f, -50.0f, 0.0f, halfPi);       // R = 3.0 at time 0
const ShutterGate shutterDown(0.0f, 0.0f, -50.0f, 0.0f, -halfPi);    // R = 0.5 at time 0
const ShutterGate spinningShutter(0.0f, 0.0f, -50.0f, 5.0f, halfPi); // the spin is ignored

struct Case {
    const char* what;
    const Gate& gate;
    float px, py, radius, time;
    bool hit;
};

const Case cases[] = {
    // Standard: the edge of the hole is free, everything outside it is solid.
    {"ship centred in the hole", centredSquare, 0.0f, 0.0f, 0.5f, 0.0f, false},
    {"right wing tip exactly on the right edge", centredSquare, 0.5f, 0.0f, 0.5f, 0.0f, false},
    {"right wing tip past the right edge", centredSquare, 0.6f, 0.0f, 0.5f, 0.0f, true},
    {"left wing tip past the left edge", centredSquare, -0.6f, 0.0f, 0.5f, 0.0f, true},
    {"upper point exactly on the top edge", centredSquare, 0.0f, 0.8f, 0.5f, 0.0f, false},
    {"upper point past the top edge", centredSquare, 0.0f, 0.81f, 0.5f, 0.0f, true},
    {"lower point past the bottom edge", centredSquare, 0.0f, -0.81f, 0.5f, 0.0f, true},
    {"radius 0 is a point test near a corner", centredSquare, 0.99f, 0.99f, 0.0f, 0.0f, false},
    {"the same point with wings reaches the plate", centredSquare, 0.99f, 0.99f, 0.5f, 0.0f, true},
    {"the plate has no outer boundary", centredSquare, 40.0f, 0.0f, 0.0f, 0.0f, true},
    {"a wide slot takes a ship at its side", wideSlot, -2.1f, 2.0f, 0.3f, 0.0f, false},
    {"a wide slot is only 1 high", wideSlot, -1.0f, 2.0f, 1.3f, 0.0f, true},
    {"spin, time 0: hole centre is free", spinningSquare, 2.0f, 0.0f, 0.0f, 0.0f, false},
    {"spin, time 0: a quarter turn away is solid", spinningSquare, 0.0f, 2.0f, 0.0f, 0.0f, true},
    {"spin, time 1: the turned hole centre is free", spinningSquare, 0.0f, 2.0f, 0.0f, 1.0f, false},
    {"spin, time 1: the old hole centre is solid", spinningSquare, 2.0f, 0.0f, 0.0f, 1.0f, true},
    {"spin, time 2: the hole is opposite", spinningSquare, -2.0f, 0.0f, 0.0f, 2.0f, false},

    // Circle: the circle itself is free.
    {"on the circle", centredCircle, 1.0f, 0.0f, 0.0f, 0.0f, false},
    {"just outside the circle", centredCircle, 1.01f, 0.0f, 0.0f, 0.0f, true},
    {"inside near the rim on the diagonal", centredCircle, 0.7f, 0.7f, 0.0f, 0.0f, false},
    {"a square's corner would be free, the circle's is not", centredCircle, 0.9f, 0.9f, 0.0f, 0.0f, true},
    {"wings within the circle", centredCircle, 0.0f, 0.0f, 0.99f, 0.0f, false},
    {"spinning circle, time 1: turned centre is free", spinningCircle, 0.0f, 2.0f, 0.0f, 1.0f, false},
    {"spinning circle, time 1: old centre is solid", spinningCircle, 2.0f, 0.0f, 0.0f, 1.0f, true},

    // Dual: the edge of a hole is solid.
    {"dual: centred in the first hole", twinSquares, 0.0f, 0.0f, 0.5f, 0.0f, false},
    {"dual: wing tip on the first hole's edge", twinSquares, 0.5f, 0.0f, 0.5f, 0.0f, true},
    {"dual: centred in the second hole", twinSquares, 3.0f, 0.0f, 0.4f, 0.0f, false},
    {"dual: on the second hole's left edge", twinSquares, 2.0f, 0.0f, 0.0f, 0.0f, true},
    {"dual: just inside the second hole", twinSquares, 2.01f, 0.0f, 0.0f, 0.0f, false},
    {"dual: between the holes", twinSquares, 1.5f, 0.0f, 0.0f, 0.0f, true},
    {"dual: wings in both holes, centre on the web", twinSquares, 1.5f, 0.0f, 0.6f, 0.0f, true},
    {"dual spinning, time 1: first hole turned to +y", spinningTwins, 0.0f, 2.0f, 0.0f, 1.0f, false},
    {"dual spinning, time 1: second hole turned to -y", spinningTwins, 0.0f, -2.0f, 0.0f, 1.0f, false},
    {"dual spinning, time 1: old place is solid", spinningTwins, 2.0f, 0.0f, 0.0f, 1.0f, true},

    // Sweeper: only the bar is solid; its boundary and beyond its ends are free.
    {"sweeper: inside the half-thickness", levelBar, 5.0f, 0.39f, 0.0f, 0.0f, true},
    {"sweeper: outside the half-thickness", levelBar, 5.0f, 0.41f, 0.0f, 0.0f, false},
    {"sweeper: just short of the end", levelBar, 5.79f, 0.0f, 0.0f, 0.0f, true},
    {"sweeper: beyond the end", levelBar, 5.81f, 0.0f, 0.0f, 0.0f, false},
    {"sweeper: just short of the other end", levelBar, -5.79f, 0.0f, 0.0f, 0.0f, true},
    {"sweeper: below the bar", levelBar, 0.0f, -0.39f, 0.0f, 0.0f, true},
    {"sweeper: well clear above", levelBar, 0.0f, 1.0f, 0.0f, 0.0f, false},
    {"sweeper: lower point dips into the bar", levelBar, 0.0f, 0.55f, 0.5f, 0.0f, true},
    {"sweeper: lower point stays clear", levelBar, 0.0f, 0.7f, 0.5f, 0.0f, false},
    {"sweeper: wing tip reaches past the end", levelBar, 5.9f, 0.0f, 0.2f, 0.0f, true},
    {"sweeper mid-turn: on the 45 degree bar", turningBar, 3.0f, 3.0f, 0.0f, halfPi, true},
    {"sweeper mid-turn: across the bar", turningBar, 3.0f, -3.0f, 0.0f, halfPi, false},
    {"sweeper mid-turn: where the bar was at time 0", turningBar, 4.0f, 0.0f, 0.0f, halfPi, false},

    // Cross: two bars a quarter turn apart.
    {"cross: on the second bar", levelCross, 0.0f, 5.0f, 0.0f, 0.0f, true},
    {"cross: on the first bar", levelCross, -5.0f, 0.0f, 0.0f, 0.0f, true},
    {"cross: between the bars", levelCross, 3.0f, 3.0f, 0.0f, 0.0f, false},
    {"cross: beyond the second bar's end", levelCross, 0.0f, 5.81f, 0.0f, 0.0f, false},
    {"cross turning: first bar at 45 degrees", turningCross, 3.0f, 3.0f, 0.0f, halfPi, true},
    {"cross turning: second bar at 135 degrees", turningCross, -3.0f, 3.0f, 0.0f, halfPi, true},
    {"cross turning: the old bars are gone", turningCross, 4.0f, 0.0f, 0.0f, halfPi, false},

    // Shutter: everything beyond the breathing radius is solid.
    {"shutter widest: wing tip inside", shutterUp, 2.4f, 0.0f, 0.5f, 0.0f, false},
    {"shutter widest: wing tip outside", shutterUp, 2.6f, 0.0f, 0.5f, 0.0f, true},
    {"shutter widest: exactly on the opening", shutterUp, 0.0f, 3.0f, 0.0f, 0.0f, false},
    {"shutter widest: just beyond it", shutterUp, 0.0f, 3.01f, 0.0f, 0.0f, true},
    {"shutter widest: no outer boundary", shutterUp, 5.9f, 0.0f, 0.0f, 0.0f, true},
    {"shutter at its floor: centred ship fits", shutterDown, 0.0f, 0.0f, 0.35f, 0.0f, false},
    {"shutter at its floor: a little off centre hits", shutterDown, 0.2f, 0.0f, 0.35f, 0.0f, true},
    {"shutter breathing: half a period later it is shut", shutterUp, 0.0f, 0.0f, 0.6f, 3.14159265f / 1.2f, true},
    {"shutter spin is ignored", spinningShutter, 2.4f, 0.0f, 0.5f, 0.0f, false},
};

TEST(GateCollision, EdgeCasesOfEveryKind)
{
    for (const Case& c : cases) {
        EXPECT_EQ(c.gate.CheckCollision(c.px, c.py, c.radius, c.time), c.hit) << c.what;
    }
}

TEST(GateCollision, DoesNotMarkTheGatePassed)
{
    for (const Case& c : cases) {
        c.gate.CheckCollision(c.px, c.py, c.radius, c.time);
        EXPECT_FALSE(c.gate.passed) << c.what;
    }
}

}  // namespace
