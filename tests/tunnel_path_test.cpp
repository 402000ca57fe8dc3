// The tunnel's path: centre and bank as pure functions of depth.

#include "render/tunnel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PathCase {
    float z;
    // The roll is in radians.
    float x, y, roll;
};

TEST(TunnelPathTest, KnownDepths)
{
    const PathCase cases[] = {
        {0.0f, 2.5f, 3.8f, 0.4375f},
        {-35.0f, -1.5318f, -2.8262f, 0.002545f},
        {-100.0f, 2.3159f, -3.3162f, 0.23776f},
    };
    for (const PathCase& c : cases) {
        Vector2 centre = Tunnel::GetCenter(c.z);
        EXPECT_NEAR(centre.x, c.x, 1e-4f) << "z=" << c.z;
        EXPECT_NEAR(centre.y, c.y, 1e-4f) << "z=" << c.z;
        EXPECT_NEAR(Tunnel::GetRoll(c.z), c.roll, 1e-5f) << "z=" << c.z;
    }
}

TEST(TunnelPathTest, StaysWithinItsAmplitudesAndRepeatsExactly)
{
    for (float z = -20000.0f; z <= 20000.0f; z += 3.7f) {
        Vector2 c = Tunnel::GetCenter(z);
        float r = Tunnel::GetRoll(z);
        // ASSERT stops the sweep of over ten thousand depths at its first failure.
        ASSERT_LE(std::fabs(c.x), 6.0f + 1e-4f);
        ASSERT_LE(std::fabs(c.y), 8.1f + 1e-4f);
        ASSERT_LE(std::fabs(r), 0.5625f + 1e-5f);
        // Same depth, same answer, whatever was asked in between.
        Vector2 again = Tunnel::GetCenter(z);
        ASSERT_EQ(again.x, c.x);
        ASSERT_EQ(again.y, c.y);
        ASSERT_EQ(Tunnel::GetRoll(z), r);
    }
}

TEST(TunnelPathTest, RollIsTheScaledSidewaysSlope)
{
    for (float z = -500.0f; z <= 500.0f; z += 25.0f) {
        const float h = 0.01f;
        // Central difference over 0.02 units of depth. At z 0 the roll 0.4375 means a slope of
        // 0.175. Near z 500 neighbouring floats lie about 3e-5 apart, so the real spacing strays
        // slightly from 0.02, which the wider tolerance absorbs.
        float slope = (Tunnel::GetCenter(z + h).x - Tunnel::GetCenter(z - h).x) / (2.0f * h);
        EXPECT_NEAR(Tunnel::GetRoll(z), 2.5f * slope, 2e-3f) << "z=" << z;
    }
}

TEST(TunnelPathTest, PlacementRotatesTheOffsetIntoTheBankedCrossSection)
{
    const float z = 0.0f;  // roll 0.4375 here
    // With no offset the roll has no effect, so this checks the centre alone.
    Vector3 onAxis = Tunnel::PlaceInCrossSection(0.0f, 0.0f, z);
    EXPECT_FLOAT_EQ(onAxis.x, 2.5f);
    EXPECT_FLOAT_EQ(onAxis.y, 3.8f);
    EXPECT_FLOAT_EQ(onAxis.z, z);
    // A unit along x turns by the roll to (0.9058, 0.4237), landing near (3.4058, 4.2237).
    Vector3 right = Tunnel::PlaceInCrossSection(1.0f, 0.0f, z);
    EXPECT_NEAR(right.x - 2.5f, std::cos(0.4375f), 1e-5f);
    EXPECT_NEAR(right.y - 3.8f, std::sin(0.4375f), 1e-5f);
    // A unit along y turns the same way to (-0.4237, 0.9058); the minus sign fixes the direction
    // of the bank.
    Vector3 up = Tunnel::PlaceInCrossSection(0.0f, 1.0f, z);
    EXPECT_NEAR(up.x - 2.5f, -std::sin(0.4375f), 1e-5f);
    EXPECT_NEAR(up.y - 3.8f, std::cos(0.4375f), 1e-5f);
}

}  // namespace
