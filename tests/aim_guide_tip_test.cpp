// The aim guide's tip: offered once, at the start of the run after a new player's
// first three runs all ended at one of the first two gates; replays, watched runs
// and runs left before detection do not count.

#include "screens/hint_readout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One run as the run screen sees it: whose it is, and how it ended (-1: left, not
// detected). `shown` is whether the tip shows at its start.
struct TipRun {
    bool players;
    int sectors;
    bool shown;
};

}  // namespace

TEST(AimGuideTip, OfferedOnceAfterThreeShortRunsOfTheSessionsOwn)
{
    struct Case {
        const char* what;
        int best;
        bool guideOn;
        std::vector<TipRun> runs;
    } cases[] = {
        {"three runs ended at gates 1 and 2, then once",
         0,
         false,
         {{true, 0, false}, {true, 1, false}, {true, 0, false}, {true, 0, true}, {true, 0, false}, {true, 1, false}}},
        {"two are not enough", 0, false, {{true, 0, false}, {true, 1, false}, {true, 0, false}}},
        {"a run past the second gate: never",
         0,
         false,
         {{true, 0, false}, {true, 2, false}, {true, 0, false}, {true, 0, false}, {true, 0, false}}},
        {"replays and watched runs do not count, nor get the tip",
         0,
         false,
         {{true, 0, false}, {false, 9, false}, {true, 0, false}, {true, 1, false}, {false, 0, false}, {true, 0, true}}},
        {"runs left before detection do not count",
         0,
         false,
         {{true, -1, false}, {true, 0, false}, {true, -1, false}, {true, 0, false}, {true, 0, false}, {true, 0, true}}},
        {"the guide already on: no tip, and none later",
         0,
         true,
         {{true, 0, false}, {true, 0, false}, {true, 0, false}, {true, 0, false}, {true, 0, false}}},
        {"a best of one is still a new player",
         1,
         false,
         {{true, 0, false}, {true, 0, false}, {true, 1, false}, {true, 0, true}}},
        {"a best beyond the second gate is not",
         2,
         false,
         {{true, 0, false}, {true, 0, false}, {true, 1, false}, {true, 0, false}}},
    };
    for (const Case& c : cases) {
        AimGuideTip tip;
        for (size_t i = 0; i < c.runs.size(); i++) {
            const TipRun& run = c.runs[i];
            tip.StartRun(run.players, c.best, c.guideOn);
            tip.Step(0.5f, false);
            EXPECT_EQ(tip.Alpha() > 0.0f, run.shown) << c.what << ", run " << i + 1;
            if (run.sectors >= 0) tip.RunEnded(run.sectors);
        }
    }
}

TEST(AimGuideTip, ShowsLikeTheHintAndFades)
{
    struct Case {
        const char* what;
        float passAt;  // seconds into the run a gate is passed, -1 for none
        float at;
        float alpha;
    } cases[] = {
        {"shown at the start", -1.0f, 0.5f, 1.0f},
        {"still shown before eight seconds", -1.0f, 7.9f, 1.0f},
        {"half faded half a second after", -1.0f, 8.5f, 0.5f},
        {"gone after the fade", -1.0f, 9.5f, 0.0f},
        {"a gate passed starts the fade", 2.0f, 2.5f, 0.5f},
        {"and it is gone a second later", 2.0f, 3.2f, 0.0f},
    };
    for (const Case& c : cases) {
        AimGuideTip tip;
        for (int i = 0; i < AimGuideTip::runsBeforeTip; i++) {
            tip.StartRun(true, 0, false);
            tip.RunEnded(0);
        }
        tip.StartRun(true, 0, false);
        const float frame = 0.05f;
        for (float now = frame; now <= c.at + 1e-4f; now += frame) tip.Step(frame, c.passAt >= 0.0f && now >= c.passAt);
        EXPECT_NEAR(tip.Alpha(), c.alpha, 0.06f) << c.what;
    }
}

TEST(AimGuideTip, TheLineKeepsTheHintsStyle)
{
    EXPECT_STREQ(aimGuideTipLine, "TIP : AIM GUIDE IN SETUP");
}
