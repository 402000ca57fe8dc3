// The game shell without a window: screen layout, menu and setup navigation,
// run rules, and the state machine driven frame by frame.

#include "game_probe.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A stand-in for the default font: every character is half the font size wide.
int FakeMeasure(const char* text, int fontSize)
{
    // The product is formed before the halving, so a length and an odd size lose at most half a
    // pixel in total. The expected widths below rest on this: "[ ENCRYPT ]" is 11 characters, 11 *
    // 20 / 2 = 110, and "1.00x" at size 16 is 5 * 16 / 2 = 40.
    return static_cast<int>(strlen(text)) * fontSize / 2;
}

// A frame in which nothing is pressed. The key tests also lean on where its pointer rests: were
// that point inside an entry or a row, hovering would move the highlight and add a select sound.
ShellInput NoInput()
{
    return ShellInput{};
}

// One pixel in from the top left corner, which is inside for a box wider and taller than one
// pixel. BoxHolds counts the left and top edges as inside, so the extra pixel is margin, not a
// need.
Vector2 Inside(PixelBox box)
{
    return Vector2{static_cast<float>(box.x) + 1.0f, static_cast<float>(box.y) + 1.0f};
}

// Tells an absent file from an empty one: the first reads as "<missing>", the second as an empty
// string. Tests use that to prove that nothing was written. The path is resolved against the
// working directory, so relative names need the GameStates fixture.
std::string ReadSaved(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}


}  // namespace

// ---------------------------------------------------------------------------
// Layout

TEST(MenuLayout, StartWindowPositions)
{
    MenuLayout m = ComputeMenuLayout(1.0f, 800, 450);
    // The radius is the smaller of 0.11 of the height and 0.07 of the width: 0.11 * 450 = 49.5
    // against 0.07 * 800 = 56, so the height decides here.
    EXPECT_FLOAT_EQ(m.diskRadius, 49.5f);
    // The disk's centre is in from the right edge by its radius and the margin: 800 - 49.5 - 48 =
    // 702.5. Its height is three tenths of the window, 0.3 * 450 = 135.
    EXPECT_FLOAT_EQ(m.diskX, 702.5f);
    EXPECT_FLOAT_EQ(m.diskY, 135.0f);
    EXPECT_EQ(m.titleSize, 70);
    EXPECT_EQ(m.titleY, 112);
    // The entries step down by 36 pixels. Their boxes are 30 high, so 6 pixels between two
    // neighbours belong to neither.
    EXPECT_EQ(m.entryTop[0], 257);
    EXPECT_EQ(m.entryTop[1], 293);
    EXPECT_EQ(m.entryTop[2], 329);
    EXPECT_EQ(m.entrySize, 20);
    EXPECT_EQ(m.mapTop, 77);
    EXPECT_EQ(m.mapHeight, 68);
    EXPECT_EQ(m.footerY, 430);
    // The label sits 5 pixels into its row.
    PixelBox box = MenuEntryBox(1.0f, 800, 450, 0, 100);
    // The box is the label's width plus 20 pixels on both sides, centred in the window: 100 + 40 =
    // 140, and (800 - 140) / 2 = 330. Its top is entryTop[0], so a change to the entry positions
    // moves the hit area too.
    EXPECT_EQ(box.x, 330);
    EXPECT_EQ(box.y, 257);
    EXPECT_EQ(box.width, 140);
    EXPECT_EQ(box.height, 30);
}

TEST(MenuLayout, ScalesWithHeightAtHd)
{
    // Layouts are drawn up for a height of 450, so 720 gives a scale of 1.6. Fractions are cut off
    // and not rounded, which is why several numbers below are one less than a calculator suggests.
    float scale = 720.0f / 450.0f;
    MenuLayout m = ComputeMenuLayout(scale, 1280, 720);
    EXPECT_FLOAT_EQ(m.diskRadius, 79.2f);
    // 48 * 1.6 = 76.8, cut to 76. The disk's position on the next line has to use the cut margin,
    // or it would be most of a pixel off.
    EXPECT_EQ(m.margin, 76);
    EXPECT_FLOAT_EQ(m.diskX, 1280.0f - 79.2f - 76.0f);
    EXPECT_FLOAT_EQ(m.diskY, 216.0f);
    EXPECT_EQ(m.titleSize, 112);
    EXPECT_EQ(m.titleY, 180);
    // The pitch is 57, from 36 * 1.6 = 57.6. It is cut once and then added per entry, 411 + 57 +
    // 57 = 525; scaling the three tops separately could give uneven gaps.
    EXPECT_EQ(m.entryTop[0], 411);
    EXPECT_EQ(m.entryTop[1], 468);
    EXPECT_EQ(m.entryTop[2], 525);
    PixelBox box = MenuEntryBox(scale, 1280, 720, 2, 160);
    // The padding scales with the window: 160 + 2 * 32 = 224 wide, and (1280 - 224) / 2 = 528 from
    // the left.
    EXPECT_EQ(box.x, 528);
    EXPECT_EQ(box.y, 525);
    EXPECT_EQ(box.width, 224);
    EXPECT_EQ(box.height, 48);
}

TEST(MenuLayout, DiskFollowsTheNarrowerSide)
{
    // Twice the width leaves the disk alone, since 0.11 * 450 = 49.5 is still below 0.07 * 1600 =
    // 112. The next check turns the window on its side, where 0.07 * 450 = 31.5 wins over 0.11 *
    // 800 = 88.
    EXPECT_FLOAT_EQ(ComputeMenuLayout(1.0f, 1600, 450).diskRadius, 49.5f);
    // Tall and narrow: 0.07 of the width is smaller than 0.11 of the height.
    EXPECT_FLOAT_EQ(ComputeMenuLayout(800.0f / 450.0f, 450, 800).diskRadius, 31.5f);
}

TEST(MenuLayout, LabelsUseTheBracketFormat)
{
    // The index is the same entry number that StepMenu moves and reports. The state machine tests
    // below count on it: 0 starts a run, 1 opens the setup screen and 2 quits. Reordering the
    // labels without the actions would break them.
    EXPECT_STREQ(MenuEntryLabel(0), "[ ENCRYPT ]");
    EXPECT_STREQ(MenuEntryLabel(1), "[ SETTINGS ]");
    EXPECT_STREQ(MenuEntryLabel(2), "[ EXIT ]");
}

TEST(SetupLayout, StartWindowPositions)
{
    // Without a page argument the layout is that of the first page, the one with five rows.
    SetupLayout s = ComputeSetupLayout(1.0f, 800, 450);
    EXPECT_EQ(s.titleY, 64);
    EXPECT_EQ(s.ruleY, 100);
    // The panel is centred: (800 - 440) / 2 = 180.
    EXPECT_EQ(s.panelX, 180);
    EXPECT_EQ(s.panelY, 130);
    EXPECT_EQ(s.panelWidth, 440);
    EXPECT_EQ(s.panelHeight, 184);  // five rows
    EXPECT_EQ(s.headerY, 138);
    // The tops of the row texts, 30 pixels apart. The boxes checked below start 4 pixels higher
    // and are 28 high, so row 0 covers 158 to 185 and row 1 begins at 188. No pointer position can
    // be on two rows at once.
    const int rows[5] = {162, 192, 222, 252, 282};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(s.rowY[i], rows[i]) << "row " << i;
        // The box is inset 6 pixels from the panel on both sides: 180 + 6 = 186, and 440 - 12 =
        // 428. The mouse cases further down aim at these edges with 185 and 614.
        EXPECT_EQ(s.rowBox[i].x, 186);
        EXPECT_EQ(s.rowBox[i].y, rows[i] - 4);
        EXPECT_EQ(s.rowBox[i].width, 428);
        EXPECT_EQ(s.rowBox[i].height, 28);
    }
}

TEST(SetupLayout, ScalesWithHeightAtHd)
{
    SetupLayout s = ComputeSetupLayout(720.0f / 450.0f, 1280, 720);
    EXPECT_EQ(s.titleY, 102);
    EXPECT_EQ(s.ruleY, 158);
    EXPECT_EQ(s.panelX, 288);
    EXPECT_EQ(s.panelY, 206);
    EXPECT_EQ(s.panelWidth, 704);
    EXPECT_EQ(s.panelHeight, 289);
    EXPECT_EQ(s.headerY, 218);
    // The pitch here is 47, not 30 * 1.6 = 48. Scaling the finished pitch of the small window
    // would put the last row at 448 in place of 444, so the pitch must not be computed that way.
    const int rows[5] = {256, 303, 350, 397, 444};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(s.rowY[i], rows[i]) << "row " << i;
        EXPECT_EQ(s.rowBox[i].x, 297);
        EXPECT_EQ(s.rowBox[i].y, rows[i] - 6);
        // 12 * 1.6 = 19.2 is cut to 19, and 704 - 19 = 685. The left inset is cut separately, 6 *
        // 1.6 = 9.6 to 9, so the right inset comes out one pixel wider than the left.
        EXPECT_EQ(s.rowBox[i].width, 685);
        EXPECT_EQ(s.rowBox[i].height, 44);
    }
}

TEST(SetupLayout, TheExtendedPageKeepsOnePitchAndEndsAboveTheFooter)
{
    // Its ten rows start closer to the rule than the first page's five, at a pitch a
    // little tighter, one for all its rows, each box still holding its row's text.
    struct Case {
        // The multiplier for the window, passed in and not derived from the height by the layout.
        // The last case needs that: 1200 / 450 would be 2.67, but 2.4 is 1920 / 800, the ratio of
        // the width, as in a window taller than the usual shape.
        float scale;
        int w;
        int h;
    } cases[] = {{1.0f, 800, 450}, {720.0f / 450.0f, 1280, 720}, {1080.0f / 450.0f, 1920, 1080}, {2.4f, 1920, 1200}};
    for (const Case& c : cases) {
        SetupLayout main = ComputeSetupLayout(c.scale, c.w, c.h, 0);
        SetupLayout extended = ComputeSetupLayout(c.scale, c.w, c.h, 1);
        // The loops below index rows by this count and one check reads rowBox[9] directly, so a
        // shorter page has to stop the test here.
        ASSERT_EQ(extended.rowCount, 10);
        EXPECT_LT(extended.rowY[0], main.rowY[0]) << c.h;
        // Comparing neighbouring tops with one shared pitch catches rows that are scaled and cut
        // one by one, whose gaps would differ by a pixel from row to row.
        for (int i = 1; i < extended.rowCount; i++)
            EXPECT_EQ(extended.rowY[i] - extended.rowY[i - 1], extended.rowPitch) << c.h << " row " << i;
        EXPECT_LT(extended.rowPitch, main.rowPitch);
        // The lower bound on how tight the page may get: the text's height plus 10 scaled pixels.
        // At scale 1 with text of 16 that is 26, between this bound and the 30 of the first page
        // there is little room for more rows.
        EXPECT_GE(extended.rowPitch, main.rowSize + ScaledPixels(10, c.scale)) << c.h;
        EXPECT_EQ(extended.rowSize, main.rowSize);
        int panelBottom = extended.panelY + extended.panelHeight;
        for (int i = 0; i < extended.rowCount; i++) {
            // Strict on both sides: the highlight must start above the text and end below it, or
            // the letters would touch its border.
            EXPECT_LT(extended.rowBox[i].y, extended.rowY[i]) << c.h << " row " << i;
            EXPECT_GT(extended.rowBox[i].y + extended.rowBox[i].height, extended.rowY[i] + extended.rowSize)
                << c.h << " row " << i;
            if (i > 0) {
                // Two boxes may touch but not overlap. Hover and click pick a row by its box, so
                // an overlap would make the result depend on the order in which the rows are
                // searched.
                EXPECT_GE(extended.rowBox[i].y, extended.rowBox[i - 1].y + extended.rowBox[i - 1].height);
            }
        }
        // Together with the checks that follow, this fixes the vertical order: title rule, panel
        // top, header, rows, panel bottom, page tag, footer. Adding a row to the page squeezes
        // this chain first.
        EXPECT_LE(extended.rowBox[9].y + extended.rowBox[9].height, panelBottom);
        EXPECT_GT(extended.panelY, extended.ruleY);
        EXPECT_GT(extended.rowBox[0].y, extended.headerY + ScaledPixels(10, c.scale)) << "below the header's rule";
        // The page tag goes under the panel, a line above the footer's rule.
        EXPECT_LT(panelBottom + ScaledPixels(6, c.scale) + ScaledPixels(10, c.scale), extended.footerY) << c.h;
    }
}

