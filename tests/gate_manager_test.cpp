// The gate field without a window: spawning and its kind mix, removal behind the
// camera, the passage check that scores or ends a run, and the hue bracketing.

#include "sim/gate.h"
#include "render/tunnel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Spawns exactly one gate per call: the camera always sits 69 units behind the next
// spawn point, and every spacing is at least 10.
void SpawnOne(GateManager& manager, int sectors)
{
    // Spawning covers points less than 70 ahead of the camera. The point at 69 is therefore
    // filled, while the one after it is at least 79 ahead and waits for the next call, so
    // gates.back() is the gate just made.
    manager.SpawnGates(manager.nextSpawnZ + 69.0f, sectors);
}

TEST(GateSpawning, RunStartsWithOneStandardGateAt35ThenAt70)
{
    GateManager manager;
    manager.Reset();
    // From 9.8 the point at -35 is 44.8 ahead and gets a gate, while the next at -70 is 79.8 ahead
    // and does not.
    manager.SpawnGates(9.8f, 0);  // the camera after the first frame of a run
    ASSERT_EQ(manager.gates.size(), 1u);
    const Gate* first = manager.gates[0].get();
    EXPECT_EQ(first->type, GateType::STANDARD);
    EXPECT_EQ(first->z, -35.0f);
    Vector2 c = Tunnel::GetCenter(-35.0f);
    EXPECT_EQ(first->x, c.x);
    EXPECT_EQ(first->y, c.y);
    EXPECT_FALSE(first->passed);
    EXPECT_EQ(manager.nextSpawnZ, -70.0f);

    manager.SpawnGates(0.0f, 0);  // -70 is exactly 70 ahead: not yet
    EXPECT_EQ(manager.gates.size(), 1u);
    // One hundredth further on, -70 is 69.99 ahead, so the strict limit lets it through.
    manager.SpawnGates(-0.01f, 0);
    ASSERT_EQ(manager.gates.size(), 2u);
    EXPECT_EQ(manager.gates[1]->z, -70.0f);
    EXPECT_EQ(manager.gates[1]->type, GateType::STANDARD);
}

TEST(GateSpawning, SpacingShrinksWithScoreAndDividesByDensity)
{
    struct Case {
        int sectors;
        float density;
        float step;
    };
    // The steps at density 1 follow 35 - 0.3 per sector: 10 sectors give 32 and 43 give 22.1,
    // while 44 would give 21.8 and is held at 22. Density divides the result after that floor, so
    // 150 sectors at 2.2 give 22 / 2.2 = 10.
    const Case cases[] = {
        {0, 1.0f, 35.0f},
        {10, 1.0f, 32.0f},
        {43, 1.0f, 22.1f},
        {44, 1.0f, 22.0f},        // the floor of the spacing
        {100, 1.0f, 22.0f},
        {0, 2.0f, 17.5f},
        {100, 1.8f, 22.0f / 1.8f},
        {150, 2.2f, 10.0f},       // the densest field of a run
        {0, 0.01f, 35.0f},        // a density of 0.01 or less is ignored
        {0, 0.0f, 35.0f},
        {0, -1.0f, 35.0f},
        {0, 0.02f, 35.0f / 0.02f},
    };
    for (const Case& c : cases) {
        GateManager manager;
        manager.Reset();
        manager.SetSpawnDensity(c.density);
        // The setter keeps the value exactly as given, even 0 or -1, so the guard against tiny
        // densities has to act where the step is worked out.
        EXPECT_EQ(manager.spawnDensity, c.density);
        manager.SpawnGates(9.8f, c.sectors);
        ASSERT_FALSE(manager.gates.empty());
        EXPECT_EQ(manager.gates[0]->z, -35.0f);
        // The first gate stands at -35 whatever the step, and each gate moves the spawn point on
        // by one step. With a step of 10 the camera at 9.8 gets gates at -35, -45 and -55, which
        // leaves the next point at -65.
        float expectedNext = -35.0f - c.step * static_cast<float>(manager.gates.size());
        EXPECT_NEAR(manager.nextSpawnZ, expectedNext, 1e-3f) << "sectors " << c.sectors << " density " << c.density;
        // Every gate placed in one call lies within 70 of the camera, the next point beyond.
        EXPECT_GT(manager.gates.back()->z + 70.0f, 9.8f);
        EXPECT_LE(manager.nextSpawnZ + 70.0f, 9.8f);
        // Wide steps place just one gate in the first call, so one more is added to give the loop
        // below a pair to measure.
        SpawnOne(manager, c.sectors);
        for (size_t i = 1; i < manager.gates.size(); i++) {
            EXPECT_NEAR(manager.gates[i - 1]->z - manager.gates[i]->z, c.step, 1e-3f)
                << "sectors " << c.sectors << " density " << c.density;
        }
    }
}

