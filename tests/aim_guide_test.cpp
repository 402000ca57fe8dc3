// The aim guide's point: flown on with the hands off, the ship's collision centre meets
// the next gate exactly where the guide said, at the step and pose it said, so the
// gate's own collision test at that point is the passage check's verdict: inside a
// hole the ship passes, on the plate it is detected.

#include "sim/aim_guide.h"
#include "sim/replay.h"
#include "sim/run.h"
#include "sim/tunnel_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace {

// What happened to the gate the guide pointed at, flown on with no input.
struct Judged {
    bool reached = false;
    bool detected = false;
    int steps = 0;
    Vector2 centre = {0.0f, 0.0f};  // the ship's collision centre in the judging step
};

Judged FlyHandsOff(RunSimulation& run, const Gate* gate)
{
    Judged judged;
    const float z = gate->z;
    for (int n = 1; n <= 5000 && !run.Detected(); n++) {
        StepOutcome outcome = run.Step(StepInput{});
        // The gate is judged in the step its flag turns; a removed one is long behind.
        bool judgedNow = false;
        for (const auto& g : run.Gates().gates)
            if (g.get() == gate && g->z == z && g->passed) judgedNow = true;
        if (!judgedNow) continue;
        judged.reached = true;
        judged.detected = outcome.detected;
        judged.steps = n;
        judged.centre = Vector2{run.Ship().position.x, run.Ship().position.y - shipCollisionDrop};
        return judged;
    }
    return judged;
}

// The guide's point and the hands-off flight agree to the bit, and the gate's own
// test at the point gives the verdict.
void ExpectGuideHolds(RunSimulation& run, const std::string& where, int* passes, int* hits,
                      std::set<int>* kinds = nullptr, int* spinning = nullptr)
{
    AimPoint aim = PredictAimPoint(run.State());
    ASSERT_NE(aim.gate, nullptr) << where;
    ASSERT_EQ(aim.gate, NextJudgedGate(run.Gates())) << where;
    const bool onSolid = aim.gate->CheckCollision(aim.local.x, aim.local.y, shipCollisionRadius, aim.judgedAt);
    const GateType type = aim.gate->type;
    const bool spins = aim.gate->rotationSpeed != 0.0f;
    Judged judged = FlyHandsOff(run, aim.gate);
    ASSERT_TRUE(judged.reached) << where;
    EXPECT_EQ(judged.steps, aim.steps) << where;
    EXPECT_EQ(judged.centre.x, aim.local.x) << where;
    EXPECT_EQ(judged.centre.y, aim.local.y) << where;
    EXPECT_EQ(judged.detected, onSolid) << where << (onSolid ? ": on the gate" : ": in the free part");
    (onSolid ? *hits : *passes) += 1;
    if (kinds) kinds->insert(static_cast<int>(type));
    if (spinning && spins) ++*spinning;
}

bool IsStillPlate(const Gate& gate)
{
    return (gate.type == GateType::STANDARD || gate.type == GateType::CIRCLE_HOLE ||
            gate.type == GateType::DUAL_HOLE) &&
           gate.rotationSpeed == 0.0f;
}

}  // namespace

TEST(AimGuide, OnAStillPlateTheRingInsideTheHolePassesAndOnThePlateIsDetected)
{
    // Steered for a while, then let go at once or after a few more steps: the ship
    // still drifts as its speed dies away, and the guide follows that drift.
    struct Offset {
        uint8_t keys;
        int heldSteps;
        int thenSteps;  // hands off before the guide is asked
    } offsets[] = {
        {0, 0, 1},
        {STEP_RIGHT, 12, 0},
        {STEP_LEFT | STEP_UP, 20, 3},
        {STEP_DOWN, 30, 0},
        {STEP_UP, 8, 1},
        {STEP_LEFT, 40, 0},
        {STEP_RIGHT | STEP_DOWN, 25, 2},
        {STEP_UP | STEP_RIGHT, 45, 0},
        {STEP_DOWN | STEP_LEFT, 15, 0},
        {STEP_UP, 55, 0},
    };
    int passes = 0;
    int hits = 0;
    int stillPlates = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        for (const Offset& o : offsets) {
            RunSimulation run(seed, false, 1.0f);
            StepInput held;
            held.keys = o.keys;
            for (int i = 0; i < o.heldSteps; i++) run.Step(held);
            for (int i = 0; i < o.thenSteps; i++) run.Step(StepInput{});
            const Gate* gate = NextJudgedGate(run.Gates());
            ASSERT_NE(gate, nullptr);
            if (!IsStillPlate(*gate)) continue;
            stillPlates++;
            char where[64];
            std::snprintf(where, sizeof where, "seed %u, keys %d for %d steps", seed, o.keys, o.heldSteps);
            ExpectGuideHolds(run, where, &passes, &hits);
        }
        // And steered until the guide shows the ring inside the hole, then let go.
        RunSimulation run(seed, false, 1.0f);
        run.Step(StepInput{});
        const Gate* gate = NextJudgedGate(run.Gates());
        if (!IsStillPlate(*gate)) continue;
        Vector2 hole = {0.0f, 0.0f};
        float nearest = 1e9f;
        for (float x = -4.0f; x <= 4.0f; x += 0.1f)
            for (float y = -4.0f; y <= 4.0f; y += 0.1f)
                if (!gate->CheckCollision(x, y, shipCollisionRadius + 0.15f, 0.0f) && x * x + y * y < nearest) {
                    nearest = x * x + y * y;
                    hole = Vector2{x, y};
                }
        ASSERT_LT(nearest, 1e9f) << "seed " << seed << ": a hole the ship fits";
        for (int i = 0; i < 300; i++) {
            AimPoint aim = PredictAimPoint(run.State());
            Vector2 off = {hole.x - aim.local.x, hole.y - aim.local.y};
            if (std::fabs(off.x) < 0.1f && std::fabs(off.y) < 0.1f) break;
            StepInput towards;
            if (off.x > 0.05f) towards.keys |= STEP_RIGHT;
            if (off.x < -0.05f) towards.keys |= STEP_LEFT;
            if (off.y > 0.05f) towards.keys |= STEP_UP;
            if (off.y < -0.05f) towards.keys |= STEP_DOWN;
            run.Step(towards);
        }
        ExpectGuideHolds(run, "seed " + std::to_string(seed) + ", steered by the guide into the hole", &passes, &hits);
    }
    EXPECT_GT(stillPlates, 100) << "most runs open on a still plate";
    EXPECT_GT(passes, 10) << "the table holds rings inside a hole";
    EXPECT_GT(hits, 10) << "and rings on the plate";
}

