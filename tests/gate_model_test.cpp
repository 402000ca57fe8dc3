// Gate kinds as plain objects: hue, neon colour, constructors, what the plate kinds
// load into the shader, and the shutter's breathing and pulsing.

#include "sim/gate.h"
#include "render/gate_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Checks the gate rules that need no window: the hue chosen from z, the bytes a hue turns into,
// the state a new gate starts in, the values a plate hands to its shader, and the shutter's motion
// over time. Most tests compare a call with a table of worked values. The hue rule comes back in
// the plate test, where a gate's z alone decides the expected hue. The tests share no state, so
// they can run in any order.
TEST(GateHue, AlternatesCyanAndGreenInBandsAlongZ)
{
    struct Case {
        float z;
        float hue;
    };
    // The band number is n = -0.17 * z cut to an integer; even bands give 180 and odd ones 120.
    // The rows with positive z tell truncation from floor: floor would turn -1.7 into -2 and -0.85
    // into -1, swapping both hues.
    const Case cases[] = {
        {0.0f, 180.0f},   // n = 0
        {-3.0f, 180.0f},  // n = 0.51
        {-6.0f, 120.0f},  // n = 1.02
        {-12.0f, 180.0f}, // n = 2.04
        {-35.0f, 120.0f}, // n = 5.95
        {10.0f, 120.0f},  // n = -1.7 truncates to -1, whose low bit is 1
        {-70.0f, 120.0f}, // n = 11.9
        {5.0f, 180.0f},   // n = -0.85 truncates to 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gate::GetHue(c.z), c.hue) << "z = " << c.z;
    }
}

