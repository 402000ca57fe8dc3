// Flight control of the ship: keys, mouse, the soft wall, tilts and the barrel roll,
// driven through the flight step with chosen inputs. (The exhaust is a look of the
// renderer's: exhaust_trail_test.cpp.)

#include "sim/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Flies ships through single steps or runs of steps and compares the outcome with hand-worked
// numbers. Keys and pad form one direction of at most unit length, and velocity eases toward that
// direction times full speed. Mouse motion shifts the position directly, and a circular wall then
// limits the result. A barrel roll runs beside this: a trigger sets a target angle and later steps
// turn the ship toward it. The tests build their own ships, so no flight state passes between
// them, but the expected values repeat the tuning numbers as literals.
constexpr float twoPi = 6.2831855f;

// Builds a key state from a string, one character per held key. Case matters: 'D' sets down, while
// 'd' sets the letter key that steers right. Characters outside the switch are ignored, so a typo
// yields a missing key and not an error.
FlightKeys Keys(const char* held) {
    FlightKeys k;
    for (const char* c = held; *c; c++) {
        switch (*c) {
            case 'L': k.left = true; break;
            case 'R': k.right = true; break;
            case 'U': k.up = true; break;
            case 'D': k.down = true; break;
            case 'a': k.a = true; break;
            case 'd': k.d = true; break;
            case 'w': k.w = true; break;
            case 's': k.s = true; break;
        }
    }
    return k;
}

// Compares with gtest's tolerance of a few float steps, since both ships should have run the same
// arithmetic. rollTarget is not compared, so a caller that cares about it must check it
// separately.
void ExpectSameFlightState(const Player& a, const Player& b) {
    EXPECT_FLOAT_EQ(a.position.x, b.position.x);
    EXPECT_FLOAT_EQ(a.position.y, b.position.y);
    EXPECT_FLOAT_EQ(a.velocity.x, b.velocity.x);
    EXPECT_FLOAT_EQ(a.velocity.y, b.velocity.y);
    EXPECT_FLOAT_EQ(a.bankTilt, b.bankTilt);
    EXPECT_FLOAT_EQ(a.pitchTilt, b.pitchTilt);
    EXPECT_FLOAT_EQ(a.rollAngle, b.rollAngle);
}

}  // namespace

TEST(PlayerFlight, StartsAtRestWithItsTuning) {
    Player p;
    EXPECT_EQ(p.position.x, 0.0f);
    EXPECT_EQ(p.position.y, 0.0f);
    // These values are baked into the expected results further down, such as 8 in the target
    // speeds and 22 in the exponentials. Retuning the ship means updating those numbers as well.
    EXPECT_EQ(p.maxSpeed, 8.0f);
    EXPECT_EQ(p.responsiveness, 22.0f);
    EXPECT_EQ(p.mouseScale, 0.005f);
    EXPECT_EQ(p.rollSpeed, 12.0f);
}

TEST(PlayerFlight, LongFramesCountAsTheFrameLimit) {
    // Motion, smoothing, tilts and the roll all see at most 0.05 s.
    const float longFrames[] = {0.05f, 0.0501f, 0.2f, 1.0f, 30.0f};
    for (float frame : longFrames) {
        SCOPED_TRACE(frame);
        Player reference;
        Player p;
        // Setting the target directly fixes the roll's direction. TriggerBarrelRoll may pick
        // either sign, which could turn the two ships opposite ways.
        for (Player* q : {&reference, &p}) q->rollTarget = twoPi;
        reference.Fly(0.05f, Keys("Rw"), {12.0f, -7.0f}, false, 1.0f);
        p.Fly(frame, Keys("Rw"), {12.0f, -7.0f}, false, 1.0f);
        ExpectSameFlightState(reference, p);
        // Roll speed 12 times the limited 0.05 s gives 0.6 rad, even for the 30 s frame.
        EXPECT_NEAR(p.rollAngle, 0.6f, 1e-6f);
    }
    // A shorter frame is taken as it is.
    Player shortFrame;
    shortFrame.Fly(0.02f, Keys("R"), {0.0f, 0.0f}, false, 1.0f);
    EXPECT_NEAR(shortFrame.velocity.x, 8.0f * (1.0f - std::exp(-22.0f * 0.02f)), 1e-5f);
}