// Density, score and camera are all moved away from their starting values first, so a Reset that
// left the gates, the spawn point or the density alone would show up here.
TEST(GateSpawning, ResetEmptiesTheFieldAndRestoresTheStart)
{
    GateManager manager;
    manager.SetSpawnDensity(2.0f);
    manager.SpawnGates(-500.0f, 60);
    ASSERT_GT(manager.gates.size(), 5u);
    manager.Reset();
    EXPECT_TRUE(manager.gates.empty());
    EXPECT_EQ(manager.nextSpawnZ, -35.0f);
    EXPECT_EQ(manager.spawnDensity, 1.0f);
    EXPECT_EQ(manager.baseSpacing, 35.0f);
}

TEST(GateSpawning, EarlyGatesAreStandardSquaresNearTheCentre)
{
    for (int sectors = 0; sectors <= 3; sectors++) {
        GateManager manager;
        // The hole shrinks by 0.015 per sector, from 2.0 at the start to 1.955 at 3 sectors. Width
        // and height are both compared with this one side because early holes are square.
        float side = 2.0f - 0.015f * static_cast<float>(sectors);
        // The expected share of turning gates is about 0.684. Over 2000 draws its standard
        // deviation is about 0.010, so the tolerance of 0.05 leaves nearly five of them and a
        // chance failure is very unlikely.
        int spinning = 0;
        for (int i = 0; i < 2000; i++) {
            SpawnOne(manager, sectors);
            const Gate* gate = manager.gates.back().get();
            ASSERT_EQ(gate->type, GateType::STANDARD) << "sectors " << sectors;
            const auto* s = static_cast<const StandardGate*>(gate);
            EXPECT_FLOAT_EQ(s->holeWidth, side);
            EXPECT_FLOAT_EQ(s->holeHeight, side);
            EXPECT_LE(std::fabs(s->holeX), 3.0f);
            EXPECT_LE(std::fabs(s->holeY), 3.0f);
            EXPECT_LE(std::fabs(s->rotationSpeed), 0.4f);
            if (s->rotationSpeed != 0.0f) spinning++;
        }
        // R(0, 100) > 30 in 70 of 101 draws, and then 80 of 81 spins are non-zero.
        EXPECT_NEAR(spinning / 2000.0, 70.0 / 101.0 * 80.0 / 81.0, 0.05);
    }
}