TEST(GateNeon, SaturatedBytesAtNinetyPercentValue)
{
    struct Case {
        float hue;
        int r, g, b;
    };
    // Bytes are cut, not rounded: 0.9 * 255 = 229.5 gives 229, and a half-strength channel,
    // 114.75, gives 114. Hue 360 must wrap round to the red of hue 0.
    const Case cases[] = {
        {0.0f, 229, 0, 0},     {30.0f, 229, 114, 0},  {60.0f, 229, 229, 0},
        {90.0f, 114, 229, 0},  {120.0f, 0, 229, 0},   {180.0f, 0, 229, 229},
        {240.0f, 0, 0, 229},   {300.0f, 229, 0, 229}, {330.0f, 229, 0, 114},
        {360.0f, 229, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 1 makes a channel that is expected to be 0 fail if the call leaves it
        // unwritten.
        unsigned char r = 1, g = 1, b = 1;
        GetNeonRGB(c.hue, r, g, b);
        EXPECT_EQ(r, c.r) << "hue " << c.hue;
        EXPECT_EQ(g, c.g) << "hue " << c.hue;
        EXPECT_EQ(b, c.b) << "hue " << c.hue;
    }
}

TEST(GateKinds, NewGatesAreUnpassedAndCarryTheirKind)
{
    // The order here must match both kinds below and the numeric values of GateType.
    std::unique_ptr<Gate> gates[] = {
        std::make_unique<StandardGate>(1.0f, 2.0f, -3.0f, 0.1f, 0.5f, -0.5f, 2.0f, 1.5f),
        std::make_unique<CircleHoleGate>(1.0f, 2.0f, -3.0f, 0.1f, 0.5f, -0.5f, 1.8f),
        std::make_unique<DualHoleGate>(1.0f, 2.0f, -3.0f, 0.0f, 2.0f, 0.0f, -2.0f, 0.0f, 1.4f, 1.4f),
        std::make_unique<SweeperGate>(1.0f, 2.0f, -3.0f, 0.2f, 0.7f, 0.6f),
        std::make_unique<CrossGate>(1.0f, 2.0f, -3.0f, -0.2f, 0.7f, 0.5f),
        std::make_unique<ShutterGate>(1.0f, 2.0f, -3.0f, 0.0f, 1.2f),
    };
    const GateType kinds[] = {GateType::STANDARD, GateType::CIRCLE_HOLE, GateType::DUAL_HOLE,
                              GateType::SWEEPER, GateType::CROSS, GateType::SHUTTER};
    for (int i = 0; i < 6; i++) {
        EXPECT_FALSE(gates[i]->passed);
        EXPECT_EQ(gates[i]->type, kinds[i]);
        // Pins the enum's numbers, so reordering GateType fails here even if the constructors
        // still agree with it.
        EXPECT_EQ(static_cast<int>(gates[i]->type), i);
        EXPECT_EQ(gates[i]->x, 1.0f);
        EXPECT_EQ(gates[i]->y, 2.0f);
        EXPECT_EQ(gates[i]->z, -3.0f);
    }
    // The cast is unchecked and holds only while slot 2 is the dual gate.
    const auto* dual = static_cast<const DualHoleGate*>(gates[2].get());
    EXPECT_EQ(dual->hole1X, 2.0f);
    EXPECT_EQ(dual->hole2X, -2.0f);
    EXPECT_EQ(dual->holeWidth, 1.4f);
}

TEST(GatePlateUniforms, HalfSizesHueAndPassedFlag)
{
    // The 3 by 2 hole must arrive as half sizes 1.5 and 1; z = -6 lies in band 1, hence hue 120.
    StandardGate standard(0.0f, 0.0f, -6.0f, 0.0f, 0.5f, -1.0f, 3.0f, 2.0f);
    PlateUniforms s = PlateUniformsOf(standard);
    EXPECT_EQ(s.holeShape, 0);
    EXPECT_EQ(s.holeRect.x, 0.5f);
    EXPECT_EQ(s.holeRect.y, -1.0f);
    EXPECT_EQ(s.holeRect.z, 1.5f);
    EXPECT_EQ(s.holeRect.w, 1.0f);
    EXPECT_EQ(s.gateHue, 120.0f);
    EXPECT_EQ(s.passed, 0.0f);

    CircleHoleGate circle(0.0f, 0.0f, -3.0f, 0.0f, 1.0f, 2.0f, 2.4f);
    // Must be set before PlateUniformsOf is called, since the result is a separate value holding
    // the flag as 0 or 1.
    circle.passed = true;
    PlateUniforms c = PlateUniformsOf(circle);
    EXPECT_EQ(c.holeShape, 1);
    EXPECT_EQ(c.holeRect.x, 1.0f);
    EXPECT_EQ(c.holeRect.y, 2.0f);
    // The gate's 2.4 is a diameter; its half, the radius, fills both size slots.
    EXPECT_FLOAT_EQ(c.holeRect.z, 1.2f);
    EXPECT_FLOAT_EQ(c.holeRect.w, 1.2f);
    EXPECT_EQ(c.gateHue, 180.0f);
    EXPECT_EQ(c.passed, 1.0f);

    DualHoleGate dual(0.0f, 0.0f, -35.0f, 0.0f, 2.0f, 1.0f, -2.0f, -1.0f, 1.4f, 1.2f);
    PlateUniforms d = PlateUniformsOf(dual);
    EXPECT_EQ(d.holeShape, 2);
    EXPECT_EQ(d.holeRect.x, 2.0f);
    EXPECT_EQ(d.holeRect.y, 1.0f);
    EXPECT_EQ(d.holeRect2.x, -2.0f);
    EXPECT_EQ(d.holeRect2.y, -1.0f);
    EXPECT_FLOAT_EQ(d.holeRect.z, 0.7f);
    EXPECT_FLOAT_EQ(d.holeRect.w, 0.6f);
    // Both holes share one size, so the second rectangle repeats the first one's half sizes.
    EXPECT_EQ(d.holeRect2.z, d.holeRect.z);
    EXPECT_EQ(d.holeRect2.w, d.holeRect.w);
    EXPECT_EQ(d.gateHue, 120.0f);
}

TEST(ShutterBreathing, OpeningBetweenFloorAndThree)
{
    const float halfPi = 1.5707964f;
    struct Case {
        float time, phase, radius;
    };
    // The radius is 1.5 * sin(1.2 * time + phase) + 1.5, held at 0.5 or more. For phase -1 the
    // sine is about -0.84, which would give 0.24, so the floor applies.
    const Case cases[] = {
        {0.0f, halfPi, 3.0f},          // widest
        {0.0f, -halfPi, 0.5f},         // at its floor (1.5 * -1 + 1.5 = 0 is held up at 0.5)
        {0.0f, 0.0f, 1.5f},            // half open
        {halfPi / 1.2f, 0.0f, 3.0f},   // the time drives it like the phase does
        {0.0f, -1.0f, 0.5f},           // sine below -2/3 stays on the floor
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ShutterOpeningRadius(c.time, c.phase), c.radius, 1e-5f)
            << "time " << c.time << " phase " << c.phase;
    }
    // Everywhere in a period the radius stays within its bounds.
    for (int i = 0; i < 1000; i++) {
        // A period lasts 2 * pi / 1.2, about 5.24, so times up to 9.99 pass through both the
        // widest point and the floor.
        float r = ShutterOpeningRadius(static_cast<float>(i) * 0.01f, 0.3f);
        EXPECT_GE(r, 0.5f);
        EXPECT_LE(r, 3.0f);
    }
}

TEST(ShutterPulse, FaceAndWallAlphas)
{
    const float pi = 3.14159265f;
    unsigned char brightest = ShutterFaceAlpha(pi / 6.0f);  // sin(3t) = 1
    unsigned char faintest = ShutterFaceAlpha(pi / 2.0f);   // sin(3t) = -1
    EXPECT_EQ(brightest, 220);
    // The wall takes the face's alpha, not the time, and keeps 0.7 of it: 220 gives 154 and 140
    // gives 98.
    EXPECT_EQ(ShutterWallAlpha(brightest), 154);
    EXPECT_EQ(faintest, 140);
    EXPECT_EQ(ShutterWallAlpha(faintest), 98);
    // At time 0 the sine is 0, leaving the middle of the pulse, 40 away from either extreme.
    EXPECT_EQ(ShutterFaceAlpha(0.0f), 180);
}

}  // namespace
