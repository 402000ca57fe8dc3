// The random draws of a new gate come in a fixed order from the run's own generator,
// so a seeded run lays out the same field every time. Replays the generator's
// sequence by hand and reads the gate off it. (Kept apart from the mix test.)

#include "sim/gate.h"
#include "sim/score_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

RunRandom sequence;

float Draw(int lo, int hi, float divisor)
{
    return static_cast<float>(sequence.Range(lo, hi)) / divisor;
}

float SignedDraw(int lo, int hi)
{
    float v = Draw(lo, hi, 100.0f);
    return sequence.Range(0, 1) == 1 ? -v : v;
}

TEST(GateSpawnOrder, DrawsFollowTheKindTable)
{
    const int sectors = 30;
    const float s = static_cast<float>(sectors);
    const float hs = std::fmax(2.0f - std::fmin(0.015f * s, 0.5f), 1.3f);
    int kindsChecked[6] = {};
    for (unsigned int seed = 1; seed <= 400; seed++) {
        GateManager manager;
        manager.SeedRun(seed);
        // raylib's generator plays no part in the field: this test links the rules
        // alone, without raylib, so a call to it would not even build.
        manager.SpawnGates(manager.nextSpawnZ + 69.0f, sectors);
        ASSERT_EQ(manager.gates.size(), 1u);
        const Gate* gate = manager.gates[0].get();

        sequence.Seed(seed);
        float spin = 0.0f;
        if (sequence.Range(0, 100) > 30) spin = Draw(-40, 40, 100.0f);
        int r = sequence.Range(0, 100);
        kindsChecked[static_cast<int>(gate->type)]++;
        if (r <= 9) {
            ASSERT_EQ(gate->type, GateType::SHUTTER) << "seed " << seed;
            EXPECT_EQ(static_cast<const ShutterGate*>(gate)->phase, Draw(0, 628, 100.0f));
        } else if (r <= 19) {
            ASSERT_EQ(gate->type, GateType::CROSS) << "seed " << seed;
            const auto* g = static_cast<const CrossGate*>(gate);
            EXPECT_EQ(g->angleOffset, Draw(0, 314, 100.0f));
            EXPECT_EQ(g->rotationSpeed, SignedDraw(10, 30));
        } else if (r <= 34) {
            ASSERT_EQ(gate->type, GateType::SWEEPER) << "seed " << seed;
            const auto* g = static_cast<const SweeperGate*>(gate);
            EXPECT_EQ(g->angleOffset, Draw(0, 628, 100.0f));
            EXPECT_EQ(g->rotationSpeed, SignedDraw(15, 40));
        } else if (r <= 54) {
            ASSERT_EQ(gate->type, GateType::DUAL_HOLE) << "seed " << seed;
            const auto* g = static_cast<const DualHoleGate*>(gate);
            float a = Draw(0, 628, 100.0f);
            float d = Draw(0, 15, 10.0f) + 1.5f;
            EXPECT_EQ(g->hole1X, d * ScoreCos(a));
            EXPECT_EQ(g->hole1Y, d * ScoreSin(a));
            EXPECT_EQ(g->holeWidth, std::fmax(0.7f * hs, 1.0f));
        } else if (r <= 64) {
            ASSERT_EQ(gate->type, GateType::CIRCLE_HOLE) << "seed " << seed;
            const auto* g = static_cast<const CircleHoleGate*>(gate);
            EXPECT_EQ(g->rotationSpeed, spin);
            EXPECT_EQ(g->holeX, Draw(-25, 25, 10.0f));
            EXPECT_EQ(g->holeY, Draw(-25, 25, 10.0f));
        } else {
            ASSERT_EQ(gate->type, GateType::STANDARD) << "seed " << seed;
            const auto* g = static_cast<const StandardGate*>(gate);
            EXPECT_EQ(g->rotationSpeed, spin);
            EXPECT_EQ(g->holeX, Draw(-30, 30, 10.0f));
            EXPECT_EQ(g->holeY, Draw(-30, 30, 10.0f));
        }
    }
    for (int k = 0; k < 6; k++) EXPECT_GT(kindsChecked[k], 0) << "kind " << k;
}

}  // namespace