TEST(GateSpawning, KindParametersFollowTheScore)
{
    // The score must be 26 or more for all six kinds to be drawn, and low enough that hole sizes
    // are still above their floor, so the sloping part of the size rule is what gets checked.
    const int sectors = 30;
    const float hs = 2.0f - 0.45f;  // hole scale at 30 sectors
    GateManager manager;
    std::map<GateType, int> seen;
    // Indexed by the sign of the speed: slot 0 records a negative turn and slot 1 a positive one.
    // Both must be set by the end of the draws.
    bool crossTurnsBothWays[2] = {false, false};
    bool sweeperTurnsBothWays[2] = {false, false};
    for (int i = 0; i < 5000; i++) {
        SpawnOne(manager, sectors);
        const Gate* gate = manager.gates.back().get();
        Vector2 c = Tunnel::GetCenter(gate->z);
        EXPECT_EQ(gate->x, c.x);
        EXPECT_EQ(gate->y, c.y);
        seen[gate->type]++;
        switch (gate->type) {
            case GateType::SHUTTER: {
                const auto* g = static_cast<const ShutterGate*>(gate);
                EXPECT_EQ(g->rotationSpeed, 0.0f);
                EXPECT_GE(g->phase, 0.0f);
                EXPECT_LE(g->phase, 6.28f);
                break;
            }
            case GateType::CROSS: {
                const auto* g = static_cast<const CrossGate*>(gate);
                // At 30 sectors the bar is still thinner than the 0.8 it has at 200 sectors, so
                // this value pins the growth and not the limit.
                EXPECT_FLOAT_EQ(g->thickness, 0.7f);
                EXPECT_GE(g->angleOffset, 0.0f);
                EXPECT_LE(g->angleOffset, 3.14f);
                // Size and sign of the speed are checked apart. The lower bound on the size means
                // a cross is always turning, unlike a standard gate, whose speed may be 0.
                EXPECT_GE(std::fabs(g->rotationSpeed), 0.1f);
                EXPECT_LE(std::fabs(g->rotationSpeed), 0.3f);
                crossTurnsBothWays[g->rotationSpeed > 0.0f] = true;
                break;
            }
            case GateType::SWEEPER: {
                const auto* g = static_cast<const SweeperGate*>(gate);
                EXPECT_FLOAT_EQ(g->thickness, 0.95f);
                EXPECT_GE(g->angleOffset, 0.0f);
                EXPECT_LE(g->angleOffset, 6.28f);
                EXPECT_GE(std::fabs(g->rotationSpeed), 0.15f);
                EXPECT_LE(std::fabs(g->rotationSpeed), 0.4f);
                sweeperTurnsBothWays[g->rotationSpeed > 0.0f] = true;
                break;
            }
            case GateType::DUAL_HOLE: {
                const auto* g = static_cast<const DualHoleGate*>(gate);
                EXPECT_EQ(g->rotationSpeed, 0.0f);
                // Mirror images through the centre, 3 to 6 apart.
                EXPECT_EQ(g->hole2X, -g->hole1X);
                EXPECT_EQ(g->hole2Y, -g->hole1Y);
                // Because the holes mirror each other through the centre, their distance is twice
                // the first hole's distance from it: holes at (1.5, 0) and (-1.5, 0) are 3 apart.
                // The bounds below allow 1e-4 for float rounding.
                float apart = 2.0f * std::hypot(g->hole1X, g->hole1Y);
                EXPECT_GE(apart, 3.0f - 1e-4f);
                EXPECT_LE(apart, 6.0f + 1e-4f);
                // The other hole kinds scale from the standard size: at 30 sectors that is 1.55,
                // so a twin hole is 0.7 * 1.55 = 1.085 wide and a circle 0.9 * 1.55 = 1.395
                // across.
                EXPECT_FLOAT_EQ(g->holeWidth, 0.7f * hs);
                EXPECT_EQ(g->holeHeight, g->holeWidth);
                break;
            }
            case GateType::CIRCLE_HOLE: {
                const auto* g = static_cast<const CircleHoleGate*>(gate);
                EXPECT_FLOAT_EQ(g->holeDiameter, 0.9f * hs);
                EXPECT_LE(std::fabs(g->holeX), 2.5f);
                EXPECT_LE(std::fabs(g->holeY), 2.5f);
                EXPECT_LE(std::fabs(g->rotationSpeed), 0.4f);
                break;
            }
            case GateType::STANDARD: {
                const auto* g = static_cast<const StandardGate*>(gate);
                EXPECT_FLOAT_EQ(g->holeWidth, hs);
                EXPECT_EQ(g->holeHeight, g->holeWidth);
                break;
            }
        }
        // The manager owns its gates, so a Reset leaves the gate pointer dangling and has to come
        // after its last use in the round. It also keeps the list short and z near the origin,
        // where floats are finer.
        if (manager.gates.size() >= 500) manager.Reset();
    }
    // The checks in the switch run only for kinds that turn up, so this makes sure none was
    // skipped. The rarest kinds have 10 of 101 shares, or about 495 of the 5000 draws.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(crossTurnsBothWays[0] && crossTurnsBothWays[1]);
    EXPECT_TRUE(sweeperTurnsBothWays[0] && sweeperTurnsBothWays[1]);
}

