// A run's own time: frames of any length turn into whole steps of 1/60 s, a frame's
// input shares out over its steps, and the same seed and input fly the same run.

#include "sim/run.h"


#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Tests three parts of stepped time, each on its own. The clock turns frame lengths into step
// counts. The splitter takes a frame's keys and motion through AddFrame, hands them out through
// Step, and is told by Consume how many steps were taken. The simulation is fed steps directly,
// from a pattern that depends on the step number alone, so two runs can be compared at each step.
TEST(StepClock, FramesBecomeStepsOfTheRunsOwnTime)
{
    struct Case {
        const char* what;
        double frameSeconds;
        int frames;
        // Mostly frames times length times 60: 750 frames at 75 fps last 10 s, which is 600 steps.
        // The jitter row differs: 600 frames of 17.67 ms add up to 636 steps, yet 600 are wanted,
        // so a frame close to 1/60 s must count as exactly one. At 5 fps a frame is worth 12 steps
        // but gets 6, hence 300.
        int steps;  // over all the frames
        int mostInAFrame;
    } cases[] = {
        {"60 fps: one step a frame", 1.0 / 60.0, 600, 600, 1},
        {"60 fps with jitter of a millisecond", 1.0 / 60.0 + 0.001, 600, 600, 1},
        {"59.94 Hz", 1.0 / 59.94, 600, 600, 1},
        {"30 fps: two a frame", 1.0 / 30.0, 300, 600, 2},
        {"20 fps: three a frame", 1.0 / 20.0, 200, 600, 3},
        {"144 fps: 60 steps a second", 1.0 / 144.0, 1440, 600, 1},
        {"75 fps", 1.0 / 75.0, 750, 600, 1},
        {"10 fps: six a frame, still full pace", 0.1, 100, 600, 6},
        {"5 fps: the run slows down", 0.2, 50, 300, 6},
        {"no time", 0.0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh clock for each row, or the remainder of one frame rate would leak into the next.
        StepClock clock;
        int steps = 0;
        int most = 0;
        for (int i = 0; i < c.frames; i++) {
            int n = clock.Advance(c.frameSeconds);
            steps += n;
            most = std::max(most, n);
        }
        // A carried remainder may hold back at most one step.
        EXPECT_NEAR(steps, c.steps, 1) << c.what;
        EXPECT_EQ(most, c.mostInAFrame) << c.what;
    }
}

TEST(StepClock, AStallRunsAHandfulOfStepsAndLetsTheRestGo)
{
    StepClock clock;
    // Two seconds are worth 120 steps; the cap cuts them.
    EXPECT_EQ(clock.Advance(2.0), maxStepsPerFrame);
    EXPECT_EQ(clock.Advance(1.0 / 60.0), 1) << "nothing of the stall is left to catch up";
    // 0.025 s is one and a half steps: the first frame gives 1 and keeps a half, the second makes
    // 0.5 + 1.5 = 2.
    EXPECT_EQ(clock.Advance(0.025), 1);
    EXPECT_EQ(clock.Advance(0.025), 2) << "odd frames carry their remainder";
}

TEST(StepInputSplitter, AFramesMouseMotionSharesOutExactlyOverItsSteps)
{
    struct Case {
        float motion;  // pixels in one frame
        int steps;
    } cases[] = {{7.0f, 2}, {-7.0f, 3}, {1.0f, 6}, {0.125f, 4}, {80.0f, 1}, {-333.0f, 5}};
    for (const Case& c : cases) {
        StepInputSplitter splitter;
        FlightKeys keys;
        // A held key is repeated in each step, not shared out like the motion.
        keys.d = true;
        splitter.AddFrame(keys, Vector2{c.motion, -c.motion});
        float sumX = 0.0f;
        float sumY = 0.0f;
        for (int i = 0; i < c.steps; i++) {
            StepInput input = splitter.Step(i, c.steps);
            EXPECT_TRUE(FlightKeysOf(input).d);
            sumX += MouseDeltaOf(input).x;
            sumY += MouseDeltaOf(input).y;
            // A share may stray from the even one by an eighth of a pixel: 7 over 2 steps allows
            // up to 3.625. The motions in the table are whole eighths, so their shares can add up
            // exactly.
            EXPECT_LE(std::fabs(MouseDeltaOf(input).x), std::fabs(c.motion) / c.steps + 0.125f);
        }
        splitter.Consume(c.steps);
        EXPECT_FLOAT_EQ(sumX, c.motion);
        EXPECT_FLOAT_EQ(sumY, -c.motion);
    }
}

TEST(StepInputSplitter, MotionOfAFrameWithoutAStepWaitsForTheNext)
{
    StepInputSplitter splitter;
    splitter.AddFrame(FlightKeys{}, Vector2{3.0f, 0.0f});
    // Zero steps taken must leave the 3 pixels waiting; the next frame adds 2, and its single step
    // gets 5.
    splitter.Consume(0);
    splitter.AddFrame(FlightKeys{}, Vector2{2.0f, 1.0f});
    StepInput input = splitter.Step(0, 1);
    splitter.Consume(1);
    EXPECT_FLOAT_EQ(MouseDeltaOf(input).x, 5.0f);
    EXPECT_FLOAT_EQ(MouseDeltaOf(input).y, 1.0f);
    splitter.AddFrame(FlightKeys{}, Vector2{0.0f, 0.0f});
    EXPECT_FLOAT_EQ(MouseDeltaOf(splitter.Step(0, 1)).x, 0.0f) << "flown motion is gone";
}

// A steering pattern with keys, pad and mouse that changes every few steps.
StepInput Pattern(int step)
{
    StepInput input;
    // Each phase lasts 40 steps and the whole pattern 240. Phase 2 sets nothing, so the ship also
    // flies without input.
    int phase = (step / 40) % 6;
    if (phase == 0) input.keys = STEP_LEFT;
    if (phase == 1) input.keys = STEP_UP | STEP_D;
    if (phase == 3) input.padX = 16000;
    // Runs from -3 to 3 and sums to zero over seven steps.
    if (phase == 4) input.mouseX = (step % 7) - 3;
    if (phase == 5) input.keys = STEP_S;
    return input;
}

TEST(RunSimulation, TheSameSeedAndInputFlyTheSameRunStepForStep)
{
    RunSimulation a(1234, false, 1.0f);
    RunSimulation b(1234, false, 1.0f);
    RunSimulation other(1235, false, 1.0f);
    // The same first step that the third run of seed 1234 gets below, so the two differ by seed
    // alone.
    other.Step(Pattern(0));
    for (int step = 0; step < 3000 && !a.Detected(); step++) {
        StepOutcome oa = a.Step(Pattern(step));
        StepOutcome ob = b.Step(Pattern(step));
        // Compared exactly, not nearly: a difference in the last bit would grow over the steps and
        // make replays drift.
        ASSERT_EQ(oa.detected, ob.detected);
        ASSERT_EQ(a.Camera().position.z, b.Camera().position.z);
        ASSERT_EQ(a.Ship().position.x, b.Ship().position.x);
        ASSERT_EQ(a.Sectors(), b.Sectors());
    }
    EXPECT_TRUE(a.Detected()) << "the pattern flies into a gate sooner or later";
    EXPECT_EQ(a.Steps(), b.Steps());
    // The first gate stands at the same depth whatever the seed; its hole does not.
    RunSimulation same(1234, false, 1.0f);
    same.Step(Pattern(0));
    // The cast gives null for a gate of another type, so both pointers are asserted before their
    // holes are read.
    const auto* mine = dynamic_cast<const StandardGate*>(same.Gates().gates.front().get());
    const auto* theirs = dynamic_cast<const StandardGate*>(other.Gates().gates.front().get());
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_TRUE(mine->holeX != theirs->holeX || mine->holeY != theirs->holeY) << "another seed, another field";
}

TEST(RunSimulation, AStepIsWhatAFrameAtSixtyFramesPerSecondDid)
{
    RunSimulation run(99, false, 1.0f);
    run.Step(StepInput{});
    EXPECT_FLOAT_EQ(run.Camera().position.z, 9.8f);
    EXPECT_EQ(run.Steps(), 1);
    EXPECT_FLOAT_EQ(RunClockAt(60), 1.0f);
    EXPECT_FLOAT_EQ(RunClockAt(run.Steps()), 1.0f / 60.0f);
}

}  // namespace