TEST(SetupRows, PagesEndWithSaveAndExitAndKeepTheOldRows)
{
    // The navigation tests below use bare row numbers, so this order is their key: on the first
    // page 2 is the sensitivity, 3 leads to the other page and 4 saves and leaves. Moving a row
    // means renumbering those cases.
    EXPECT_EQ(SetupRowCount(0), 5);
    EXPECT_EQ(SetupRowAt(0, 0), SetupRow::FULLSCREEN);
    EXPECT_EQ(SetupRowAt(0, 1), SetupRow::INVERT_MOUSE_Y);
    EXPECT_EQ(SetupRowAt(0, 2), SetupRow::MOUSE_SENSITIVITY);
    EXPECT_EQ(SetupRowAt(0, 3), SetupRow::EXTENDED_SETUP);
    EXPECT_EQ(SetupRowAt(0, 4), SetupRow::SAVE_AND_EXIT);
    // In the numbers used further down: 0 and 1 are the volumes, 2 the flashing, 3 the render
    // scale, 4 the ghost, 5 the board, 6 the name, 7 the aim guide, 8 the way back and 9 save and
    // exit.
    const SetupRow extended[] = {SetupRow::MUSIC_VOLUME,     SetupRow::EFFECTS_VOLUME, SetupRow::REDUCED_FLASHING,
                                 SetupRow::RENDER_SCALE,     SetupRow::GHOST_SHIP,     SetupRow::ONLINE_BOARD,
                                 SetupRow::PLAYER_NAME,      SetupRow::AIM_GUIDE,      SetupRow::MAIN_SETUP,
                                 SetupRow::SAVE_AND_EXIT};
    // Stops the test on a wrong count, so that the loop does not ask for rows past the end of the
    // page.
    ASSERT_EQ(SetupRowCount(1), 10);
    for (int i = 0; i < 10; i++) EXPECT_EQ(SetupRowAt(1, i), extended[i]) << i;
    EXPECT_STREQ(SetupRowLabel(SetupRow::FULLSCREEN), "FULLSCREEN");
    EXPECT_STREQ(SetupRowLabel(SetupRow::INVERT_MOUSE_Y), "INVERT MOUSE Y-AXIS");
    EXPECT_STREQ(SetupRowLabel(SetupRow::MOUSE_SENSITIVITY), "MOUSE SENSITIVITY");
    EXPECT_STREQ(SetupRowLabel(SetupRow::SAVE_AND_EXIT), "[ SAVE & EXIT ]");
    EXPECT_STREQ(SetupRowLabel(SetupRow::GHOST_SHIP), "GHOST SHIP");
    EXPECT_STREQ(SetupRowLabel(SetupRow::ONLINE_BOARD), "ONLINE BOARD");
    EXPECT_STREQ(SetupRowLabel(SetupRow::PLAYER_NAME), "PLAYER NAME");
    EXPECT_STREQ(SetupRowLabel(SetupRow::AIM_GUIDE), "AIM GUIDE");
}

TEST(SetupRows, ValuesAsShown)
{
    // A plainly constructed Settings holds the defaults, so the table below also pins what a
    // player sees before changing anything.
    Settings settings;
    // Scratch space that the call may write the text into. The checks compare the returned
    // pointer's text, and the buffer is reused, so a returned text is to be used before the next
    // call.
    char text[32];
    struct Case {
        SetupRow row;
        const char* text;
    } defaults[] = {
        {SetupRow::FULLSCREEN, "[ OFF ]"},     {SetupRow::INVERT_MOUSE_Y, "[ OFF ]"},
        {SetupRow::MOUSE_SENSITIVITY, "1.00x"}, {SetupRow::MUSIC_VOLUME, "100%"},
        {SetupRow::EFFECTS_VOLUME, "100%"},    {SetupRow::REDUCED_FLASHING, "[ OFF ]"},
        {SetupRow::RENDER_SCALE, "[ AUTO ]"},  {SetupRow::GHOST_SHIP, "[ MINE ]"},
        {SetupRow::ONLINE_BOARD, "[ OFF ]"},  {SetupRow::PLAYER_NAME, "PILOT"},
        {SetupRow::AIM_GUIDE, "[ OFF ]"},
    };
    // Runs before the settings are changed below. Moved further down, the volumes, the flashing
    // and the render scale would no longer show their defaults.
    for (const Case& c : defaults) EXPECT_STREQ(SetupValueText(c.row, settings, text, sizeof text), c.text);
    settings.musicVolume = 0;
    settings.effectsVolume = 50;
    settings.renderScale = RenderScale::FULL;
    settings.reducedFlashing = true;
    EXPECT_STREQ(SetupValueText(SetupRow::MUSIC_VOLUME, settings, text, sizeof text), "0%");
    EXPECT_STREQ(SetupValueText(SetupRow::EFFECTS_VOLUME, settings, text, sizeof text), "50%");
    EXPECT_STREQ(SetupValueText(SetupRow::RENDER_SCALE, settings, text, sizeof text), "[ FULL ]");
    // The second space after ON is wanted: "[ ON  ]" and "[ OFF ]" are both seven characters, so
    // in a font with equal character widths the value does not shift when the switch is flipped.
    EXPECT_STREQ(SetupValueText(SetupRow::REDUCED_FLASHING, settings, text, sizeof text), "[ ON  ]");
    // Checked on both sides of the change, so a function that gave a fixed answer for this row
    // would fail one of the two.
    EXPECT_FALSE(SetupValueIsOn(SetupRow::AIM_GUIDE, settings));
    settings.aimGuide = true;
    EXPECT_STREQ(SetupValueText(SetupRow::AIM_GUIDE, settings, text, sizeof text), "[ ON  ]");
    EXPECT_TRUE(SetupValueIsOn(SetupRow::AIM_GUIDE, settings));
}

TEST(SetupLayout, SensitivityArrowsFrameTheValue)
{
    SetupLayout s = ComputeSetupLayout(1.0f, 800, 450);
    // The arguments after the scale are the measured widths of the value, 40, and of one arrow,
    // 10. Taking widths in place of a font is what lets this run without a window.
    SensitivityArrows a = ComputeSensitivityArrows(s, 1.0f, 40, 10);
    // The value ends at a fixed right edge, 580: a width of 40 starts at 540, and the "50%" of the
    // extended page, 24 wide, starts at 556. A longer text therefore grows to the left and takes
    // the left arrow with it.
    EXPECT_EQ(a.valueX, 540);
    EXPECT_EQ(a.lowerX, 520);
    // The raising arrow begins 8 pixels after the value's end, 540 + 40 + 8 = 588.
    EXPECT_EQ(a.raiseX, 588);
    // The clickable span is wider than the arrow itself, 10 + 8 = 18, so a click need not hit the
    // glyph exactly.
    EXPECT_EQ(a.spanWidth, 18);
}

TEST(HudLayout, LinesAtBothSizes)
{
    HudLayout small = ComputeHudLayout(1.0f, 450);
    EXPECT_EQ(small.scoreY, 10);
    EXPECT_EQ(small.bestY, 34);
    // Measured up from the bottom edge: 450 - 20 = 430, and in the larger window 720 - 32 = 688,
    // with 20 * 1.6 = 32.
    EXPECT_EQ(small.hintY, 430);
    EXPECT_EQ(small.scoreSize, 20);
    EXPECT_EQ(small.bestSize, 12);
    EXPECT_EQ(small.hintSize, 10);
    HudLayout hd = ComputeHudLayout(1.6f, 720);
    // Not 34 * 1.6 = 54.4. This line does not grow in step with the scale, so it cannot be
    // replaced by scaling the small window's value.
    EXPECT_EQ(hd.bestY, 48);
    EXPECT_EQ(hd.hintY, 688);
}

TEST(GameOverLayout, TitleAndLinesAtBothSizes)
{
    // Unlike the HUD, these lines keep their proportions: the larger window's numbers are the
    // small window's times 1.6, for example 165 * 1.6 = 264 and 245 * 1.6 = 392.
    GameOverLayout g = ComputeGameOverLayout(1.0f, 450);
    EXPECT_EQ(g.titleY, 165);
    EXPECT_EQ(g.titleSize, 40);
    EXPECT_EQ(g.resultY, 225);
    EXPECT_EQ(g.bestY, 245);
    EXPECT_EQ(g.retryY, 285);
    EXPECT_EQ(g.menuY, 320);
    GameOverLayout hd = ComputeGameOverLayout(1.6f, 720);
    EXPECT_EQ(hd.titleY, 264);
    EXPECT_EQ(hd.titleSize, 64);
    EXPECT_EQ(hd.resultY, 360);
    EXPECT_EQ(hd.bestY, 392);
    EXPECT_EQ(hd.retryY, 456);
    EXPECT_EQ(hd.menuY, 512);
}