TEST(GateSpawning, SizesReachTheirFloorsAtHighScores)
{
    // At 200 sectors the sloping rule would give a hole of 2 - 3 = -1, so the floor of 1.5 must
    // hold; circles and twin holes follow at 0.9 and 0.7 of it. Bars grow with the score instead,
    // so 0.8 and 1.2 are their upper limits.
    GateManager manager;
    for (int i = 0; i < 3000; i++) {
        SpawnOne(manager, 200);
        const Gate* gate = manager.gates.back().get();
        if (gate->type == GateType::STANDARD) {
            EXPECT_FLOAT_EQ(static_cast<const StandardGate*>(gate)->holeWidth, 1.5f);
        } else if (gate->type == GateType::CIRCLE_HOLE) {
            EXPECT_FLOAT_EQ(static_cast<const CircleHoleGate*>(gate)->holeDiameter, 1.35f);
        } else if (gate->type == GateType::DUAL_HOLE) {
            EXPECT_FLOAT_EQ(static_cast<const DualHoleGate*>(gate)->holeWidth, 1.05f);
        } else if (gate->type == GateType::CROSS) {
            EXPECT_FLOAT_EQ(static_cast<const CrossGate*>(gate)->thickness, 0.8f);
        } else if (gate->type == GateType::SWEEPER) {
            EXPECT_FLOAT_EQ(static_cast<const SweeperGate*>(gate)->thickness, 1.2f);
        }
        if (manager.gates.size() >= 500) manager.Reset();
    }
}

// Each score band's kind shares, in 101sts, over many draws of raylib's own sequence.
TEST(GateSpawning, KindMixPerScoreBand)
{
    struct Band {
        int sectors;
        // The order must match the numeric values of GateType, since the counts are indexed by
        // casting the type. Each row adds up to 101, the number of values a draw from 0 to 100
        // inclusive can take.
        int shares[6];  // Standard, CircleHole, DualHole, Sweeper, Cross, Shutter
    };
    // Each pair holds the first and last score of one band, so a threshold moved by a single
    // sector is caught. The last band has no upper end, and 120 stands in for any high score.
    const Band bands[] = {
        {0, {101, 0, 0, 0, 0, 0}},   {3, {101, 0, 0, 0, 0, 0}},
        {4, {36, 65, 0, 0, 0, 0}},   {8, {36, 65, 0, 0, 0, 0}},
        {9, {36, 10, 55, 0, 0, 0}},  {15, {36, 10, 55, 0, 0, 0}},
        {16, {36, 10, 20, 35, 0, 0}}, {20, {36, 10, 20, 35, 0, 0}},
        {21, {36, 10, 20, 15, 20, 0}}, {25, {36, 10, 20, 15, 20, 0}},
        {26, {36, 10, 20, 15, 10, 10}}, {120, {36, 10, 20, 15, 10, 10}},
    };
    // 300 draws for each of the 101 values, so a share of 10 should come up about 3000 times.
    const int draws = 30300;
    for (const Band& band : bands) {
        GateManager manager;
        int counts[6] = {};
        for (int i = 0; i < draws; i++) {
            SpawnOne(manager, band.sectors);
            counts[static_cast<int>(manager.gates.back()->type)]++;
            if (manager.gates.size() >= 1000) manager.Reset();
        }
        for (int k = 0; k < 6; k++) {
            double expected = band.shares[k] / 101.0;
            double share = static_cast<double>(counts[k]) / draws;
            // Four and a half standard deviations of a binomial share, and exact zeros.
            double tolerance = 4.5 * std::sqrt(expected * (1.0 - expected) / draws);
            // A kind with no share must never appear, not even once. For a share of 36 the
            // tolerance is about 0.012, or some 375 draws either way; for a share of 101 it is 0,
            // so every draw must be that kind.
            if (band.shares[k] == 0) {
                EXPECT_EQ(counts[k], 0) << "sectors " << band.sectors << " kind " << k;
            } else {
                EXPECT_NEAR(share, expected, tolerance) << "sectors " << band.sectors << " kind " << k;
            }
        }
    }
}