TEST(PlayerFlight, KeysAddUpAndAreKeptWithinUnitLength) {
    struct Case {
        const char* held;
        float targetX;
        float targetY;
    };
    // Lengths of the uneven (2, 1) and the diagonal (1, 1) key sums, used to write the normalised
    // targets exactly.
    const float s5 = std::sqrt(5.0f);
    const float s2 = std::sqrt(2.0f);
    const Case cases[] = {
        {"", 0.0f, 0.0f},
        {"L", -8.0f, 0.0f},
        {"a", -8.0f, 0.0f},
        {"La", -8.0f, 0.0f},                      // two keys on one axis still give full speed only
        {"LaU", -8.0f * 2.0f / s5, 8.0f / s5},    // (-2, 1) normalised, not a 45-degree diagonal
        {"LR", 0.0f, 0.0f},                       // opposite keys cancel
        {"LRad", 0.0f, 0.0f},
        {"dw", 8.0f / s2, 8.0f / s2},
        {"Ds", 0.0f, -8.0f},
        {"Uw", 0.0f, 8.0f},
        {"RDs", 8.0f / s5, -16.0f / s5},
        {"adw", 0.0f, 8.0f},
    };
    const float dt = 0.01f;
    // Share of the remaining gap to the target speed that one step closes: 1 - exp(-0.22), about
    // 0.197. Dividing the measured velocity by it recovers the target, so the table can list full
    // target speeds.
    const float k = 1.0f - std::exp(-22.0f * dt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        Player p;
        p.Fly(dt, Keys(c.held), {0.0f, 0.0f}, false, 1.0f);
        // From rest one step covers the fraction k of the way to the target.
        EXPECT_NEAR(p.velocity.x / k, c.targetX, 1e-4f);
        EXPECT_NEAR(p.velocity.y / k, c.targetY, 1e-4f);
        // The position must move by the velocity after smoothing. Using the velocity from before
        // the step would leave a resting ship at zero here.
        EXPECT_NEAR(p.position.x, p.velocity.x * dt, 1e-6f);
        EXPECT_NEAR(p.position.y, p.velocity.y * dt, 1e-6f);
    }
}

// Pad and keys are summed first and shortened only if the sum is longer than 1. For 'd' with pad
// (0, -0.5) the sum (1, -0.5) has length 1.118, giving about (7.16, -3.58) after scaling to speed
// 8.
TEST(PlayerFlight, PadSteeringAddsToTheKeysBeforeTheLimit) {
    struct Case {
        const char* held;
        Vector2 pad;
        float targetX;
        float targetY;
    };
    const float s2 = std::sqrt(2.0f);
    const Case cases[] = {
        {"", {0.5f, 0.0f}, 4.0f, 0.0f},             // a short pad vector is not stretched
        {"", {0.3f, -0.4f}, 2.4f, -3.2f},
        {"", {1.5f, 0.0f}, 8.0f, 0.0f},             // stick and d-pad together
        {"R", {-1.0f, 0.0f}, 0.0f, 0.0f},           // a key against the pad cancels
        {"U", {1.0f, 0.0f}, 8.0f / s2, 8.0f / s2},
        {"Uw", {0.0f, 1.0f}, 0.0f, 8.0f},
        {"d", {0.0f, -0.5f}, 8.0f * 2.0f / std::sqrt(5.0f), -8.0f / std::sqrt(5.0f)},
    };
    const float dt = 0.01f;
    const float k = 1.0f - std::exp(-22.0f * dt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        FlightKeys keys = Keys(c.held);
        keys.pad = c.pad;
        Player p;
        p.Fly(dt, keys, {0.0f, 0.0f}, false, 1.0f);
        EXPECT_NEAR(p.velocity.x / k, c.targetX, 1e-4f);
        EXPECT_NEAR(p.velocity.y / k, c.targetY, 1e-4f);
    }
}

