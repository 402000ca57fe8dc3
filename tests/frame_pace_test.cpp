// When the next frame is due: on time, a little late, stalled, and the first frame.
#include "platform/frame_pace.h"

#include <gtest/gtest.h>

TEST(FramePace, NextSlotByHowTheFrameWent)
{
    constexpr double period = 1.0 / 60.0;
    struct Case {
        const char* scenario;
        double lastSlot;
        double now;
        double expected;
    } cases[] = {
        {"an early frame waits for the slot one period on", 10.0, 10.004, 10.0 + period},
        {"a frame that ends on its slot's edge still waits for it", 10.0, 10.0 + period, 10.0 + period},
        {"a frame a little late keeps the slots' phase", 10.0, 10.0 + 1.5 * period, 10.0 + period},
        {"a frame more than a whole period late starts afresh from now", 10.0, 10.0 + 2.5 * period,
         10.0 + 2.5 * period},
        {"a long stall starts afresh from now", 10.0, 13.0, 13.0},
        {"the first frame, with no slot before it, starts from now", 0.0, 5.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        EXPECT_DOUBLE_EQ(NextFrameSlot(c.lastSlot, c.now, period), c.expected);
    }
}

TEST(FramePace, SteadyEarlyFramesKeepSixtyASecond)
{
    // Frames that each take a quarter of the period, waiting for their slots: the
    // slots advance by exactly one period each, 60 in a second.
    constexpr double period = 1.0 / 60.0;
    double slot = NextFrameSlot(0.0, 1.0, period);
    for (int i = 0; i < 60; i++) {
        double now = slot + 0.25 * period;
        slot = NextFrameSlot(slot, now, period);
    }
    EXPECT_NEAR(slot, 2.0, 1e-9);
}