// The camera flies towards negative z, so a gate behind it has the larger z. A gate is dropped
// only when its z is strictly greater than the camera's plus 10: with the camera at -50, -40 stays
// and -39.999 goes.
TEST(GateRemoval, KeepsTenBehindAndDropsBeyond)
{
    struct Case {
        float cameraZ;
        float gateZ;
        bool kept;
    };
    const Case cases[] = {
        {0.0f, 10.0f, true},
        {0.0f, 10.001f, false},
        {-50.0f, -40.0f, true},
        {-50.0f, -39.999f, false},
        {-50.0f, -60.0f, true},  // ahead of the camera
    };
    for (const Case& c : cases) {
        GateManager manager;
        manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, c.gateZ, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));
        manager.RemoveOldGates(c.cameraZ);
        EXPECT_EQ(manager.gates.size(), c.kept ? 1u : 0u) << "camera " << c.cameraZ << " gate " << c.gateZ;
    }
}

TEST(GateRemoval, DropsLeftBehindGatesFromTheFrontOnly)
{
    GateManager manager;
    for (float z : {30.0f, 20.0f, 5.0f, -20.0f}) {
        manager.gates.push_back(std::make_unique<SweeperGate>(0.0f, 0.0f, z, 0.0f, 0.0f, 0.5f));
    }
    manager.RemoveOldGates(0.0f);
    ASSERT_EQ(manager.gates.size(), 2u);
    EXPECT_EQ(manager.gates[0]->z, 5.0f);
    EXPECT_EQ(manager.gates[1]->z, -20.0f);

    // The field keeps its nearest-first order, so a far-behind gate after a kept one
    // waits for the front to go.
    manager.gates.push_back(std::make_unique<SweeperGate>(0.0f, 0.0f, 50.0f, 0.0f, 0.0f, 0.5f));
    // The front gate at z 5 is kept, which ends the removal there, so the gate at 50 stays
    // although it is far past the limit. A sweep of the whole list would leave two gates.
    manager.RemoveOldGates(0.0f);
    EXPECT_EQ(manager.gates.size(), 3u);
}

TEST(GateRemoval, ARunKeepsTheFieldBetweenTenBehindAndSeventyAhead)
{
    GateManager manager;
    manager.Reset();
    float cameraZ = 9.8f;
    size_t most = 0;
    for (int frame = 0; frame < 4000; frame++) {
        // A sector every 20 frames takes the run to 199, well past the 150 sectors where density
        // reaches 2.2 and the 140 where speed reaches 0.55 per frame.
        int sectors = frame / 20;
        float s = static_cast<float>(sectors);
        manager.SetSpawnDensity(std::fmin(s * 0.008f + 1.0f, 2.2f));
        cameraZ -= std::fmin(0.0025f * s, 0.35f) + 0.2f;
        manager.SpawnGates(cameraZ, sectors);
        manager.RemoveOldGates(cameraZ);
        for (const auto& gate : manager.gates) {
            EXPECT_LE(gate->z, cameraZ + 10.0f);
            EXPECT_GT(gate->z, cameraZ - 70.0f);
        }
        most = std::max(most, manager.gates.size());
    }
    // At the densest the gates stand 10 apart in a window 80 long, which holds about 8. The range
    // of 7 to 9 leaves room for rounding at both ends.
    EXPECT_LE(most, 9u);
    EXPECT_GE(most, 7u);
}

// What the run makes of the passage checks of its frames.
struct Frame {
    bool detected = false;
    int sectors = 0;
};

// Results pile up in the frame: passes are added and a detection is set but never cleared, so one
// Frame can be carried through several calls and a later clean pass does not hide an earlier hit.
void Judge(GateManager& manager, float planeZ, float shipX, float shipY, float radius, Frame& f, float time)
{
    GatePassage passage = manager.CheckCollisions(planeZ, shipX, shipY, radius, time);
    f.sectors += passage.passed;
    if (passage.detected) f.detected = true;
}

