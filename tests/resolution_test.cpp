// The scene's scale controller, fed with frame times from a model of the machine:
// each frame's time follows the scale the controller has chosen, as a real frame's does.

#include "render/resolution.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Milliseconds of work for frame i drawn at scale s.
using FrameCost = std::function<float(int i, float s)>;

// A frame whose cost is a fixed part plus a part that goes with the scene's pixel count.
FrameCost Machine(float fixedMs, float fullSceneMs)
{
    return [=](int, float s) { return fixedMs + fullSceneMs * s * s; };
}

struct Played {
    std::vector<float> scales;  // the scale each frame was drawn at
    int changes = 0;
    int lastChange = -1;        // frame index of the last change
    float smallest = 1.0f;
};

Played Play(ResolutionScaler& scaler, const FrameCost& cost, int frames)
{
    Played played;
    for (int i = 0; i < frames; i++) {
        float s = scaler.Scale();
        played.scales.push_back(s);
        played.smallest = std::min(played.smallest, s);
        if (scaler.AddFrame(cost(i, s) / 1000.0f)) {
            played.changes++;
            played.lastChange = i;
        }
    }
    return played;
}

TEST(ResolutionScalerTest, SettlesOnTheLargestScaleThatKeepsUpAndStaysThere)
{
    struct Case {
        const char* name;
        FrameCost cost;
        float settled;   // the scale at the end
        int maxChanges;  // scale changes over the whole run
    };
    const Case cases[] = {
        // 13 ms at full size: keeps up, never scaled.
        {"steady fast", Machine(3.0f, 10.0f), 1.0f, 0},
        {"steady fast, just under the budget", Machine(4.0f, 11.8f), 1.0f, 0},
        // 32 ms at full size: 0.625 gives 13.7 ms; 0.6875 would give 16.2 ms.
        {"steady slow", Machine(2.0f, 30.0f), 0.625f, 1},
        // 23 ms at full size: 0.75 gives 14.3 ms, 0.8125 would give 16.2 ms.
        {"steady slow, less so", Machine(3.0f, 20.0f), 0.75f, 2},
        // 100 ms at full size: 0.3125 still takes 18.8 ms, a quarter 15.6 ms; it goes no lower.
        {"far too slow", Machine(10.0f, 90.0f), 0.25f, 2},
        // One frame in five takes 80 ms (a stutter elsewhere on the machine): the median
        // of each window ignores it.
        {"spikes", [](int i, float s) { return i % 5 == 0 ? 80.0f : 3.0f + 10.0f * s * s; }, 1.0f, 0},
        // Ten slow seconds, then the load goes away: back to full size, a sixteenth at a time.
        {"slow then fast",
         [](int i, float s) { return i < 600 ? 2.0f + 30.0f * s * s : 2.0f + 8.0f * s * s; }, 1.0f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResolutionScaler scaler;
        Played played = Play(scaler, c.cost, 1800);
        EXPECT_FLOAT_EQ(scaler.Scale(), c.settled);
        EXPECT_LE(played.changes, c.maxChanges);
        EXPECT_GE(played.smallest, 0.25f) << "below a quarter";
        // Settled within the first ten seconds of each load, then not a single change.
        EXPECT_LT(played.lastChange, 1200);
    }
}

TEST(ResolutionScalerTest, SlowThenFastStepsDownAtOnceAndBackUpOneStepAtATime)
{
    ResolutionScaler scaler;
    Played slow = Play(scaler, Machine(2.0f, 30.0f), 600);
    // The first window is judged after 15 frames; it goes straight to 0.625.
    EXPECT_FLOAT_EQ(slow.scales[14], 1.0f);
    EXPECT_FLOAT_EQ(slow.scales[15], 0.625f);
    EXPECT_EQ(slow.changes, 1);

    Played fast = Play(scaler, Machine(2.0f, 8.0f), 600);
    std::vector<float> visited;
    for (float s : fast.scales) {
        if (visited.empty() || visited.back() != s) visited.push_back(s);
    }
    EXPECT_EQ(visited, (std::vector<float>{0.625f, 0.6875f, 0.75f, 0.8125f, 0.875f, 0.9375f, 1.0f}));
    EXPECT_FLOAT_EQ(scaler.Scale(), 1.0f);
}

TEST(ResolutionScalerTest, AStepUpThatWouldNotFitIsNotTaken)
{
    // 12 ms at 0.9375 would predict 13.65 ms at full size, past 80 % of the budget
    // (13.3 ms), so it stays; 11.5 ms predicts 13.1 ms and goes up.
    struct Case {
        float msAtFifteenSixteenths;
        float expected;
    } cases[] = {{12.0f, 0.9375f}, {11.5f, 1.0f}};
    for (const Case& c : cases) {
        ResolutionScaler scaler;
        // Bring it to 0.9375 first: 17.5 ms at full size predicts 13.4 ms at 0.875, just
        // over 13.3, so 0.8125 is where it lands; two fast windows then lift it to 0.9375.
        Play(scaler, [](int, float) { return 17.5f; }, 15);
        ASSERT_FLOAT_EQ(scaler.Scale(), 0.8125f);
        Play(scaler, [](int, float) { return 9.0f; }, 30);
        ASSERT_FLOAT_EQ(scaler.Scale(), 0.9375f);
        Play(scaler, [&](int, float) { return c.msAtFifteenSixteenths; }, 15 * 10);
        EXPECT_FLOAT_EQ(scaler.Scale(), c.expected) << c.msAtFifteenSixteenths << " ms";
    }
}

TEST(ResolutionScalerTest, ResetGoesBackToFullSizeWithAFreshWindow)
{
    ResolutionScaler scaler;
    Play(scaler, Machine(10.0f, 90.0f), 15);
    ASSERT_FLOAT_EQ(scaler.Scale(), 0.3125f);
    // Half a window of slow frames before the reset must not count after it.
    Play(scaler, Machine(10.0f, 90.0f), 7);
    scaler.Reset();
    EXPECT_FLOAT_EQ(scaler.Scale(), 1.0f);
    for (int i = 0; i < 14; i++) EXPECT_FALSE(scaler.AddFrame(0.030f)) << "frame " << i;
    EXPECT_TRUE(scaler.AddFrame(0.030f));
}

TEST(ResolutionScalerTest, ScaledSizeRoundsAndNeverVanishes)
{
    struct Case {
        int window;
        float scale;
        int expected;
    } cases[] = {{800, 1.0f, 800}, {450, 0.875f, 394}, {1280, 0.625f, 800}, {1080, 0.5f, 540},
                 {1, 0.5f, 1},     {0, 0.5f, 1},       {3, 0.5f, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScaledSize(c.window, c.scale), c.expected) << c.window << " at " << c.scale;
    }
}

}  // namespace