TEST(PlayerFlight, HeldKeyApproachesFullSpeed) {
    Player p;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 20; i++) p.Fly(dt, Keys("d"), {0.0f, 0.0f}, false, 1.0f);
    // Exponential smoothing compounds exactly, so 20 steps of 1/60 s equal a single ease over 1/3
    // s, about 7.995. The ship is then near x = 2.4, still clear of the wall, which would
    // otherwise have cut the speed.
    EXPECT_NEAR(p.velocity.x, 8.0f * (1.0f - std::exp(-22.0f * 20.0f * dt)), 1e-4f);
    EXPECT_GT(p.position.x, 1.5f);
    EXPECT_GT(p.bankTilt, 0.2f);  // leans into a rightward move
    // Held on, the ship presses against the wall (a circle around (0, 0.5)) and
    // slides along it toward the wall's rightmost point.
    float lastY = p.position.y;
    // At y = 0 the wall is met near x = 5.38, below the centre's height of 0.5. Pushing right
    // there leaves a component along the circle that carries the ship upward, so y may not fall
    // from frame to frame.
    for (int i = 0; i < 40; i++) {
        p.Fly(dt, Keys("d"), {0.0f, 0.0f}, false, 1.0f);
        EXPECT_GE(p.position.y, lastY);
        lastY = p.position.y;
    }
    float dx = p.position.x;
    float dy = p.position.y - 0.5f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 5.4f, 1e-5f);
    EXPECT_GT(p.position.y, 0.0f);
    // The dot product with the offset from the wall's centre is the outward speed scaled by the
    // radius. It may be negative, but not noticeably positive.
    EXPECT_LT(p.velocity.x * dx + p.velocity.y * dy, 1e-4f);
}

// Each axis is limited to 80 pixels on its own, then multiplied by 0.005 and the sensitivity. The
// limit comes before the sensitivity: -500 pixels at 2.0 gives -80 * 0.005 * 2 = -0.8, and -200 at
// 0.25 still moves 0.1.
TEST(PlayerFlight, MouseMovesByADistancePerFrame) {
    struct Case {
        Vector2 delta;
        float sensitivity;
        bool invertY;
        float dx;
        float dy;
    };
    const Case cases[] = {
        {{10.0f, 0.0f}, 1.0f, false, 0.05f, 0.0f},
        {{500.0f, 0.0f}, 1.0f, false, 0.4f, 0.0f},    // limited to 80 pixels
        {{-500.0f, 0.0f}, 2.0f, false, -0.8f, 0.0f},
        {{80.0f, 0.0f}, 2.5f, false, 1.0f, 0.0f},
        {{0.0f, 30.0f}, 1.0f, false, 0.0f, -0.15f},   // mouse down lowers the ship
        {{0.0f, 30.0f}, 1.0f, true, 0.0f, 0.15f},     // unless inverted
        {{0.0f, -200.0f}, 0.25f, false, 0.0f, 0.1f},
        {{0.0f, -200.0f}, 0.25f, true, 0.0f, -0.1f},
        {{81.0f, -81.0f}, 1.0f, false, 0.4f, 0.4f},
    };
    // The distance does not depend on the frame time.
    for (float dt : {0.0f, 0.016f, 0.05f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "dt " << dt << " delta " << c.delta.x << ","
                                            << c.delta.y << " sens " << c.sensitivity);
            Player p;
            p.Fly(dt, Keys(""), c.delta, c.invertY, c.sensitivity);
            EXPECT_NEAR(p.position.x, c.dx, 1e-5f);
            EXPECT_NEAR(p.position.y, c.dy, 1e-5f);
            EXPECT_EQ(p.velocity.x, 0.0f);  // the mouse does not touch velocity
            EXPECT_EQ(p.velocity.y, 0.0f);
        }
    }
}