TEST(GatePassage, JudgedOnceWhenTheShipsPlaneReachesIt)
{
    GateManager manager;
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));
    Frame f;
    // Camera at -31.99: the ship's plane is at -34.99, still short of the gate.
    Judge(manager, -31.99f - 3.0f, 0.0f, -0.5f, 0.35f, f, 0.0f);
    EXPECT_FALSE(manager.gates[0]->passed);
    EXPECT_EQ(f.sectors, 0);
    // Camera at -32: level with it.
    Judge(manager, -32.0f - 3.0f, 0.0f, -0.5f, 0.35f, f, 0.0f);
    // The values -32, 3 and -35 are exact in float, so this is the true case of equality: a plane
    // level with the gate already counts as having reached it.
    EXPECT_TRUE(manager.gates[0]->passed);
    EXPECT_EQ(f.sectors, 1);
    EXPECT_FALSE(f.detected);
    // Never again, even from a position that would hit it.
    Judge(manager, -40.0f, 4.0f, 4.0f, 0.35f, f, 0.0f);
    EXPECT_EQ(f.sectors, 1);
    EXPECT_FALSE(f.detected);
}

TEST(GatePassage, AHitEndsTheRunAndStillMarksTheGate)
{
    GateManager manager;
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));
    Frame f;
    // Starting from 7 shows that a hit neither adds a sector nor wipes those already earned.
    f.sectors = 7;
    Judge(manager, -35.5f, 3.0f, 0.0f, 0.35f, f, 0.0f);
    EXPECT_TRUE(f.detected);
    EXPECT_EQ(f.sectors, 7);
    EXPECT_TRUE(manager.gates[0]->passed);
}

TEST(GatePassage, TwoGatesInOneFrameAreBothJudged)
{
    GateManager manager;
    // Nearest first: a hit on the first, a clean pass through the second.
    manager.gates.push_back(std::make_unique<SweeperGate>(0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.5f));
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -36.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -80.0f, 0.0f, 5.0f, 5.0f, 1.0f, 1.0f));
    Frame f;
    Judge(manager, -37.0f, 0.0f, 0.0f, 0.35f, f, 0.0f);
    // The bar through the centre is hit first, yet the loop goes on to the gate at -36 and counts
    // its pass. Detection and count are independent, so both can be set by one call.
    EXPECT_TRUE(f.detected);
    EXPECT_EQ(f.sectors, 1);
    EXPECT_TRUE(manager.gates[0]->passed);
    EXPECT_TRUE(manager.gates[1]->passed);
    EXPECT_FALSE(manager.gates[2]->passed);  // still ahead

    // Two clean passes in one frame count two.
    GateManager clean;
    clean.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));
    clean.gates.push_back(std::make_unique<CircleHoleGate>(0.0f, 0.0f, -36.0f, 0.0f, 0.0f, 0.0f, 2.0f));
    Frame g;
    Judge(clean, -37.0f, 0.0f, 0.0f, 0.35f, g, 0.0f);
    EXPECT_FALSE(g.detected);
    EXPECT_EQ(g.sectors, 2);
}

TEST(GatePassage, ASpinningGateIsJudgedAtTheGivenTime)
{
    const float quarterTurnPerSecond = 1.5707964f;
    struct Case {
        float time;
        bool hit;
    };
    // The hole starts at (2, 0) and is a quarter turn on at time 1; the ship waits at (0, 2).
    for (Case c : {Case{0.0f, true}, Case{1.0f, false}}) {
        // Each time needs a fresh manager, because a gate once judged is marked passed and would
        // be skipped on the second call.
        GateManager manager;
        manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -35.0f, quarterTurnPerSecond, 2.0f, 0.0f, 1.0f, 1.0f));
        Frame f;
        Judge(manager, -35.0f, 0.0f, 2.0f, 0.1f, f, c.time);
        EXPECT_EQ(f.detected, c.hit) << "time " << c.time;
        EXPECT_EQ(f.sectors, c.hit ? 0 : 1);
    }
}

