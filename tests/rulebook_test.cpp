// The rules the game and the board share: the order of runs on a board (which the
// seed's best follows too) and the names a board shows. The board's SQL is pinned to
// RanksAbove by board/tests/board_unit_test.cpp.

#include "sim/rulebook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(RanksAbove, SectorsThenTheEarlierDetectionThenTheEarlierSubmission)
{
    struct Case {
        const char* what;
        RankedRun run;
        RankedRun other;
        bool above;
    } cases[] = {
        {"more sectors, however late and long", {17, 9000, 9}, {16, 100, 1}, true},
        {"fewer sectors, however soon", {16, 100, 1}, {17, 9000, 9}, false},
        {"as many, detected sooner", {17, 3000, 9}, {17, 3120, 1}, true},
        {"as many, detected later", {17, 3121, 1}, {17, 3120, 9}, false},
        {"a tie, submitted first", {17, 3120, 1}, {17, 3120, 2}, true},
        {"a tie, submitted later", {17, 3120, 2}, {17, 3120, 1}, false},
        {"itself", {17, 3120, 1}, {17, 3120, 1}, false},
        {"nothing against a sector", {0, 60, 1}, {1, 9999, 2}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(RanksAbove(c.run, c.other), c.above) << c.what;
}

TEST(RanksAbove, SortsABoardTheSameFromAnyStart)
{
    // A strict order: any shuffle of the same runs sorts to the one board.
    std::vector<RankedRun> runs = {{5, 900, 1}, {5, 800, 2},  {6, 5000, 3},  {5, 800, 4},
                                   {0, 60, 5},  {6, 4999, 6}, {12, 20000, 7}};
    std::vector<RankedRun> sorted = runs;
    std::sort(sorted.begin(), sorted.end(), RanksAbove);
    std::vector<int64_t> order;
    for (const RankedRun& r : sorted) order.push_back(r.submission);
    EXPECT_EQ(order, (std::vector<int64_t>{7, 6, 3, 2, 4, 1, 5}));
    std::reverse(runs.begin(), runs.end());
    std::sort(runs.begin(), runs.end(), RanksAbove);
    for (size_t i = 0; i < runs.size(); i++) EXPECT_EQ(runs[i].submission, sorted[i].submission) << i;
}

TEST(PlayerNames, OneToSixteenOfTheFontsCharacters)
{
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"A", true},
        {"RED-5 LEADER", true},
        {"0123456789ABCDEF", true},
        {"0123456789ABCDEFG", false},
        {"", false},
        {"   ", false},
        {"ace", false},
        {"A.B", false},
        {"A\tB", false},
        {"\xC3\x89T", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidPlayerName(c.name), c.valid) << '"' << c.name << '"';
    // A key typed into the name field: letters raised, the rest of the font kept.
    EXPECT_EQ(NameCharacter('q'), 'Q');
    EXPECT_EQ(NameCharacter('_'), '_');
    EXPECT_EQ(NameCharacter('.'), 0);
}