TEST(AimGuide, HoldsOnEveryKindSpinningOnesIncludedAlongRecordedRuns)
{
    // Played on from many points of real records, the hands let go at each: every
    // gate kind they meet, the turning and the breathing ones among them.
    const char* files[] = {"graze_standard_hit", "graze_circle_pass",  "graze_dual_hole_pass",
                           "graze_cross_hit",    "graze_shutter_pass", "pilot_keys"};
    int passes = 0;
    int hits = 0;
    int spinning = 0;
    std::set<int> kinds;
    for (const char* name : files) {
        std::string path = std::string(DAZO_SOURCE_DIR) + "/tests/replays/" + name + ".replay";
        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile(std::fopen(path.c_str(), "rb"), path.c_str(), replay, error)) << path << error;
        const int length = static_cast<int>(replay.steps.size());
        for (int at = 7; at < length; at += 131) {
            RunSimulation run(replay.seed, replay.invertY, replay.sensitivity);
            for (int i = 0; i < at && !run.Detected(); i++) run.Step(replay.steps[static_cast<size_t>(i)]);
            if (run.Detected()) break;
            ExpectGuideHolds(run, std::string(name) + " from step " + std::to_string(at), &passes, &hits, &kinds,
                             &spinning);
        }
    }
    EXPECT_EQ(kinds.size(), 6u) << "every kind met";
    EXPECT_GT(spinning, 5);
    EXPECT_GT(passes, 5);
    EXPECT_GT(hits, 5);
}

TEST(AimGuide, ThePointTakesTheTunnelsBankAtTheGate)
{
    // Along a recorded run, on to a gate where the tunnel is well banked.
    std::string path = std::string(DAZO_SOURCE_DIR) + "/tests/replays/pilot_keys.replay";
    Replay replay;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(std::fopen(path.c_str(), "rb"), path.c_str(), replay, error)) << error;
    RunSimulation run(replay.seed, replay.invertY, replay.sensitivity);
    AimPoint aim;
    for (const StepInput& step : replay.steps) {
        run.Step(step);
        aim = PredictAimPoint(run.State());
        if (aim.gate != nullptr && std::fabs(aim.bank) > 0.2f && std::fabs(aim.local.x) + std::fabs(aim.local.y) > 1.0f)
            break;
    }
    ASSERT_NE(aim.gate, nullptr);
    ASSERT_GT(std::fabs(aim.bank), 0.2f) << "a banked stretch";
    EXPECT_EQ(aim.bank, TunnelPath::GetRoll(aim.gate->z));
    Vector3 placed = TunnelPath::PlaceInCrossSection(aim.local.x, aim.local.y, aim.gate->z);
    EXPECT_NEAR(aim.world.x, placed.x, 1e-4f);
    EXPECT_NEAR(aim.world.y, placed.y, 1e-4f);
    EXPECT_EQ(aim.world.z, aim.gate->z);
    // Unbanked, the point would sit elsewhere.
    Vector2 c = TunnelPath::GetCenter(aim.gate->z);
    EXPECT_GT(std::fabs(aim.world.x - (c.x + aim.local.x)) + std::fabs(aim.world.y - (c.y + aim.local.y)), 0.05f);
}

TEST(AimGuide, NothingToMarkWhenTheRunHasEndedOrNoGateWaits)
{
    RunSimulation run(3, false, 1.0f);
    StepInput down;
    down.keys = STEP_DOWN | STEP_LEFT;
    while (!run.Detected()) run.Step(down);
    EXPECT_EQ(PredictAimPoint(run.State()).gate, nullptr);

    RunState empty;
    StartRun(empty, 5);
    empty.gates.Reset();
    EXPECT_EQ(NextJudgedGate(empty.gates), nullptr);
    EXPECT_EQ(PredictAimPoint(empty).gate, nullptr);
}