TEST(GatePassage, ACleanPassReportsNoDetection)
{
    GateManager manager;
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));
    // Called without Judge, so the returned values are seen as they are: passed is the number of
    // gates cleared in this one call, not a running total.
    GatePassage passage = manager.CheckCollisions(-35.0f, 0.0f, 0.0f, 0.35f, 0.0f);
    EXPECT_FALSE(passage.detected);
    EXPECT_EQ(passage.passed, 1);
}

// No test expects -1 in any field, so an output that GetBracketingHues failed to write shows up as
// a mismatch.
struct Bracket {
    float behindHue = -1.0f;
    float aheadHue = -1.0f;
    float behindZ = -1.0f;
    float aheadZ = -1.0f;
};

Bracket BracketOf(const GateManager& manager, float cameraZ)
{
    Bracket b;
    manager.GetBracketingHues(cameraZ, b.behindHue, b.aheadHue, b.behindZ, b.aheadZ);
    return b;
}

TEST(GateBracketing, NoGates)
{
    GateManager manager;
    Bracket b = BracketOf(manager, -20.0f);
    // With no gate to go by, both hues are 0 and the positions are made up from the camera: 10
    // behind it and 50 ahead, so -20 gives -10 and -70.
    EXPECT_EQ(b.behindHue, 0.0f);
    EXPECT_EQ(b.aheadHue, 0.0f);
    EXPECT_EQ(b.behindZ, -10.0f);
    EXPECT_EQ(b.aheadZ, -70.0f);
}

TEST(GateBracketing, OnlyAheadTakesTheNearestAheadForBoth)
{
    GateManager manager;
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));  // 120
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -70.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));  // 180
    Bracket b = BracketOf(manager, 9.8f);
    EXPECT_EQ(b.aheadHue, 120.0f);
    EXPECT_EQ(b.behindHue, 120.0f);
    EXPECT_EQ(b.aheadZ, -35.0f);
    // The missing side borrows the hue of the nearest gate ahead, but its position comes from the
    // camera: 9.8 + 10 = 19.8.
    EXPECT_FLOAT_EQ(b.behindZ, 19.8f);
}

TEST(GateBracketing, OnlyBehindTakesTheNearestBehindForBoth)
{
    GateManager manager;
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));  // 120
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -41.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));  // 180
    Bracket b = BracketOf(manager, -42.0f);
    EXPECT_EQ(b.behindHue, 180.0f);
    EXPECT_EQ(b.aheadHue, 180.0f);
    EXPECT_EQ(b.behindZ, -41.0f);
    // With nothing ahead, the position is 50 beyond the camera: -42 - 50 = -92. The hue comes from
    // the gate at -41, the nearer of the two behind.
    EXPECT_EQ(b.aheadZ, -92.0f);
}

TEST(GateBracketing, NearestOnEachSideAndLevelCountsAsAhead)
{
    GateManager manager;
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -6.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));   // 120
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -12.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));  // 180
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));  // 120
    manager.gates.push_back(std::make_unique<StandardGate>(0.0f, 0.0f, -41.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f));  // 180

    // The camera sits between the two middle gates, 8 past the one at -12 and 15 short of the one
    // at -35. The outer gates at -6 and -41 must not be picked.
    Bracket between = BracketOf(manager, -20.0f);
    EXPECT_EQ(between.behindZ, -12.0f);
    EXPECT_EQ(between.behindHue, 180.0f);
    EXPECT_EQ(between.aheadZ, -35.0f);
    EXPECT_EQ(between.aheadHue, 120.0f);

    // A gate level with the camera belongs to the ahead side alone, so the behind side falls back
    // to -12 and does not report -35 twice.
    Bracket level = BracketOf(manager, -35.0f);
    EXPECT_EQ(level.aheadZ, -35.0f);
    EXPECT_EQ(level.aheadHue, 120.0f);
    EXPECT_EQ(level.behindZ, -12.0f);
    EXPECT_EQ(level.behindHue, 180.0f);
}

}  // namespace
