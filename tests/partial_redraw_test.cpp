// Which parts of a still screen a frame draws again: the moving parts of the menus,
// the bloom texels whose taps can see them and the window pixels that show those.

#include "render/partial_redraw.h"
#include "screens/boot_menu.h"
#include "screens/setup_screen.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Half the font size per character: a stand-in for the default font's widths.
int FakeWidth(const char* text, int size)
{
    return static_cast<int>(std::strlen(text)) * size / 2;
}

struct ReachCase {
    const char* name;
    PixelBox box;                    // scene pixels of an 800 x 450 scene
    std::vector<PixelBox> expected;  // bloom texels of its 200 x 112 target
};

class BloomReach : public testing::TestWithParam<ReachCase> {};

// A texel at column b reads scene columns floor(4 (b + 0.5 + 2i)) for i = -4 to 4, so
// scene columns 400 to 409 are read by texels 92 to 109, and by 110 too, whose tap
// lands on 410 less a rounding error; a texel of margin each way gives 91 to 111.
// Rows count the same way from the bottom of the 450 rows, 450 / 112 rows to a
// texel: rows 215 to 224 from the top are read by rows 48 to 65 from the bottom, 47
// to 66 with the margin, 45 to 64 from the top. Near an edge the taps wrap around.
TEST_P(BloomReach, CoversTheTexelsWhoseTapsReadTheBox)
{
    std::vector<PixelBox> reach = BloomTexelsReaching(GetParam().box, 800, 450);
    ASSERT_EQ(reach.size(), GetParam().expected.size());
    for (size_t i = 0; i < reach.size(); i++) {
        EXPECT_EQ(reach[i].x, GetParam().expected[i].x) << i;
        EXPECT_EQ(reach[i].y, GetParam().expected[i].y) << i;
        EXPECT_EQ(reach[i].width, GetParam().expected[i].width) << i;
        EXPECT_EQ(reach[i].height, GetParam().expected[i].height) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BloomReach,
    testing::Values(ReachCase{"middle", {400, 215, 10, 10}, {{91, 45, 21, 20}}},
                    // Columns 0 to 9 are read by texels 0 to 9 and, wrapped, 192 to 199.
                    ReachCase{"left edge", {0, 215, 10, 10}, {{0, 45, 11, 20}, {191, 45, 9, 20}}},
                    // Rows 0 to 9 from the top are read by the top rows and, wrapped, by
                    // the bottom ones.
                    ReachCase{"top edge", {400, 0, 10, 10}, {{91, 103, 21, 9}, {91, 0, 21, 11}}}),
    [](const testing::TestParamInfo<ReachCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

TEST(PartialRedraw, WindowPixelsShowingTexelsWithAPixelOfMargin)
{
    PixelBox pixels = WindowPixelsShowing(PixelBox{10, 20, 10, 5}, 200, 112, 800, 450);
    EXPECT_EQ(pixels.x, 39);
    EXPECT_EQ(pixels.width, 42);
    // 450 / 112 rows per texel: rows 80.4 to 100.4 of the window, 80 to 101 whole.
    EXPECT_EQ(pixels.y, 79);
    EXPECT_EQ(pixels.height, 23);
    PixelBox corner = WindowPixelsShowing(PixelBox{195, 110, 5, 2}, 200, 112, 800, 450);
    EXPECT_EQ(corner.x + corner.width, 800);
    EXPECT_EQ(corner.y + corner.height, 450);
}

TEST(PartialRedraw, BoxContainsOnlyBoxesWhollyInside)
{
    PixelBox outer = {10, 20, 30, 40};
    struct Case {
        const char* scenario;
        PixelBox inner;
        bool contained;
    } cases[] = {
        {"the box itself", {10, 20, 30, 40}, true},
        {"well inside", {15, 25, 5, 5}, true},
        {"touching the far corner from inside", {30, 50, 10, 10}, true},
        {"one column over the right edge", {31, 50, 10, 10}, false},
        {"one row over the bottom edge", {30, 51, 10, 10}, false},
        {"one column left of it", {9, 20, 5, 5}, false},
        {"one row above it", {10, 19, 5, 5}, false},
        {"larger and around it", {0, 0, 100, 100}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxContains(outer, c.inner), c.contained) << c.scenario;
    }
}

// A moving part is composed with the window pixels its glow reaches when they hold it.
TEST(PartialRedraw, EachMenuPartLiesInsideThePixelsItsGlowReaches)
{
    for (int w : {800, 1280, 1920}) {
        int h = w * 9 / 16;
        float scale = static_cast<float>(h) / 450.0f;
        for (const PixelBox& part : MenuMovingParts(scale, w, h, 1, FakeWidth)) {
            bool inside = false;
            for (const PixelBox& reach : BloomTexelsReaching(part, w, h)) {
                inside = inside || BoxContains(WindowPixelsShowing(reach, w / 4, h / 4, w, h), part);
            }
            EXPECT_TRUE(inside) << w << " x " << h << ", part at " << part.x << ", " << part.y;
        }
    }
}

TEST(PartialRedraw, MenuMovesItsDiskItsReadyMarkAndTheHighlightedMarker)
{
    for (int w : {800, 1280, 1920}) {
        int h = w * 9 / 16;
        float scale = static_cast<float>(h) / 450.0f;
        MenuLayout m = ComputeMenuLayout(scale, w, h);
        std::vector<PixelBox> parts = MenuMovingParts(scale, w, h, 1, FakeWidth);
        ASSERT_EQ(parts.size(), 3u);
        Vector2 diskCentre = {m.diskX, m.diskY};
        EXPECT_TRUE(BoxHolds(parts[0], diskCentre));
        EXPECT_GE(parts[0].width, static_cast<int>(2.0f * m.diskRadius) + 4);
        EXPECT_LT(parts[1].y, m.barHeight);  // [READY] sits in the status bar
        EXPECT_GT(parts[1].x, w / 2);
        EXPECT_GE(parts[2].y + parts[2].height, m.entryTop[1]);  // beside entry 1
        EXPECT_LE(parts[2].y, m.entryTop[1] + m.entrySize);
        for (const PixelBox& part : parts) {
            EXPECT_GE(part.x, 0);
            EXPECT_GE(part.y, 0);
            EXPECT_LE(part.x + part.width, w);
            EXPECT_LE(part.y + part.height, h);
        }
    }
}

// The first page of the setup, the one kept between frames.
TEST(PartialRedraw, SetupMovesOnlyTheSensitivityArrowsWhileTheirRowIsHighlighted)
{
    for (int row = 0; row < SetupRowCount(0); row++) {
        std::vector<PixelBox> parts = SetupMovingParts(1.0f, 800, 450, row, 1.25f, FakeWidth);
        EXPECT_EQ(parts.size(), row == 2 ? 2u : 0u) << "row " << row;
    }
}

}  // namespace