TEST(PlayerFlight, TiltsLeanIntoTheMove) {
    struct Case {
        const char* what;
        const char* held;
        Vector2 delta;
        bool invertY;
        float bankTarget;   // tilt input, -1 … 1, that the tilt heads for
        float pitchTarget;
    };
    const Case cases[] = {
        {"mouse right", "", {5.0f, 0.0f}, false, 0.6f, 0.0f},
        {"big mouse jump right saturates", "", {500.0f, 0.0f}, false, 1.0f, 0.0f},
        {"mouse left saturates", "", {-9.0f, 0.0f}, false, -1.0f, 0.0f},
        {"mouse down dips the nose", "", {0.0f, 5.0f}, false, 0.0f, 0.6f},
        {"inverted mouse down lifts it", "", {0.0f, 5.0f}, true, 0.0f, -0.6f},
        {"mouse up", "", {0.0f, -40.0f}, false, 0.0f, -1.0f},
    };
    const float dt = 0.05f;
    // Tilts ease at rate 10, so one 0.05 s step covers 1 - exp(-0.5), about 0.39 of the way. Five
    // pixels to the right head for 0.6 * 0.28 = 0.168 and reach about 0.066 in this step.
    const float k2 = 1.0f - std::exp(-10.0f * dt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.Fly(dt, Keys(c.held), c.delta, c.invertY, 1.0f);
        EXPECT_NEAR(p.bankTilt, c.bankTarget * 0.28f * k2, 1e-6f);
        EXPECT_NEAR(p.pitchTilt, c.pitchTarget * 0.28f * k2, 1e-6f);
    }

    // Keys tilt through the velocity they build: right banks positive, up lifts the nose.
    Player keys;
    // Half a second brings each axis close to 8 / sqrt(2), about 5.7, without reaching the wall.
    // The mouse stays at zero, so the tilt can come only from velocity.
    for (int i = 0; i < 30; i++) keys.Fly(1.0f / 60.0f, Keys("RU"), {0.0f, 0.0f}, false, 1.0f);
    EXPECT_GT(keys.bankTilt, 0.1f);
    EXPECT_LT(keys.pitchTilt, -0.1f);
}

// Keys and a full mouse jump push the same way for ten simulated seconds. The bound is checked
// without tolerance on every frame, so even a brief overshoot fails, while the final checks show
// that the tilt does reach its limit.
TEST(PlayerFlight, TiltsNeverPassTheirLimit) {
    Player p;
    for (int i = 0; i < 200; i++) {
        p.Fly(0.05f, Keys("RadU"), {80.0f, -80.0f}, false, 2.5f);
        ASSERT_LE(std::fabs(p.bankTilt), 0.28f);
        ASSERT_LE(std::fabs(p.pitchTilt), 0.28f);
    }
    EXPECT_NEAR(p.bankTilt, 0.28f, 1e-5f);
    EXPECT_NEAR(p.pitchTilt, -0.28f, 1e-5f);
}

