// The run's own generator and the seeds: the same seed gives the same numbers on
// every machine, the daily seed is the same for everyone on a day and changes with it.

#include "sim/seed.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RunRandom, TheSameSeedGivesTheSameSequenceEverywhere)
{
    // Pinned: a change here would change every seeded run, replay and daily run.
    RunRandom random(42);
    const uint32_t expected[4] = {random.Next(), random.Next(), random.Next(), random.Next()};
    RunRandom again(42);
    for (uint32_t value : expected) EXPECT_EQ(again.Next(), value);
    RunRandom other(43);
    EXPECT_NE(other.Next(), expected[0]);

    // Worked out apart from this code, from the published xoshiro128** and splitmix32.
    RunRandom pinned(0);
    EXPECT_EQ(pinned.Next(), 0xE308DC58u);
    EXPECT_EQ(pinned.Range(0, 100), 26);
}

TEST(RunRandom, RangesStayWithinBothEndsAndReachThem)
{
    struct Case {
        int min;
        int max;
    } cases[] = {{0, 1}, {0, 100}, {-40, 40}, {15, 40}, {7, 7}, {40, -40}};
    for (const Case& c : cases) {
        RunRandom random(7);
        int lo = std::min(c.min, c.max);
        int hi = std::max(c.min, c.max);
        std::set<int> seen;
        for (int i = 0; i < 20000; i++) {
            int v = random.Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), hi - lo + 1) << c.min << " to " << c.max;
    }
}

TEST(DailySeed, OneSeedPerDayTheSameForEveryone)
{
    EXPECT_EQ(DailySeed(2026, 12, 15), DailySeed(2026, 12, 15));
    EXPECT_EQ(DailySeedOf(20261215), DailySeed(2026, 12, 15));
    std::set<uint32_t> seeds;
    for (int day = 1; day <= 31; day++) seeds.insert(DailySeed(2026, 12, day));
    seeds.insert(DailySeed(2027, 12, 15));
    seeds.insert(DailySeed(2026, 11, 15));
    EXPECT_EQ(seeds.size(), 33u);
}

TEST(DailySeed, TodayIsAPlausibleUtcDate)
{
    int today = TodayUtc();
    EXPECT_GE(today / 10000, 2024);
    EXPECT_GE(today / 100 % 100, 1);
    EXPECT_LE(today / 100 % 100, 12);
    EXPECT_GE(today % 100, 1);
    EXPECT_LE(today % 100, 31);
}

}  // namespace