TEST(BoxHolds, IncludesLeftAndTopExcludesRightAndBottom)
{
    // Covers 10 up to but not including 40 across, and 20 up to but not including 60 down. With
    // this half-open rule two boxes that share an edge never both hold a point on it, and a box of
    // width 30 holds exactly 30 whole pixel columns.
    PixelBox box{10, 20, 30, 40};
    struct Case {
        Vector2 point;
        bool held;
    } cases[] = {
        {{10.0f, 20.0f}, true},   {{39.9f, 59.9f}, true}, {{40.0f, 30.0f}, false},
        {{20.0f, 60.0f}, false},  {{9.99f, 30.0f}, false}, {{20.0f, 19.99f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxHolds(box, c.point), c.held) << c.point.x << "," << c.point.y;
    }
}

TEST(StatusBar, UptimeClockWrapsAfterNinetyNineHours)
{
    char text[96];
    // 3725 = 1 * 3600 + 2 * 60 + 5, three different digits so that swapped fields would show.
    FormatStatusText(text, sizeof text, 3725.0f);
    EXPECT_STREQ(text, "MEM OK   |   CTRL /dev/host0   |   UPTIME 01:02:05");
    // One hundred hours and five seconds. The hours have two digits and start again at 00, while
    // minutes and seconds carry on.
    FormatStatusText(text, sizeof text, 100.0f * 3600.0f + 5.0f);
    EXPECT_STREQ(text, "MEM OK   |   CTRL /dev/host0   |   UPTIME 00:00:05");
    // Seconds are cut, not rounded: 59.99 stays 59. Rounding would give a 60 in the seconds field
    // or move the minute on early.
    FormatStatusText(text, sizeof text, 59.99f);
    EXPECT_STREQ(text, "MEM OK   |   CTRL /dev/host0   |   UPTIME 00:00:59");
}

TEST(StatusBar, BlinksStayInTheirRanges)
{
    // Pairs a blink function, from time in seconds to an alpha value, with the range it should
    // sweep.
    struct Case {
        int (*alpha)(float);
        int low;
        int high;
    } cases[] = {{ReadyAlpha, 120, 255}, {EntryMarkerAlpha, 140, 255}, {ArrowAlpha, 140, 255}};
    for (const Case& c : cases) {
        // Both start outside the range of an alpha value, so the first sample replaces the two of
        // them.
        int seenLow = 999;
        int seenHigh = -1;
        // Samples 20 seconds in steps of a hundredth, fine enough to come near the extremes of a
        // slow blink.
        for (int i = 0; i < 2000; i++) {
            int a = c.alpha(static_cast<float>(i) * 0.01f);
            seenLow = a < seenLow ? a : seenLow;
            seenHigh = a > seenHigh ? a : seenHigh;
        }
        EXPECT_GE(seenLow, c.low);
        // Staying inside the range is not enough; the blink must also come within one step of both
        // ends. A constant alpha of 200 would pass the outer bounds but fail here.
        EXPECT_LE(seenLow, c.low + 1);
        EXPECT_LE(seenHigh, c.high);
        EXPECT_GE(seenHigh, c.high - 1);
    }
}

// ---------------------------------------------------------------------------
// Boot menu navigation

TEST(MenuNavigation, KeysWrapAround)
{
    // Rows with both keys held show that up is applied before down and that both sound: from 0, up
    // wraps to 4 and down wraps back to 0, leaving the highlight where it was with two select
    // sounds.
    struct Case {
        int start;
        bool up;
        bool down;
        int end;
        int selectSounds;
    } cases[] = {
        {0, true, false, 4, 1},  {4, false, true, 0, 1}, {1, true, false, 0, 1},
        {1, false, true, 2, 1},  {2, false, true, 3, 1}, {3, true, false, 2, 1},
        {3, false, true, 4, 1},  {4, true, false, 3, 1},
        {1, true, true, 1, 2},   {0, true, true, 0, 2},  {2, false, false, 2, 0},
    };
    for (const Case& c : cases) {
        int index = c.start;
        ShellInput in = NoInput();
        in.up = c.up;
        in.down = c.down;
        // StepMenu changes the index in place and returns the sounds to play and the entry chosen.
        // The measuring function is passed in because the entry boxes depend on the label widths.
        MenuStep step = StepMenu(index, in, 1.0f, 800, 450, FakeMeasure);
        EXPECT_EQ(index, c.end) << "from " << c.start;
        EXPECT_EQ(step.selectSounds, c.selectSounds) << "from " << c.start;
        EXPECT_EQ(step.confirmSounds, 0);
        // -1 stands for no entry chosen, since 0 is a real entry.
        EXPECT_EQ(step.activated, -1);
    }
}

TEST(MenuNavigation, HoverHoldsTheHighlightAgainstTheKeys)
{
    // The font size must be the entry size the layout gives at this scale, 20, or the box would
    // differ from the one StepMenu builds. Here it is 110 + 40 = 150 wide.
    PixelBox first = MenuEntryBox(1.0f, 800, 450, 0, FakeMeasure(MenuEntryLabel(0), 20));
    int index = 0;
    ShellInput in = NoInput();
    in.mouse = Inside(first);
    // The key is handled before the pointer: down takes the highlight to 1, then the hover over
    // entry 0 takes it back. The pointer has the last word in a frame.
    in.down = true;
    MenuStep step = StepMenu(index, in, 1.0f, 800, 450, FakeMeasure);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(step.selectSounds, 2);  // once for the key, once for the hover pulling it back
}

TEST(MenuNavigation, MouseHoverAndClickUseTheHighlightBoxes)
{
    // A select sound comes from the highlight moving, a confirm sound from a choice. So hovering
    // over the highlighted entry is silent, and clicking another entry gives one of both. Enter
    // and a click together confirm twice but name one entry.
    struct Case {
        const char* what;
        int start;
        int entry;       // whose box the pointer is in
        bool click;
        bool enter;
        int end;
        int selectSounds;
        int confirmSounds;
        int activated;
    } cases[] = {
        {"hover moves", 0, 2, false, false, 2, 1, 0, -1},
        {"hover stays", 1, 1, false, false, 1, 0, 0, -1},
        {"click another", 0, 1, true, false, 1, 1, 1, 1},
        {"click current", 2, 2, true, false, 2, 0, 1, 2},
        {"click and enter", 0, 0, true, true, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        int index = c.start;
        ShellInput in = NoInput();
        // The box is built from the label of the entry under the pointer, not of the starting
        // entry, as the widths differ: 110 for entry 0 and 120 for entry 1 before padding.
        in.mouse = Inside(MenuEntryBox(1.0f, 800, 450, c.entry, FakeMeasure(MenuEntryLabel(c.entry), 20)));
        in.click = c.click;
        in.activate = c.enter;
        MenuStep step = StepMenu(index, in, 1.0f, 800, 450, FakeMeasure);
        EXPECT_EQ(index, c.end) << c.what;
        EXPECT_EQ(step.selectSounds, c.selectSounds) << c.what;
        EXPECT_EQ(step.confirmSounds, c.confirmSounds) << c.what;
        EXPECT_EQ(step.activated, c.activated) << c.what;
    }
}

TEST(MenuNavigation, BoxEdgesAtASecondWindowSize)
{
    float scale = 720.0f / 450.0f;
    // 32 is the entry size of 20 at scale 1.6. "[ SETTINGS ]" has 12 characters, 12 * 32 / 2 =
    // 192, so with 32 of padding per side the box is 256 wide and runs from 512 to 767.
    int lw = FakeMeasure(MenuEntryLabel(1), 32);
    PixelBox box = MenuEntryBox(scale, 1280, 720, 1, lw);
    // Two points inside, the first pixel and the last, and two just outside, at 768 and 511. The
    // highlight starts at 0, so an end of 0 means that the pointer missed.
    struct Case {
        Vector2 mouse;
        int end;
    } cases[] = {
        {{static_cast<float>(box.x), static_cast<float>(box.y)}, 1},
        {{static_cast<float>(box.x + box.width - 1), static_cast<float>(box.y + box.height - 1)}, 1},
        {{static_cast<float>(box.x + box.width), static_cast<float>(box.y)}, 0},
        {{static_cast<float>(box.x - 1), static_cast<float>(box.y)}, 0},
    };
    for (const Case& c : cases) {
        int index = 0;
        ShellInput in = NoInput();
        in.mouse = c.mouse;
        StepMenu(index, in, scale, 1280, 720, FakeMeasure);
        EXPECT_EQ(index, c.end) << c.mouse.x << "," << c.mouse.y;
    }
}

TEST(MenuNavigation, EnterActivatesTheHighlightedEntry)
{
    // Runs to the entry count and not to a fixed number, so an entry added later is covered too.
    for (int entry = 0; entry < menuEntryCount; entry++) {
        int index = entry;
        ShellInput in = NoInput();
        in.activate = true;
        MenuStep step = StepMenu(index, in, 1.0f, 800, 450, FakeMeasure);
        EXPECT_EQ(step.activated, entry);
        EXPECT_EQ(step.confirmSounds, 1);
    }
}

// ---------------------------------------------------------------------------
// Setup screen navigation

namespace {
// One frame of input on the setup screen's first page, with the state before it and the state,
// flags and sounds expected after it.
struct SetupCase {
    const char* what;
    int startRow;
    float startSensitivity;
    ShellInput input;
    int endRow;
    float endSensitivity;
    // Serves as two expectations, the final setting and the step's fullscreenChanged flag. They
    // agree because the cases start with fullscreen off and toggle it at most once.
    bool fullscreen;
    bool invert;
    bool leave;
    int selectSounds;
    int confirmSounds;
};

// Runs each case from default settings at 800 x 450 and checks every outcome.
template <size_t N>
void CheckSetupCases(const SetupCase (&cases)[N])
{
    // A fresh Settings per case keeps a toggle in one from leaking into the next.
    for (const SetupCase& c : cases) {
        int page = 0;
        int row = c.startRow;
        Settings settings;
        settings.mouseSensitivity = c.startSensitivity;
        SetupStep step = StepSetup(page, row, settings, c.input, 1.0f, 800, 450, FakeMeasure);
        // The page is checked as a constant, so a case that follows the row to the extended page
        // does not belong in this table; the extended page has its own table below.
        EXPECT_EQ(page, 0) << c.what;
        EXPECT_EQ(row, c.endRow) << c.what;
        EXPECT_FLOAT_EQ(settings.mouseSensitivity, c.endSensitivity) << c.what;
        EXPECT_EQ(settings.fullscreen, c.fullscreen) << c.what;
        EXPECT_EQ(step.fullscreenChanged, c.fullscreen) << c.what;
        EXPECT_EQ(settings.invertMouseY, c.invert) << c.what;
        EXPECT_EQ(step.leave, c.leave) << c.what;
        EXPECT_EQ(step.selectSounds, c.selectSounds) << c.what;
        EXPECT_EQ(step.confirmSounds, c.confirmSounds) << c.what;
    }
}

// Builds a frame from key presses alone, in the order up, down, left, right, activate, back.
// Pointer and click keep their defaults. Six plain booleans are easy to mix up, and the compiler
// will not notice.
ShellInput Keys(bool up, bool down, bool left, bool right, bool activate, bool back)
{
    ShellInput in;
    in.up = up;
    in.down = down;
    in.left = left;
    in.right = right;
    in.activate = activate;
    in.back = back;
    return in;
}
}  // namespace

TEST(SetupNavigation, KeysByRow)
{
    //                             up     down   left   right  enter  esc
    const ShellInput up = Keys(true, false, false, false, false, false);
    // The named frames keep the table readable; the argument order is the one in the heading
    // above.
    const ShellInput down = Keys(false, true, false, false, false, false);
    const ShellInput left = Keys(false, false, true, false, false, false);
    const ShellInput right = Keys(false, false, false, true, false, false);
    const ShellInput enter = Keys(false, false, false, false, true, false);
    const ShellInput esc = Keys(false, false, false, false, false, true);
    // Sensitivity moves by 0.25 between 0.25 and 2.5, and a press against a limit still gives its
    // select sound. The last case shows that the highlight moves before left and right are
    // applied: from row 1, down reaches row 2, and right then raises that row's value from 1.00 to
    // 1.25, two sounds.
    const SetupCase cases[] = {
        {"up from the top wraps", 0, 1.0f, up, 4, 1.0f, false, false, false, 1, 0},
        {"down from the bottom wraps", 4, 1.0f, down, 0, 1.0f, false, false, false, 1, 0},
        {"right raises", 2, 1.0f, right, 2, 1.25f, false, false, false, 1, 0},
        {"left lowers", 2, 1.0f, left, 2, 0.75f, false, false, false, 1, 0},
        {"right at the ceiling", 2, 2.5f, right, 2, 2.5f, false, false, false, 1, 0},
        {"left at the floor", 2, 0.25f, left, 2, 0.25f, false, false, false, 1, 0},
        {"enter on sensitivity does nothing", 2, 1.0f, enter, 2, 1.0f, false, false, false, 0, 0},
        {"enter toggles fullscreen", 0, 1.0f, enter, 0, 1.0f, true, false, false, 0, 1},
        {"left toggles fullscreen too", 0, 1.0f, left, 0, 1.0f, true, false, false, 0, 1},
        {"right flips the mouse axis", 1, 1.0f, right, 1, 1.0f, false, true, false, 0, 1},
        {"enter on save and exit", 4, 1.0f, enter, 4, 1.0f, false, false, true, 0, 1},
        {"right on save and exit", 4, 1.0f, right, 4, 1.0f, false, false, true, 0, 1},
        {"escape leaves from any row", 1, 1.0f, esc, 1, 1.0f, false, false, true, 0, 0},
        {"down then right on the new row", 1, 1.0f, Keys(false, true, false, true, false, false), 2,
         1.25f, false, false, false, 2, 0},
    };
    CheckSetupCases(cases);
}

TEST(SetupNavigation, MouseOnRowsAndArrows)
{
    // The pointer positions come from the layout functions, so these cases check that StepSetup
    // uses the same boxes as the drawing numbers tested above, not that the numbers themselves are
    // right.
    SetupLayout s = ComputeSetupLayout(1.0f, 800, 450);
    // With the fake font "1.00x" is 40 wide and ">" 8, so the value sits at 540.
    SensitivityArrows a = ComputeSensitivityArrows(s, 1.0f, FakeMeasure("1.00x", 16), FakeMeasure(">", 16));
    // The text's top, which is inside the row's box because the box starts 4 pixels above it.
    float rowY = static_cast<float>(s.rowY[2]);
    // Carries the pointer with the press, since a click is judged at the pointer's position in the
    // same frame.
    auto click = [](float x, float y) {
        ShellInput in;
        in.mouse = Vector2{x, y};
        in.click = true;
        return in;
    };
    auto hover = [](float x, float y) {
        ShellInput in;
        in.mouse = Vector2{x, y};
        return in;
    };
    // The arrow spans are half-open like the boxes: the last pixel of ">" counts, the first pixel
    // after "<" does not. 185 and 614 lie just outside the rows, which cover 186 to 613, and 310
    // lies below the last box, which ends at 306. In the last case down moves to row 3 and the
    // hover returns to row 2, hence two sounds.
    const SetupCase cases[] = {
        {"hover moves the highlight", 0, 1.0f, hover(300.0f, rowY), 2, 1.0f, false, false, false, 1, 0},
        {"click on fullscreen", 0, 1.0f, click(300.0f, static_cast<float>(s.rowY[0])), 0, 1.0f, true,
         false, false, 0, 1},
        {"click on the mouse axis from row 0", 0, 1.0f, click(300.0f, static_cast<float>(s.rowY[1])),
         1, 1.0f, false, true, false, 1, 1},
        {"click on <", 2, 1.0f, click(static_cast<float>(a.lowerX), rowY), 2, 0.75f, false, false,
         false, 1, 0},
        {"click on >", 2, 1.0f, click(static_cast<float>(a.raiseX + a.spanWidth - 1), rowY), 2, 1.25f,
         false, false, false, 1, 0},
        {"click just right of <", 2, 1.0f, click(static_cast<float>(a.lowerX + a.spanWidth), rowY), 2,
         1.0f, false, false, false, 0, 0},
        {"click on > at the ceiling", 2, 2.5f,
         click(static_cast<float>(a.raiseX + 2), rowY), 2, 2.5f, false, false, false, 1, 0},
        {"click on the sensitivity label", 2, 1.0f, click(300.0f, rowY), 2, 1.0f, false, false, false,
         0, 0},
        {"click on save and exit", 0, 1.0f, click(300.0f, static_cast<float>(s.rowY[4])), 4, 1.0f,
         false, false, true, 1, 1},
        {"left of the rows", 0, 1.0f, click(185.0f, rowY), 0, 1.0f, false, false, false, 0, 0},
        {"right of the rows", 0, 1.0f, click(614.0f, rowY), 0, 1.0f, false, false, false, 0, 0},
        {"below the rows", 0, 1.0f, hover(300.0f, 310.0f), 0, 1.0f, false, false, false, 0, 0},
        {"hover holds the highlight against the keys", 2, 1.0f,
         [&] { ShellInput in = hover(300.0f, rowY); in.down = true; return in; }(), 2, 1.0f, false,
         false, false, 2, 0},
    };
    CheckSetupCases(cases);
}

TEST(SetupNavigation, TheExtendedPage)
{
    // Both pages are needed: one case clicks on the first page to get to the second, and the rest
    // aim at the second page's tighter rows.
    SetupLayout main = ComputeSetupLayout(1.0f, 800, 450, 0);
    SetupLayout extended = ComputeSetupLayout(1.0f, 800, 450, 1);
    // With the fake font "50%" is 24 wide, so its arrows sit around 556.
    SensitivityArrows fifty =
        ComputeSensitivityArrows(extended, 1.0f, FakeMeasure("50%", 16), FakeMeasure(">", 16));
    // Takes the row's top as the whole number the layout holds, and makes one frame that either
    // hovers or clicks.
    auto at = [](float x, int y, bool click) {
        ShellInput in;
        in.mouse = Vector2{x, static_cast<float>(y)};
        in.click = click;
        return in;
    };
    const ShellInput up = Keys(true, false, false, false, false, false);
    const ShellInput left = Keys(false, false, true, false, false, false);
    const ShellInput right = Keys(false, false, false, true, false, false);
    const ShellInput enter = Keys(false, false, false, false, true, false);
    // Like SetupCase, but with the page and the extended page's settings. The music and effects
    // columns start from 50, so an entry of 60 or 40 is one step of 10. Clicking an arrow in
    // another row gives two sounds, one for the highlight moving there and one for the change.
    struct Case {
        const char* what;
        int startPage;
        int startRow;
        ShellInput input;
        int endPage;
        // Changing page also places the highlight: opening the extended page lands on row 0, and
        // going back lands on row 3, the row that opened it, not on the top.
        int endRow;
        int music;
        int effects;
        bool reduced;
        RenderScale scale;
        // The starting value is MINE. Left takes it down to OFF, while a click takes it on to
        // LEADER, so for this row the direction matters, unlike for a plain switch.
        GhostMode ghost;
        bool volumeChanged;
        bool leave;
        int selectSounds;
        int confirmSounds;
    } cases[] = {
        {"enter opens the extended page", 0, 3, enter, 1, 0, 50, 50, false, RenderScale::AUTO, GhostMode::MINE, false, false, 0, 1},
        {"a click opens it too", 0, 0, at(300.0f, main.rowY[3], true), 1, 0, 50, 50, false, RenderScale::AUTO, GhostMode::MINE,
         false, false, 0, 1},
        {"main setup goes back onto its row", 1, 8, right, 0, 3, 50, 50, false, RenderScale::AUTO, GhostMode::MINE, false,
         false, 0, 1},
        {"up from the top wraps to save and exit", 1, 0, up, 1, 9, 50, 50, false, RenderScale::AUTO, GhostMode::MINE, false,
         false, 1, 0},
        {"save and exit on this page", 1, 9, enter, 1, 9, 50, 50, false, RenderScale::AUTO, GhostMode::MINE, false, true, 0, 1},
        {"right raises the music", 1, 0, right, 1, 0, 60, 50, false, RenderScale::AUTO, GhostMode::MINE, true, false, 1, 0},
        {"left lowers the effects", 1, 1, left, 1, 1, 50, 40, false, RenderScale::AUTO, GhostMode::MINE, true, false, 1, 0},
        {"enter on a volume does nothing", 1, 1, enter, 1, 1, 50, 50, false, RenderScale::AUTO, GhostMode::MINE, false, false,
         0, 0},
        {"click on < of the music", 1, 0, at(static_cast<float>(fifty.lowerX), extended.rowY[0], true), 1, 0, 40, 50,
         false, RenderScale::AUTO, GhostMode::MINE, true, false, 1, 0},
        {"click on > of the effects, from another row", 1, 0,
         at(static_cast<float>(fifty.raiseX), extended.rowY[1], true), 1, 1, 50, 60, false, RenderScale::AUTO, GhostMode::MINE,
         true, false, 2, 0},
        {"enter turns reduced flashing on", 1, 2, enter, 1, 2, 50, 50, true, RenderScale::AUTO, GhostMode::MINE, false, false,
         0, 1},
        {"left switches the render scale", 1, 3, left, 1, 3, 50, 50, false, RenderScale::FULL, GhostMode::MINE, false, false,
         0, 1},
        {"a click turns the ghost to the leader's", 1, 4, at(300.0f, extended.rowY[4], true), 1, 4, 50, 50, false,
         RenderScale::AUTO, GhostMode::LEADER, false, false, 0, 1},
        {"escape saves from this page too", 1, 2, Keys(false, false, false, false, false, true), 1, 2, 50, 50, false,
         RenderScale::AUTO, GhostMode::MINE, false, true, 0, 0},
        {"left turns the ghost off from mine", 1, 4, left, 1, 4, 50, 50, false, RenderScale::AUTO, GhostMode::OFF,
         false, false, 0, 1},
    };
    for (const Case& c : cases) {
        int page = c.startPage;
        int row = c.startRow;
        Settings settings;
        // Halfway, so that both directions have room, and matching the "50%" from which the arrow
        // positions above were worked out. Another start value could move the arrows out from
        // under the clicks.
        settings.musicVolume = 50;
        settings.effectsVolume = 50;
        SetupStep step = StepSetup(page, row, settings, c.input, 1.0f, 800, 450, FakeMeasure);
        EXPECT_EQ(page, c.endPage) << c.what;
        EXPECT_EQ(row, c.endRow) << c.what;
        EXPECT_EQ(settings.musicVolume, c.music) << c.what;
        EXPECT_EQ(settings.effectsVolume, c.effects) << c.what;
        EXPECT_EQ(settings.reducedFlashing, c.reduced) << c.what;
        EXPECT_EQ(settings.renderScale, c.scale) << c.what;
        EXPECT_EQ(settings.ghost, c.ghost) << c.what;
        // Set apart from the sounds, because a select sound also comes from moving the highlight.
        // Enter on a volume row leaves both the value and this flag alone.
        EXPECT_EQ(step.volumeChanged, c.volumeChanged) << c.what;
        EXPECT_EQ(step.leave, c.leave) << c.what;
        EXPECT_EQ(step.selectSounds, c.selectSounds) << c.what;
        EXPECT_EQ(step.confirmSounds, c.confirmSounds) << c.what;
        // Row 0 is fullscreen on the first page and music on this one. A step that looked up the
        // row on the wrong page would flip fullscreen here.
        EXPECT_FALSE(settings.fullscreen) << c.what;
    }
}

// AIM GUIDE is a switch like the others: Enter, Left or Right, or a click on its row.
TEST(SetupNavigation, AimGuideSwitch)
{
    // Looked up instead of written as 7, so this test survives a change in the row order.
    const int row = SetupRowIndex(1, SetupRow::AIM_GUIDE);
    // A row missing from the page gives -1, which would then index the layout's arrays below; the
    // test must stop first.
    ASSERT_GE(row, 0) << "on the extended page";
    EXPECT_EQ(SetupRowIndex(0, SetupRow::AIM_GUIDE), -1) << "and not on the first";
    SetupLayout extended = ComputeSetupLayout(1.0f, 800, 450, 1);
    ShellInput click;
    click.mouse = Vector2{300.0f, static_cast<float>(extended.rowY[row])};
    click.click = true;
    struct Case {
        const char* what;
        ShellInput input;
        // The click starts from the top row to show that one press both moves the highlight and
        // flips the switch.
        int startRow;
    } cases[] = {
        {"enter", Keys(false, false, false, false, true, false), row},
        {"left", Keys(false, false, true, false, false, false), row},
        {"right", Keys(false, false, false, true, false, false), row},
        {"a click from the top row", click, 0},
    };
    // One case covers a full cycle, on and off again.
    for (const Case& c : cases) {
        Settings settings;
        ASSERT_FALSE(settings.aimGuide) << "off by default";
        int page = 1;
        int index = c.startRow;
        SetupStep step = StepSetup(page, index, settings, c.input, 1.0f, 800, 450, FakeMeasure);
        EXPECT_TRUE(settings.aimGuide) << c.what;
        EXPECT_EQ(index, row) << c.what;
        EXPECT_EQ(step.confirmSounds, 1) << c.what;
        EXPECT_FALSE(step.leave) << c.what;
        // The same input again, with the index now on the switch's row. It must turn the setting
        // off: left and right flip it and do not mean off and on.
        StepSetup(page, index, settings, c.input, 1.0f, 800, 450, FakeMeasure);
        EXPECT_FALSE(settings.aimGuide) << c.what << " again turns it off";
    }
}

// ONLINE BOARD is a switch; PLAYER NAME hands the keys to its field, which takes only
// the characters a name may hold.
TEST(SetupNavigation, BoardSwitchAndNameField)
{
    // Page 1, row 5 is ONLINE BOARD and row 6, set further down, is PLAYER NAME.
    int page = 1;
    int row = 5;
    Settings settings;
    SetupStep step = StepSetup(page, row, settings, Keys(false, false, false, false, true, false), 1.0f, 800, 450,
                               FakeMeasure);
    EXPECT_TRUE(settings.board);
    EXPECT_FALSE(step.editName);
    // Left turns off what Enter turned on, on the same Settings, so the two calls have to stay in
    // this order.
    StepSetup(page, row, settings, Keys(false, false, true, false, false, false), 1.0f, 800, 450, FakeMeasure);
    EXPECT_FALSE(settings.board);
    row = 6;
    step = StepSetup(page, row, settings, Keys(false, false, false, false, true, false), 1.0f, 800, 450, FakeMeasure);
    // The step merely asks for the field to be opened. The text is edited by StepNameEdit on a
    // string of its own, so cancelling needs no undo in the settings.
    EXPECT_TRUE(step.editName);
    EXPECT_EQ(settings.playerName, "PILOT") << "the name changes only when the field is kept";

    // Turns a text into one frame's typed characters. It stops at the capacity of the input's
    // array, so a longer text would be cut silently; the cast keeps characters above 127 from
    // turning negative.
    auto typed = [](const char* text) {
        ShellInput in = NoInput();
        for (const char* c = text; *c && in.typedCount < ShellInput::maxTyped; c++)
            in.typed[in.typedCount++] = static_cast<unsigned char>(*c);
        return in;
    };
    // A sound belongs to a character that was taken or erased, not to one that was pressed:
    // "b.c/d" gives three, and after fifteen letters "PQ" gives one, as P fills the sixteenth
    // place and Q is refused. Keeping a name needs something other than spaces in it.
    struct Case {
        const char* what;
        std::string start;
        ShellInput input;
        std::string end;
        bool done;
        bool cancelled;
        int sounds;
    } cases[] = {
        {"letters are raised", "", typed("ace"), "ACE", false, false, 3},
        {"what a name cannot hold is dropped", "A", typed("b.c/d"), "ABCD", false, false, 3},
        {"space, dash and underscore", "", typed("a -_"), "A -_", false, false, 4},
        {"sixteen at most", "ABCDEFGHIJKLMNO", typed("PQ"), "ABCDEFGHIJKLMNOP", false, false, 1},
        {"backspace", "ACE", [] { ShellInput in = NoInput(); in.erase = true; return in; }(), "AC", false, false, 1},
        {"enter keeps a name", "ACE", [] { ShellInput in = NoInput(); in.confirm = true; return in; }(), "ACE", true,
         false, 0},
        {"enter does not keep an empty one", "", [] { ShellInput in = NoInput(); in.confirm = true; return in; }(), "",
         false, false, 0},
        {"enter does not keep spaces only", "  ", [] { ShellInput in = NoInput(); in.confirm = true; return in; }(),
         "  ", false, false, 0},
        {"escape cancels", "AC", Keys(false, false, false, false, false, true), "AC", false, true, 0},
    };
    for (const Case& c : cases) {
        // A copy, because StepNameEdit edits the string in place and the cases are constant.
        std::string text = c.start;
        NameEditStep edit = StepNameEdit(text, c.input);
        EXPECT_EQ(text, c.end) << c.what;
        EXPECT_EQ(edit.done, c.done) << c.what;
        EXPECT_EQ(edit.cancelled, c.cancelled) << c.what;
        EXPECT_EQ(edit.typeSounds, c.sounds) << c.what;
    }
}

TEST(SetupNavigation, VolumesStopAtTheirLimits)
{
    // A step is 10 from wherever the value is: 55 goes to 65 and does not snap to 60. At 0 and 100
    // the value stays put.
    struct Case {
        int start;
        bool raise;
        int end;
    } cases[] = {{100, true, 100}, {0, false, 0}, {90, true, 100}, {10, false, 0}, {55, true, 65}};
    for (const Case& c : cases) {
        int page = 1;
        int row = 0;
        Settings settings;
        settings.musicVolume = c.start;
        // Sets exactly one of left and right, chosen by the raise flag.
        SetupStep step = StepSetup(page, row, settings, Keys(false, false, !c.raise, c.raise, false, false), 1.0f,
                                   800, 450, FakeMeasure);
        EXPECT_EQ(settings.musicVolume, c.end) << c.start;
        EXPECT_EQ(step.selectSounds, 1) << "the limit still answers with the sound";
    }
}

TEST(SetupNavigation, ArrowSpansFollowTheValueJustChangedByTheKeys)
{
    // Right makes the value 2.50x; the click then lands on the arrows of the new text.
    SetupLayout s = ComputeSetupLayout(1.0f, 800, 450);
    Settings settings;
    // One step below the ceiling of 2.5, so the key still has an effect to be taken back.
    settings.mouseSensitivity = 2.25f;
    // Worked out for the text after the key press, since that is the value StepSetup has when it
    // looks at the pointer.
    SensitivityArrows a = ComputeSensitivityArrows(s, 1.0f, FakeMeasure("2.50x", 16), FakeMeasure(">", 16));
    int page = 0;
    int row = 2;
    ShellInput in;
    in.right = true;
    in.click = true;
    in.mouse = Vector2{static_cast<float>(a.lowerX), static_cast<float>(s.rowY[2])};
    SetupStep step = StepSetup(page, row, settings, in, 1.0f, 800, 450, FakeMeasure);
    // Up by 0.25 and down by 0.25 in one frame. Had the key been ignored the result would be 2.00,
    // and had the click missed it would be 2.50; the two sounds confirm that both were handled.
    EXPECT_FLOAT_EQ(settings.mouseSensitivity, 2.25f);
    EXPECT_EQ(step.selectSounds, 2);
}

TEST(SetupNavigation, TwoFullscreenTogglesInOneFrameCancel)
{
    SetupLayout s = ComputeSetupLayout(1.0f, 800, 450);
    int page = 0;
    int row = 0;
    Settings settings;
    // Enter and a click on the same row in one frame flip the switch twice.
    ShellInput in;
    in.activate = true;
    in.click = true;
    in.mouse = Vector2{300.0f, static_cast<float>(s.rowY[0])};
    SetupStep step = StepSetup(page, row, settings, in, 1.0f, 800, 450, FakeMeasure);
    EXPECT_FALSE(settings.fullscreen);
    // The flag reports the net result of the frame, not that a toggle took place. A window
    // switched on the strength of two toggles would end up in the wrong mode; the two confirm
    // sounds still play.
    EXPECT_FALSE(step.fullscreenChanged);
    EXPECT_EQ(step.confirmSounds, 2);
}

// ---------------------------------------------------------------------------
// Run rules

TEST(RunRules, SpeedAndDensityFromTheScore)
{
    // Speed is 0.2 plus 0.0025 per sector up to 0.55, reached at 140. Density is 1 plus 0.008 per
    // sector up to 2.2, reached at 150. The cases at 140 and 150 show the two limits are separate:
    // at 140 the density is still 1 + 1.12 = 2.12.
    struct Case {
        int sectors;
        float speed;
        float density;
    } cases[] = {
        {0, 0.2f, 1.0f}, {100, 0.45f, 1.8f}, {140, 0.55f, 2.12f}, {150, 0.55f, 2.2f}, {5000, 0.55f, 2.2f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RunSpeed(c.sectors), c.speed, 1e-6f) << c.sectors;
        EXPECT_NEAR(RunSpawnDensity(c.sectors), c.density, 1e-6f) << c.sectors;
    }
}

TEST(RunRules, CameraRidesTheRolledCrossSection)
{
    Camera3D camera = {};
    // The lens settings are set by hand so that the checks below can show that PlaceRunCamera
    // hands them through and replaces position, target and up.
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    // On the axis at z = 0 the centre is (2.5, 3.8) and the roll 0.4375.
    Camera3D onAxis = PlaceRunCamera(camera, 0.0f, Vector2{0.0f, 0.0f});
    EXPECT_NEAR(onAxis.position.x, 2.5f, 1e-5f);
    EXPECT_NEAR(onAxis.position.y, 3.8f, 1e-5f);
    EXPECT_FLOAT_EQ(onAxis.position.z, 0.0f);
    // The camera looks at the tunnel's centre 10 units further on, so it turns into a bend before
    // it gets there.
    Vector2 ahead = Tunnel::GetCenter(-10.0f);
    EXPECT_NEAR(onAxis.target.x, ahead.x, 1e-5f);
    EXPECT_NEAR(onAxis.target.y, ahead.y, 1e-5f);
    EXPECT_FLOAT_EQ(onAxis.target.z, -10.0f);
    // The up vector is (0, 1) turned by the roll, which gives (-sin, cos). The offsets below are
    // turned by the same angle; with different angles the ship would drift sideways on the screen
    // when steering straight up.
    EXPECT_NEAR(onAxis.up.x, -sinf(0.4375f), 1e-5f);
    EXPECT_NEAR(onAxis.up.y, cosf(0.4375f), 1e-5f);
    EXPECT_FLOAT_EQ(onAxis.up.z, 0.0f);
    EXPECT_FLOAT_EQ(onAxis.fovy, 45.0f);
    EXPECT_EQ(onAxis.projection, CAMERA_PERSPECTIVE);

    // One unit to the ship's right is one unit along the banked horizontal.
    Camera3D right = PlaceRunCamera(camera, 0.0f, Vector2{1.0f, 0.0f});
    // An offset of (1, 0) turns into (cos, sin) of the roll and is added to the centre.
    EXPECT_NEAR(right.position.x, 2.5f + cosf(0.4375f), 1e-5f);
    EXPECT_NEAR(right.position.y, 3.8f + sinf(0.4375f), 1e-5f);
    // Up is the banked vertical.
    Camera3D up = PlaceRunCamera(camera, 0.0f, Vector2{0.0f, 1.0f});
    // An offset of (0, 1) turns into (-sin, cos), the same direction as the camera's up vector.
    EXPECT_NEAR(up.position.x, 2.5f - sinf(0.4375f), 1e-5f);
    EXPECT_NEAR(up.position.y, 3.8f + cosf(0.4375f), 1e-5f);
}

TEST(RunRules, BestScoreDecisions)
{
    // The two questions differ on a tie: 5 against 5 is not saved but is shown as a new best. Zero
    // against -5 is saved, yet a score of zero is not announced.
    struct Case {
        int sectors;
        int best;
        bool save;
        bool shownAsNewBest;  // with the best already raised when it was beaten
    } cases[] = {
        {0, 0, false, false}, {5, 5, false, true}, {6, 5, true, true},
        {3, 5, false, false}, {0, -5, true, false}, {12345, 12, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BeatsBestScore(c.sectors, c.best), c.save) << c.sectors << " vs " << c.best;
        // By the time the result is shown, a beaten best has been replaced by the score: 6 against
        // 5 is shown as 6 against 6. That is why ShowsNewBest has to accept equal numbers.
        int shownBest = c.save ? c.sectors : c.best;
        EXPECT_EQ(ShowsNewBest(c.sectors, shownBest), c.shownAsNewBest) << c.sectors << " vs " << c.best;
    }
}

// ---------------------------------------------------------------------------
// The state machine, frame by frame, without a window


namespace {
// A plate whose square hole is centred on the ship's collision centre (0, -0.5), or far off it.
std::unique_ptr<Gate> PlateAt(float z, bool open)
{
    // Places the plate on the tunnel's centre line at that depth, so a ship that has not steered
    // meets it head on. The hole is 2 high: around -0.5 it takes the ship in, around 3.0 it covers
    // 2 to 4 and misses it.
    Vector2 c = Tunnel::GetCenter(z);
    float holeY = open ? -0.5f : 3.0f;
    return std::make_unique<StandardGate>(c.x, c.y, z, 0.0f, 0.0f, holeY, 2.0f, 2.0f);
}
}  // namespace

// The fixture for tests that run a whole Game, which reads and writes settings.cfg and
// campaign_save.cfg by relative name.
class GameStates : public InTempDir {};

TEST_F(GameStates, EscapeOnTheSetupScreenSavesLikeSaveAndExit)
{
    struct Case {
        const char* what;
        ShellInput leave;
        int row;
    } cases[] = {
        {"escape", Keys(false, false, false, false, false, true), 2},
        {"save and exit", Keys(false, false, false, false, true, false), 4},
    };
    for (const Case& c : cases) {
        // Removes what the case before wrote. Left in place, the file would fail the check that
        // nothing is written before leaving.
        unlink("settings.cfg");
        Game game;
        GameProbe probe{game};
        // Row 1 is the mouse axis, so the three frames below can start with Enter.
        probe.Show(GameState::SETTINGS, 1);
        probe.Frame(Keys(false, false, false, false, true, false));  // invert the mouse axis
        probe.Frame(Keys(false, true, false, false, false, false));  // down to sensitivity
        probe.Frame(Keys(false, false, true, false, false, false));  // 0.75
        EXPECT_EQ(ReadSaved("settings.cfg"), "<missing>") << "nothing is written before leaving";
        // Only the highlight is moved for the case at hand; the changes made above stay pending
        // and must show up in the file.
        probe.Show(GameState::SETTINGS, c.row);
        probe.Frame(c.leave);
        EXPECT_EQ(probe.State(), GameState::MENU) << c.what;
        // The whole file is compared, so the order of the lines, the number format and the
        // untouched defaults are fixed as well. A new setting has to be added here.
        EXPECT_EQ(ReadSaved("settings.cfg"), "fullscreen=0\ninvertMouseY=1\nmouseSensitivity=0.75\n"
                                            "musicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\n"
                                            "ghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT\n")
            << c.what;
    }
}

TEST_F(GameStates, MenuOpensTheSetupScreenAtTheFirstRow)
{
    Game game;
    GameProbe probe{game};
    // Leaves the setup highlight on row 3 first, so that finding it at 0 later proves that opening
    // the screen resets it.
    probe.Show(GameState::SETTINGS, 3);
    probe.Show(GameState::MENU, 1);
    probe.Frame(Keys(false, false, false, false, true, false));
    EXPECT_EQ(probe.State(), GameState::SETTINGS);
    EXPECT_EQ(probe.SetupIndex(), 0);
}

TEST_F(GameStates, RetryAndEscapeInOneFrameEndOnTheMenu)
{
    Game game;
    GameProbe probe{game};
    // Puts the menu highlight on 2 so that the 0 expected below has to come from a reset on
    // returning to the menu.
    probe.Show(GameState::MENU, 2);
    probe.StartRunAt(-100.0f);
    probe.Show(GameState::GAME_OVER);
    // The score and the gate are leftovers of the old run. Both have to be gone afterwards, which
    // shows that the retry was really carried out before Escape left.
    probe.Sectors() = 7;
    probe.Gates().gates.push_back(PlateAt(-120.0f, true));
    ShellInput in;
    in.retry = true;
    in.back = true;
    probe.Frame(in);
    EXPECT_EQ(probe.State(), GameState::MENU);
    EXPECT_EQ(probe.MenuIndex(), 0);
    EXPECT_EQ(probe.Sectors(), 0) << "the retry started a run first";
    // A run starts with the camera at z = 10 and flies towards negative z. Nothing has moved yet,
    // or this would read 9.8.
    EXPECT_FLOAT_EQ(probe.Camera().position.z, 10.0f);
    EXPECT_TRUE(probe.Gates().gates.empty());
}

TEST_F(GameStates, RetryStartsAFreshRun)
{
    Game game;
    GameProbe probe{game};
    probe.StartRunAt(-100.0f);
    probe.Show(GameState::GAME_OVER);
    probe.Sectors() = 7;
    probe.Gates().gates.push_back(PlateAt(-120.0f, true));
    ShellInput in;
    // The same leftovers as above but without Escape, so the frame ends in the new run. Score,
    // gates and camera must be at their starting values and not carry over.
    in.retry = true;
    probe.Frame(in);
    EXPECT_EQ(probe.State(), GameState::PLAYING);
    EXPECT_EQ(probe.Sectors(), 0);
    EXPECT_TRUE(probe.Gates().gates.empty());
    EXPECT_FLOAT_EQ(probe.Camera().position.z, 10.0f);
}

TEST_F(GameStates, FirstFrameOfARunLeavesTheStartAlongThePath)
{
    Game game;
    GameProbe probe{game};
    probe.Show(GameState::MENU, 0);
    probe.Frame(Keys(false, false, false, false, true, false));  // ENCRYPT
    // The frame that starts the run does not advance it; the next frame does. Stopping here keeps
    // a failed start from showing up as a wrong position.
    ASSERT_EQ(probe.State(), GameState::PLAYING);
    probe.Frame(NoInput());
    // One frame at the starting speed: 10 - 0.2 = 9.8. The camera must also sit on the tunnel's
    // centre for the new z, not for the old one.
    EXPECT_FLOAT_EQ(probe.Camera().position.z, 9.8f);
    Vector2 c = Tunnel::GetCenter(9.8f);
    EXPECT_NEAR(probe.Camera().position.x, c.x, 1e-5f);
    EXPECT_NEAR(probe.Camera().position.y, c.y, 1e-5f);
    // Stops the test if the list is empty, since the next line reads its first gate.
    ASSERT_EQ(probe.Gates().gates.size(), 1u) << "the first gate waits 35 units ahead";
    EXPECT_FLOAT_EQ(probe.Gates().gates[0]->z, -35.0f);
}

TEST_F(GameStates, PassingGatesScoresAndRollsOnce)
{
    Game game;
    GameProbe probe{game};
    // The camera goes from 0 to -0.2 and the ship flies 3 units ahead of it. Plates at -3.0 and
    // -3.1 are therefore both crossed in this one frame.
    probe.StartRunAt(0.0f);  // after the advance the ship's plane is at -3.2
    probe.Gates().gates.push_back(PlateAt(-3.0f, true));
    probe.Gates().gates.push_back(PlateAt(-3.1f, true));
    probe.Frame(NoInput());
    EXPECT_EQ(probe.Sectors(), 2);
    EXPECT_EQ(probe.State(), GameState::PLAYING);
    // Passing a gate gives the ship a roll to turn towards. The direction is left open, so the
    // check is just that it is no longer zero.
    EXPECT_NE(probe.Ship().rollTarget, 0.0f);
    // The best score goes to disk when a run ends in detection, not while gates are being passed.
    EXPECT_EQ(ReadSaved("campaign_save.cfg"), "<missing>");
}

TEST_F(GameStates, SpeedFollowsTheScoreOfThePreviousFrame)
{
    Game game;
    GameProbe probe{game};
    probe.StartRunAt(0.0f);
    // With 100 sectors the speed is 0.2 + 100 * 0.0025 = 0.45. The camera has to move by that in
    // the very next frame, so the speed is taken from the score as it stood when the frame began.
    probe.Sectors() = 100;
    probe.Frame(NoInput());
    EXPECT_NEAR(probe.Camera().position.z, -0.45f, 1e-5f);
}

TEST_F(GameStates, DetectionSavesOnlyAStrictlyGreaterScore)
{
    // Saving needs a strictly greater score, so a tie writes no file. The case with -5 shows that
    // zero is compared like other scores and not skipped as an empty run.
    struct Case {
        const char* what;
        int best;
        bool passFirst;  // a clean gate just before the hit, in the same frame
        int sectors;
        int bestAfter;
        const char* file;
    } cases[] = {
        {"pass and hit in one frame beat the best", 0, true, 1, 1, "best_sectors=1\n"},
        {"a tie is not saved", 1, true, 1, 1, "<missing>"},
        {"zero beats a negative best", -5, false, 0, 0, "best_sectors=0\n"},
        {"zero against zero", 0, false, 0, 0, "<missing>"},
    };
    for (const Case& c : cases) {
        // Without this, the file saved by the first case would still be there when the tie expects
        // none.
        unlink("campaign_save.cfg");
        Game game;
        GameProbe probe{game};
        probe.StartRunAt(0.0f);
        probe.PoseBest(c.best);
        // The open plate goes in before the closed one and is nearer, -3.0 against -3.1. The
        // sector has to be counted before the hit ends the run, or the first case would score 0.
        if (c.passFirst) probe.Gates().gates.push_back(PlateAt(-3.0f, true));
        probe.Gates().gates.push_back(PlateAt(-3.1f, false));
        probe.Frame(NoInput());
        EXPECT_EQ(probe.State(), GameState::GAME_OVER) << c.what;
        EXPECT_EQ(probe.Sectors(), c.sectors) << c.what;
        EXPECT_EQ(probe.Best(), c.bestAfter) << c.what;
        // Compares two booleans: a roll is expected exactly when a gate was passed. The hit itself
        // must not start one.
        EXPECT_EQ(probe.Ship().rollTarget != 0.0f, c.passFirst) << c.what;
        EXPECT_EQ(ReadSaved("campaign_save.cfg"), c.file) << c.what;
    }
}

TEST_F(GameStates, EscapeFromARunKeepsEverythingAndSavesNothing)
{
    Game game;
    GameProbe probe{game};
    probe.StartRunAt(-50.0f);
    // Well above the best of 4 set next, so a save on leaving would be plain to see in both the
    // best score and the file.
    probe.Sectors() = 30;
    probe.PoseBest(4);
    // Ahead of the ship and not yet reached, so it can neither end the run nor be removed for
    // being passed.
    probe.Gates().gates.push_back(PlateAt(-60.0f, false));
    ShellInput in;
    in.back = true;
    probe.Frame(in);
    EXPECT_EQ(probe.State(), GameState::MENU);
    EXPECT_EQ(probe.Sectors(), 30);
    EXPECT_EQ(probe.Best(), 4);
    EXPECT_FLOAT_EQ(probe.Camera().position.z, -50.0f) << "nothing moves in the frame that leaves";
    EXPECT_EQ(probe.Gates().gates.size(), 1u);
    EXPECT_EQ(ReadSaved("campaign_save.cfg"), "<missing>");
}

TEST_F(GameStates, ExitEndsTheLoop)
{
    Game game;
    GameProbe probe{game};
    probe.Show(GameState::MENU, 1);
    // One frame with both keys: the highlight moves first and Enter then applies to the new entry,
    // 2. Were Enter handled first, this would open the setup screen.
    probe.Frame(Keys(false, true, false, false, true, false));  // down to EXIT, then Enter
    EXPECT_EQ(probe.State(), GameState::MENU);
    EXPECT_EQ(probe.MenuIndex(), 2);
    // Quitting is a request beside the state, which stays on the menu; the loop is expected to end
    // on this flag.
    EXPECT_TRUE(probe.QuitRequested());
}

TEST_F(GameStates, MusicFollowsTheScreens)
{
    Game game;
    GameProbe probe{game};
    ShellInput enter = Keys(false, false, false, false, true, false);
    ShellInput escape = Keys(false, false, false, false, false, true);
    ShellInput retry;
    retry.retry = true;
    // A plate with its hole far off the ship, just inside the ship's plane after one frame.
    auto crash = [&probe]() {
        // Put at the front because gates the run has made wait further ahead, which keeps the
        // nearest first. A fresh run moves 0.2, bringing the ship's plane from 3 to 3.2 ahead of
        // the old camera position, past the plate at 3.1.
        probe.Gates().gates.insert(probe.Gates().gates.begin(),
                                   PlateAt(probe.Camera().position.z - 3.1f, false));
        probe.Frame(NoInput());
    };
    // The steps share one Game and build on each other, so their order matters: crash, for
    // instance, needs the run started by the step before. The menu's music carries on through the
    // setup screen, and the detection screen has neither track.
    struct Step {
        const char* what;
        // Holds lambdas of different types in one table. They refer to the probe and the inputs
        // above by reference, so those must outlive the steps.
        std::function<void()> act;
        GameState state;
        bool menuMusic;
        bool gameMusic;
    } steps[] = {
        {"ENCRYPT", [&] { probe.Frame(enter); }, GameState::PLAYING, false, true},
        {"Escape from the run", [&] { probe.Frame(escape); }, GameState::MENU, true, false},
        {"SETTINGS", [&] { probe.Show(GameState::MENU, 1); probe.Frame(enter); }, GameState::SETTINGS, true, false},
        {"back from the setup", [&] { probe.Frame(escape); }, GameState::MENU, true, false},
        {"ENCRYPT again", [&] { probe.Show(GameState::MENU, 0); probe.Frame(enter); }, GameState::PLAYING, false, true},
        {"detected", crash, GameState::GAME_OVER, false, false},
        {"retry", [&] { probe.Frame(retry); }, GameState::PLAYING, false, true},
        {"detected again", crash, GameState::GAME_OVER, false, false},
        {"Escape from the detection screen", [&] { probe.Frame(escape); }, GameState::MENU, true, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(probe.State(), step.state) << step.what;
        EXPECT_EQ(probe.Audio().IsMenuMusicPlaying(), step.menuMusic) << step.what;
        EXPECT_EQ(probe.Audio().IsGameMusicPlaying(), step.gameMusic) << step.what;
    }
}

TEST(ClickGuard, ActsOnlyOnClicksMeantForTheScreenShown)
{
    constexpr float frame = 1.0f / 60.0f;
    // One call of the guard: the screen being shown, whether the button is held, and whether a
    // click would be accepted in that frame.
    struct Frame {
        int screen;
        bool down;
        bool counts;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
    } cases[] = {
        {"the first quarter second refuses clicks",
         {{1, false, false}, {1, false, false}, {1, true, false}, {1, false, false}}},
        {"a new screen starts the quarter second again",
         {{1, false, false}, {2, false, false}}},
        {"a press held over from the screen before is refused until released",
         {{1, true, false}, {1, true, false}}},
    };
    for (const Case& c : cases) {
        // A new guard per case, since it remembers the screen, the time on it and a press held
        // over.
        ClickGuard guard;
        for (size_t i = 0; i < c.frames.size(); i++) {
            EXPECT_EQ(guard.Step(c.frames[i].screen, frame, c.frames[i].down), c.frames[i].counts)
                << c.what << ", frame " << i;
        }
    }
    // After a quarter second a click counts, and a press held over counts once released.
    ClickGuard shown;
    // The first call for a screen starts its clock. Fourteen more frames bring it to 14 / 60 =
    // 0.233 seconds, still refused; the sixteenth call reaches 15 / 60 = 0.25 and is accepted.
    shown.Step(1, frame, false);
    for (int i = 0; i < 14; i++) EXPECT_FALSE(shown.Step(1, frame, false)) << i;
    EXPECT_TRUE(shown.Step(1, frame, false)) << "at a quarter second";
    ClickGuard held;
    held.Step(1, frame, true);
    // After 20 more frames a third of a second has gone by, so the delay is over and the held
    // button alone is what still refuses. The frame of the release is the first to be accepted.
    for (int i = 0; i < 20; i++) EXPECT_FALSE(held.Step(1, frame, true)) << i;
    EXPECT_TRUE(held.Step(1, frame, false)) << "released";
}

// The point (400, 300) is on "[ SAVE & EXIT ]" of the setup screen's main page and on
// the boot menu's SETTINGS: the second click of a double-click there must not reopen
// the setup screen, while a click a quarter second later does.
TEST_F(GameStates, ADoubleClickOnSaveAndExitDoesNotLandOnTheMenu)
{
    Game game;
    GameProbe probe{game};
    ShellInput click;
    click.click = true;
    // Set together with click, as a real press arrives; the guard works from the held state, not
    // from the click alone.
    click.mouseDown = true;
    click.mouse = Vector2{400.0f, 300.0f};
    ShellInput pointer;
    pointer.mouse = click.mouse;
    probe.Show(GameState::SETTINGS);
    // Lets the setup screen's own delay run out first. Without these frames the first click would
    // be refused and the game would stay on the setup screen.
    for (int i = 0; i < 20; i++) probe.Frame(pointer);
    probe.Frame(click);
    ASSERT_EQ(probe.State(), GameState::MENU) << "the first click saves and exits";
    // A frame with the button up, as between the two halves of a double-click. The second click is
    // thus a new press, refused because the menu has just appeared and not because the button was
    // held.
    probe.Frame(pointer);
    probe.Frame(click);
    EXPECT_EQ(probe.State(), GameState::MENU) << "the second click of the double-click fell through";
    // Together with the two frames before, these take the menu past a quarter second, so the next
    // click at the same spot is accepted and opens SETTINGS.
    for (int i = 0; i < 15; i++) probe.Frame(pointer);
    probe.Frame(click);
    EXPECT_EQ(probe.State(), GameState::SETTINGS) << "a later click is the player's";
}
// ---------------------------------------------------------------------------
#include "app/input.h"
// Touch
#include "app/input.h"

#include "app/input.h"
namespace {
#include "app/input.h"
// Makes one touch event. The id ties a finger's later events to its landing, so events of one
// gesture have to carry the same one.
TouchEvent Finger(TouchEvent::Kind kind, int id, float x, float y)
#include "app/input.h"
{
#include "app/input.h"
    TouchEvent event;
#include "app/input.h"
    event.kind = kind;
#include "app/input.h"
    event.id = id;
#include "app/input.h"
    event.x = x;
#include "app/input.h"
    event.y = y;
#include "app/input.h"
    return event;
#include "app/input.h"
}
#include "app/input.h"
constexpr TouchEvent::Kind fingerDown = TouchEvent::Kind::DOWN;
#include "app/input.h"
constexpr TouchEvent::Kind fingerMove = TouchEvent::Kind::MOVE;
#include "app/input.h"
constexpr TouchEvent::Kind fingerUp = TouchEvent::Kind::UP;
#include "app/input.h"
constexpr TouchEvent::Kind fingerCancel = TouchEvent::Kind::CANCEL;
#include "app/input.h"
}  // namespace
#include "app/input.h"

#include "app/input.h"
// A tap is a click where the finger landed; a drag is motion; each frame's events as
#include "app/input.h"
// they came, at 60 frames a second, with a slop of 10 pixels.
#include "app/input.h"
TEST(TouchReader, TellsTapsFromDrags)
#include "app/input.h"
{
#include "app/input.h"
    constexpr float frame = 1.0f / 60.0f;
#include "app/input.h"
    constexpr float slop = 10.0f;
#include "app/input.h"
    // The outer list is frames and the inner one the events within a frame. An empty inner list is
    // a frame in which the finger rests.
    struct Case {
#include "app/input.h"
        const char* what;
#include "app/input.h"
        std::vector<std::vector<TouchEvent>> frames;
#include "app/input.h"
        bool tap;  // in the last frame
#include "app/input.h"
        // A tap reports where the finger landed, (30, 40), even when it lifts at (31, 41). A drag
        // reports where the finger is now.
        Vector2 at;  // the last frame's position
#include "app/input.h"
        // Nothing is lost to the slop: from (30, 40) to (70, 30) the sum is (40, -10), including
        // the first 20 pixels that crossed the limit. The wobble of 6 and 4 pixels is about 7.2
        // away, under 10, and adds nothing.
        Vector2 drag;  // summed over the frames
#include "app/input.h"
    } cases[] = {
#include "app/input.h"
        {"down and up in one frame",
         {{Finger(fingerDown, 7, 100, 50), Finger(fingerUp, 7, 100, 50)}},
         true,
         {100, 50},
         {0, 0}},
#include "app/input.h"
        {"down, then up two frames later",
         {{Finger(fingerDown, 1, 30, 40)}, {}, {Finger(fingerUp, 1, 31, 41)}},
         true,
         {30, 40},
         {0, 0}},
#include "app/input.h"
        {"a wobble within the slop",
#include "app/input.h"
         {{Finger(fingerDown, 1, 30, 40)}, {Finger(fingerMove, 1, 36, 44)}, {Finger(fingerUp, 1, 36, 44)}},
         true,
         {30, 40},
         {0, 0}},
#include "app/input.h"
        {"a drag past the slop, counted from where it began",
#include "app/input.h"
         {{Finger(fingerDown, 1, 30, 40)},
          {Finger(fingerMove, 1, 50, 40)},
          {Finger(fingerMove, 1, 70, 30)},
          {Finger(fingerUp, 1, 70, 30)}},
#include "app/input.h"
         false,
         {70, 30},
         {40, -10}},
#include "app/input.h"
        {"a second finger neither taps nor drags",
#include "app/input.h"
         {{Finger(fingerDown, 1, 30, 40), Finger(fingerDown, 2, 300, 40)},
          {Finger(fingerMove, 2, 400, 40), Finger(fingerUp, 2, 400, 40)}},
#include "app/input.h"
         false,
         {30, 40},
         {0, 0}},
#include "app/input.h"
        {"a touch the browser took back",
         {{Finger(fingerDown, 1, 30, 40)}, {Finger(fingerCancel, 1, 30, 40)}},
         false,
         {30, 40},
         {0, 0}},
#include "app/input.h"
    };
#include "app/input.h"
    for (const Case& c : cases) {
#include "app/input.h"
        // A new reader per case, so a finger that was not lifted in one cannot be taken for a
        // first finger in the next.
        TouchReader reader;
#include "app/input.h"
        TouchFrame last;
#include "app/input.h"
        Vector2 drag = {0, 0};
#include "app/input.h"
        for (const std::vector<TouchEvent>& events : c.frames) {
#include "app/input.h"
            // Called for empty frames too, with a count of 0, because the reader measures the
            // length of a touch from the frame times it is given.
            last = reader.Step(events.data(), static_cast<int>(events.size()), frame, slop);
#include "app/input.h"
            // The drag is the motion of a single frame, so the total has to be added up here; the
            // tap and the position are taken from the last frame.
            drag.x += last.drag.x;
#include "app/input.h"
            drag.y += last.drag.y;
#include "app/input.h"
        }
#include "app/input.h"
        EXPECT_EQ(last.tap, c.tap) << c.what;
#include "app/input.h"
        EXPECT_FLOAT_EQ(last.at.x, c.at.x) << c.what;
#include "app/input.h"
        EXPECT_FLOAT_EQ(last.at.y, c.at.y) << c.what;
#include "app/input.h"
        EXPECT_FLOAT_EQ(drag.x, c.drag.x) << c.what;
#include "app/input.h"
        EXPECT_FLOAT_EQ(drag.y, c.drag.y) << c.what;
#include "app/input.h"
    }
#include "app/input.h"
    // Held past tapLongestSeconds, it is no tap.
#include "app/input.h"
    TouchReader held;
#include "app/input.h"
    TouchEvent down = Finger(fingerDown, 1, 30, 40);
#include "app/input.h"
    TouchEvent up = Finger(fingerUp, 1, 30, 40);
#include "app/input.h"
    held.Step(&down, 1, frame, slop);
#include "app/input.h"
    // Forty frames are about 0.67 seconds. The finger does not move, so the time alone is what
    // rules out the tap.
    for (int i = 0; i < 40; i++) held.Step(nullptr, 0, frame, slop);
#include "app/input.h"
    EXPECT_FALSE(held.Step(&up, 1, frame, slop).tap);
#include "app/input.h"
}
#include "app/input.h"

#include "app/input.h"
// A tap counts once: the mouse raylib and the browser make of the same finger, in its
#include "app/input.h"
// frame and just after, is no second click; the mouse counts again a while after.
#include "app/input.h"
TEST(ScreenInputs, ATapIsNotAlsoAClick)
#include "app/input.h"
{
#include "app/input.h"
    constexpr float frame = 1.0f / 60.0f;
#include "app/input.h"
    ScreenInputs inputs;
#include "app/input.h"
    FrameInput tap;
#include "app/input.h"
    tap.pixelRatio = 2.0f;
#include "app/input.h"
    // Landing and lifting in one frame, the shortest tap, to be reported at once.
    tap.touches[0] = Finger(fingerDown, 3, 200, 100);
#include "app/input.h"
    tap.touches[1] = Finger(fingerUp, 3, 200, 100);
#include "app/input.h"
    tap.touchCount = 2;
#include "app/input.h"
    tap.keys.click = true;  // raylib's own mapping of the finger to the left button
#include "app/input.h"
    // Deliberately not the finger's position, so the check on 200 below can tell which of the two
    // was used.
    tap.keys.mouse = Vector2{180.0f, 90.0f};
#include "app/input.h"
    ShellInput first = inputs.Step(tap, frame, PadScreen::MENU);
#include "app/input.h"
    EXPECT_TRUE(first.click);
#include "app/input.h"
    EXPECT_FLOAT_EQ(first.mouse.x, 200.0f) << "where the finger landed";
#include "app/input.h"
    EXPECT_TRUE(first.touch);
#include "app/input.h"
    // Carries no touches, so the only thing that can mark it as an echo is that a finger was there
    // a moment before.
    FrameInput echo;  // the browser's compatibility mouse click, a frame later
#include "app/input.h"
    echo.keys.click = true;
#include "app/input.h"
    echo.keys.mouseDown = true;
#include "app/input.h"
    // Motion is held back as well as the click; otherwise a tap would nudge the ship through the
    // mouse.
    echo.mouseDelta = Vector2{3.0f, 0.0f};
#include "app/input.h"
    ShellInput second = inputs.Step(echo, frame, PadScreen::MENU);
#include "app/input.h"
    EXPECT_FALSE(second.click);
#include "app/input.h"
    EXPECT_FALSE(second.mouseDown);
#include "app/input.h"
    EXPECT_FLOAT_EQ(inputs.PointerMotion().x, 0.0f);
#include "app/input.h"
    FrameInput still;
#include "app/input.h"
    // Seventy frames are a little over a second without touch or mouse. The state has to be
    // stepped through them, as its time comes from the frame times passed in.
    for (int i = 0; i < 70; i++) inputs.Step(still, frame, PadScreen::MENU);
#include "app/input.h"
    // The very same input as the refused one, so the difference in the result comes from the time
    // that has passed.
    ShellInput later = inputs.Step(echo, frame, PadScreen::MENU);
#include "app/input.h"
    EXPECT_TRUE(later.click) << "the mouse, a while after the finger";
#include "app/input.h"
    EXPECT_FALSE(later.touch) << "the hints name the mouse again";
#include "app/input.h"
}
#include "app/input.h"

#include "app/input.h"
// A drag steers in the page's points, as far as the mouse's motion would.
#include "app/input.h"
TEST(ScreenInputs, ADragMovesThePointerInPagePoints)
#include "app/input.h"
{
#include "app/input.h"
    constexpr float frame = 1.0f / 60.0f;
#include "app/input.h"
    ScreenInputs inputs;
#include "app/input.h"
    FrameInput down;
#include "app/input.h"
    down.pixelRatio = 3.0f;
#include "app/input.h"
    // The landing by itself gives no motion; it sets the point from which the next frame's move is
    // measured.
    down.touches[0] = Finger(fingerDown, 1, 300, 300);
#include "app/input.h"
    down.touchCount = 1;
#include "app/input.h"
    inputs.Step(down, frame, PadScreen::RUN);
#include "app/input.h"
    // A copy, so that the pixel ratio and the touch count carry over and just the event needs
    // replacing.
    FrameInput move = down;
#include "app/input.h"
    move.touches[0] = Finger(fingerMove, 1, 360, 300);
#include "app/input.h"
    inputs.Step(move, frame, PadScreen::RUN);
#include "app/input.h"
    EXPECT_FLOAT_EQ(inputs.PointerMotion().x, 20.0f) << "60 drawing pixels at 3 to a point";
#include "app/input.h"
    // Measured from the last position, (360, 300), and not from the landing: (330 - 360) / 3 = -10
    // across and (330 - 300) / 3 = 10 down. From the landing, the motion across would be +10.
    move.touches[0] = Finger(fingerMove, 1, 330, 330);
#include "app/input.h"
    inputs.Step(move, frame, PadScreen::RUN);
#include "app/input.h"
    EXPECT_FLOAT_EQ(inputs.PointerMotion().x, -10.0f);
#include "app/input.h"
    EXPECT_FLOAT_EQ(inputs.PointerMotion().y, 10.0f);
#include "app/input.h"
}
#include "app/input.h"
