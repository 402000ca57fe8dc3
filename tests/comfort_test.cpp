// The first-run hint's timing, the F3 readout's lines and the bloom's limit.

#include "render/frame_pipeline.h"
#include "screens/hint_readout.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FirstRunHint, ShowsUntilTheFirstGateOrEightSecondsThenFades)
{
    struct Case {
        const char* what;
        bool bestExists;
        float passAt;   // seconds into the run the first gate is passed, -1 never
        float at;       // seconds into the run
        float alpha;
    } cases[] = {
        {"a fresh player at the start", false, -1.0f, 0.0f, 1.0f},
        {"still there after seven seconds", false, -1.0f, 7.0f, 1.0f},
        {"fading after eight and a half", false, -1.0f, 8.5f, 0.5f},
        {"gone after nine", false, -1.0f, 9.5f, 0.0f},
        {"half faded half a second after the first gate", false, 2.0f, 2.5f, 0.5f},
        {"gone a second after it", false, 2.0f, 3.5f, 0.0f},
        {"a player with a best never sees it", true, -1.0f, 0.0f, 0.0f},
    };
    constexpr float frame = 1.0f / 60.0f;
    for (const Case& c : cases) {
        FirstRunHint hint;
        hint.StartRun(c.bestExists);
        int frames = static_cast<int>(c.at / frame + 0.5f);
        for (int i = 0; i < frames; i++) {
            float now = static_cast<float>(i + 1) * frame;
            hint.Step(frame, c.passAt >= 0.0f && now >= c.passAt);
        }
        EXPECT_NEAR(hint.Alpha(), c.alpha, 0.02f) << c.what;
    }
}

TEST(FirstRunHint, NeverAgainOnceARunHasPassedAGate)
{
    FirstRunHint hint;
    hint.StartRun(false);
    hint.Step(0.5f, false);
    EXPECT_FLOAT_EQ(hint.Alpha(), 1.0f);
    // Detected at 0 sectors: the next run shows it again from the start.
    hint.StartRun(false);
    EXPECT_FLOAT_EQ(hint.Alpha(), 1.0f);
    hint.Step(0.5f, true);
    // That run passed a gate; left with Esc, no best was written, yet it stays away.
    hint.StartRun(false);
    EXPECT_FLOAT_EQ(hint.Alpha(), 0.0f);
    hint.Step(0.5f, false);
    EXPECT_FLOAT_EQ(hint.Alpha(), 0.0f);
}

TEST(Readout, LinesWithAndWithoutASeed)
{
    ReadoutValues values;
    values.fps = 59;
    values.frameMilliseconds = 16.94f;
    values.sceneScale = 0.625f;
    values.sceneWidth = 500;
    values.sceneHeight = 281;
    ReadoutText text = FormatReadout(values);
    ASSERT_EQ(text.lineCount, 3);
    EXPECT_STREQ(text.lines[0], "FPS 59");
    EXPECT_STREQ(text.lines[1], "FRAME 16.9 MS");
    EXPECT_STREQ(text.lines[2], "3D 500x281 63%");
    values.seeded = true;
    values.seed = 18446744073709551615ull;
    text = FormatReadout(values);
    ASSERT_EQ(text.lineCount, 4);
    EXPECT_STREQ(text.lines[3], "SEED 18446744073709551615");
}

TEST(ReducedFlashing, TheBloomIsCutOnlyWhenAsked)
{
    // The bloom target holds at most 1 per channel, so the designed limit cuts nothing.
    EXPECT_FLOAT_EQ(BloomLimit(false), 1.0f);
    EXPECT_GT(BloomLimit(true), 0.0f);
    EXPECT_LT(BloomLimit(true), 0.25f);
}