// The held key matches the starting velocity, so smoothing leaves the speed at 8 and only the wall
// can change it. Going up from 5.8, the step adds 0.4 to reach 6.2, and the wall puts the ship
// back at 0.5 + 5.4 = 5.9 with no upward speed.
TEST(PlayerFlight, WallStopsOnlyTheOutwardSpeed) {
    struct Case {
        const char* what;
        Vector2 start;
        Vector2 velocity;
        const char* held;
        Vector2 delta;
        float sensitivity;
        Vector2 end;
        Vector2 endVelocity;
    };
    const Case cases[] = {
        {"straight up into the wall", {0.0f, 5.8f}, {0.0f, 8.0f}, "U", {0.0f, 0.0f}, 1.0f,
         {0.0f, 5.9f}, {0.0f, 0.0f}},
        {"right into the wall", {5.3f, 0.5f}, {8.0f, 0.0f}, "R", {0.0f, 0.0f}, 1.0f,
         {5.4f, 0.5f}, {0.0f, 0.0f}},
        {"far below, flung by the mouse", {0.0f, -4.8f}, {0.0f, -8.0f}, "D", {0.0f, 80.0f}, 2.5f,
         {0.0f, -4.9f}, {0.0f, 0.0f}},
        // Moving inward while the mouse pushes outward: the inward speed stays.
        {"inward speed survives", {0.0f, 5.9f}, {0.0f, -8.0f}, "D", {0.0f, -80.0f}, 2.5f,
         {0.0f, 5.9f}, {0.0f, -8.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.position = c.start;
        p.velocity = c.velocity;
        // In the inward case the velocity moves the ship by -0.4 and the mouse by +1.0, so 5.9
        // becomes 6.5 and is pulled back to 5.9. The velocity still points inward and must stay at
        // -8, although the wall was hit.
        p.Fly(0.05f, Keys(c.held), c.delta, false, c.sensitivity);
        EXPECT_NEAR(p.position.x, c.end.x, 1e-5f);
        EXPECT_NEAR(p.position.y, c.end.y, 1e-5f);
        EXPECT_NEAR(p.velocity.x, c.endVelocity.x, 1e-4f);
        EXPECT_NEAR(p.velocity.y, c.endVelocity.y, 1e-4f);
    }

    // Sliding along the top of the wall: the tangential speed carries on.
    Player slide;
    slide.position = {0.0f, 5.9f};
    slide.velocity = {8.0f, 0.0f};
    slide.Fly(0.05f, Keys("R"), {0.0f, 0.0f}, false, 1.0f);
    float dx = slide.position.x;
    float dy = slide.position.y - 0.5f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 5.4f, 1e-5f);
    // Outward unit normal at the final position, not at the start. The step reaches (0.4, 5.9),
    // which is drawn back onto the circle at x of about 0.399, so the normal leans slightly right.
    Vector2 n = {dx / 5.4f, dy / 5.4f};
    EXPECT_NEAR(slide.velocity.x * n.x + slide.velocity.y * n.y, 0.0f, 1e-4f);
    Vector2 tangent = {n.y, -n.x};
    // Removing the outward part leaves the projection of (8, 0) on the tangent, 8 * 0.997, about
    // 7.98. Stopping the ship, or rescaling it to full speed, would both fail.
    EXPECT_NEAR(slide.velocity.x * tangent.x + slide.velocity.y * tangent.y,
                8.0f * tangent.x, 1e-4f);
    EXPECT_GT(slide.position.x, 0.39f);
}

TEST(PlayerFlight, InvariantsHoldUnderRandomFlying) {
    // Steering keys, wild mouse and long frames in a seeded mix.
    RunRandom fuzz(1234);
    Player p;
    for (int frame = 0; frame < 3000; frame++) {
        FlightKeys k;
        k.left = fuzz.Range(0, 1);
        k.right = fuzz.Range(0, 1);
        k.up = fuzz.Range(0, 1);
        k.down = fuzz.Range(0, 1);
        k.a = fuzz.Range(0, 3) == 0;
        k.d = fuzz.Range(0, 3) == 0;
        k.w = fuzz.Range(0, 3) == 0;
        k.s = fuzz.Range(0, 3) == 0;
        Vector2 delta = {static_cast<float>(fuzz.Range(-300, 300)),
                         static_cast<float>(fuzz.Range(-300, 300))};
        // Frame times run from zero to well past the 0.05 s limit, so empty steps and shortened
        // ones are both exercised.
        float dt = fuzz.Range(0, 120) / 1000.0f;
        if (fuzz.Range(0, 40) == 0) p.TriggerBarrelRoll();
        p.Fly(dt, k, delta, fuzz.Range(0, 1), fuzz.Range(25, 250) / 100.0f);
        float dx = p.position.x;
        float dy = p.position.y - 0.5f;
        // The small allowance covers rounding when a position is scaled back onto the circle. The
        // tilt and roll bounds below have none.
        ASSERT_LE(std::sqrt(dx * dx + dy * dy), 5.4f + 1e-4f) << "frame " << frame;
        ASSERT_LE(std::fabs(p.bankTilt), 0.28f);
        ASSERT_LE(std::fabs(p.pitchTilt), 0.28f);
        // The angle may not pass its target, and the product below is negative only if the two
        // have opposite signs. Together they hold for both directions and for the idle state,
        // where both are zero.
        ASSERT_LE(std::fabs(p.rollAngle), std::fabs(p.rollTarget));
        ASSERT_GE(p.rollAngle * p.rollTarget, 0.0f);
    }
}

TEST(PlayerBarrelRoll, RunsFromTriggerToArrivalAndBackToIdle) {
    Player p;
    p.TriggerBarrelRoll();
    EXPECT_EQ(p.rollAngle, 0.0f);
    ASSERT_EQ(std::fabs(p.rollTarget), twoPi);
    // The direction is chosen by the trigger, so the later expectations are multiplied by its
    // sign.
    const float direction = p.rollTarget > 0.0f ? 1.0f : -1.0f;

    // A second trigger while rolling starts nothing new.
    p.TriggerBarrelRoll();
    EXPECT_EQ(p.rollTarget, direction * twoPi);
    p.Fly(0.05f, Keys(""), {0.0f, 0.0f}, false, 1.0f);
    EXPECT_NEAR(p.rollAngle, direction * 0.6f, 1e-6f);
    p.TriggerBarrelRoll();
    EXPECT_NEAR(p.rollAngle, direction * 0.6f, 1e-6f);
    EXPECT_EQ(p.rollTarget, direction * twoPi);

    // 0.6 rad per 0.05 s frame: arrival on the eleventh frame.
    int frames = 1;
    while (p.rollAngle != p.rollTarget && frames < 100) {
        p.Fly(0.05f, Keys(""), {0.0f, 0.0f}, false, 1.0f);
        frames++;
    }
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(p.rollAngle, direction * twoPi);

    // The frame after arrival returns to idle.
    p.Fly(0.05f, Keys(""), {0.0f, 0.0f}, false, 1.0f);
    EXPECT_EQ(p.rollAngle, 0.0f);
    EXPECT_EQ(p.rollTarget, 0.0f);
}

// A new roll is accepted once the old one is nearly done: 0.08 rad short is close enough, 0.15 rad
// is not. Acceptance restarts the angle at zero with a full turn as target, while refusal must
// leave both values untouched.
TEST(PlayerBarrelRoll, TriggerIsAcceptedOnlyNearTheTarget) {
    struct Case {
        const char* what;
        float angle;
        float target;
        bool accepted;
    };
    const Case cases[] = {
        {"idle", 0.0f, 0.0f, true},
        {"arrived", twoPi, twoPi, true},
        {"arrived backward", -twoPi, -twoPi, true},
        {"last 0.08 rad", twoPi - 0.08f, twoPi, true},
        {"0.15 rad short", twoPi - 0.15f, twoPi, false},
        {"halfway backward", -3.0f, -twoPi, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.rollAngle = c.angle;
        p.rollTarget = c.target;
        p.TriggerBarrelRoll();
        if (c.accepted) {
            EXPECT_EQ(p.rollAngle, 0.0f);
            EXPECT_EQ(std::fabs(p.rollTarget), twoPi);
        } else {
            EXPECT_EQ(p.rollAngle, c.angle);
            EXPECT_EQ(p.rollTarget, c.target);
        }
    }
}

// An arrived roll keeps its full angle until the next step clears it. A trigger in that gap must
// reset the angle first, or the step would take the roll for a finished one and drop the new
// request.
TEST(PlayerBarrelRoll, TriggerInTheFrameAfterArrivalStartsANewRoll) {
    Player p;
    p.rollAngle = twoPi;
    p.rollTarget = twoPi;
    p.TriggerBarrelRoll();
    p.Fly(0.05f, Keys(""), {0.0f, 0.0f}, false, 1.0f);
    // Rolling again rather than being sent back to idle.
    EXPECT_NEAR(std::fabs(p.rollAngle), 0.6f, 1e-6f);
    EXPECT_EQ(std::fabs(p.rollTarget), twoPi);
}

TEST(PlayerBarrelRoll, RollsBothWays) {
    Player p;
    std::set<float> targets;
    for (int i = 0; i < 200; i++) {
        // Without the reset, the trigger would be refused from the second pass on, because the
        // previous roll has not advanced, and a single direction would be collected.
        p.ResetPosition();
        p.TriggerBarrelRoll();
        targets.insert(p.rollTarget);
    }
    // Comparing the whole set also rules out other values, such as a zero left by a refused
    // trigger.
    EXPECT_EQ(targets, (std::set<float>{-twoPi, twoPi}));
}

TEST(PlayerBarrelRoll, ResetPositionStopsARoll) {
    Player p;
    p.TriggerBarrelRoll();
    for (int i = 0; i < 4; i++) p.Fly(0.05f, Keys("Rw"), {20.0f, 20.0f}, false, 1.0f);
    // Confirms that the ship is in mid-roll and banked, so the zeros checked after the reset prove
    // something. Four steps have turned it 2.4 rad in either direction.
    ASSERT_NE(p.rollAngle, 0.0f);
    ASSERT_NE(p.bankTilt, 0.0f);
    p.ResetPosition();
    EXPECT_EQ(p.position.x, 0.0f);
    EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_EQ(p.velocity.x, 0.0f);
    EXPECT_EQ(p.velocity.y, 0.0f);
    EXPECT_EQ(p.bankTilt, 0.0f);
    EXPECT_EQ(p.pitchTilt, 0.0f);
    EXPECT_EQ(p.rollAngle, 0.0f);
    EXPECT_EQ(p.rollTarget, 0.0f);
    // One more step shows that the roll does not resume, as it would if the reset cleared the
    // angle but kept the target.
    p.Fly(0.05f, Keys(""), {0.0f, 0.0f}, false, 1.0f);
    EXPECT_EQ(p.rollAngle, 0.0f);
}

