// The daily board screen's layout and input step: keys, pointer and clicks over its
// rows, as the other screens take them.

#include "screens/board_screen.h"

#include <gtest/gtest.h>

namespace {

// Value-initialised, so a test sets just the keys or pointer it is about.
ShellInput NoInput()
{
    return ShellInput{};
}

// Both step tests depend on this shape: rows 0 and 2 can be watched, row 1 cannot, and row 2 is
// the player's own entry at rank 33, directly after rank 2.
BoardView ThreeRows()
{
    BoardView view;
    view.title = "DAILY BOARD 2026-12-15";
    view.total = 40;
    for (int i = 0; i < 3; i++) {
        BoardScreenRow row;
        row.rank = i == 2 ? 33 : i + 1;
        row.player = "P";
        row.watchable = i != 1;  // the second has no replay link
        row.own = i == 2;
        view.rows.push_back(row);
    }
    view.ownOutsideTop = true;
    return view;
}

}  // namespace

TEST(BoardScreenLayout, RowsFitThePanelAboveTheFooter)
{
    // The scale is the window height over 450: 720 / 450 = 1.6 and 1080 / 450 = 2.4.
    struct Case {
        float scale;
        int w;
        int h;
    } cases[] = {{1.0f, 800, 450}, {720.0f / 450.0f, 1280, 720}, {2.4f, 1920, 1080}};
    for (const Case& c : cases) {
        BoardScreenLayout b = ComputeBoardScreenLayout(c.scale, c.w, c.h);
        // The last possible row is measured, not the last one filled, so a full table fits too.
        const PixelBox& last = b.rowBox[boardScreenMaxRows - 1];
        EXPECT_GT(b.panelY, b.ruleY) << c.h;
        EXPECT_LE(last.y + last.height, b.panelY + b.panelHeight) << c.h;
        EXPECT_LT(b.panelY + b.panelHeight, b.footerY) << c.h;
        for (int i = 1; i < boardScreenMaxRows; i++)
            EXPECT_LE(b.rowBox[i - 1].y + b.rowBox[i - 1].height, b.rowBox[i].y) << "rows overlap at " << i;
        EXPECT_LT(b.nameX, b.sectorsRight);
        EXPECT_LT(b.sectorsRight, b.stepRight);
    }
}

TEST(BoardScreenStep, KeysPointerAndClicks)
{
    const BoardView view = ThreeRows();
    BoardScreenLayout b = ComputeBoardScreenLayout(1.0f, 800, 450);
    // Puts the pointer at half the 800 width, 2 below the row's top. The boxes come from the same
    // scale and size that StepBoardScreen is given below; if those differed, the pointer could
    // land on another row.
    auto at = [&](int row, bool click) {
        ShellInput in = NoInput();
        in.mouse = Vector2{400.0f, static_cast<float>(b.rowBox[row].y + 2)};
        in.click = click;
        return in;
    };
    ShellInput up = NoInput();
    up.up = true;
    ShellInput down = NoInput();
    down.down = true;
    ShellInput enter = NoInput();
    enter.activate = true;
    ShellInput back = NoInput();
    back.back = true;
    // A watch of -1 means no run was chosen; otherwise it is a row index. A click on another row
    // first moves the highlight and then confirms, so it gives both sounds. Row 5 has a box in the
    // layout but no entry in the view, so a click there changes nothing.
    struct Case {
        const char* what;
        int start;
        ShellInput input;
        int end;
        int watch;
        bool leave;
        int selectSounds;
        int confirmSounds;
    } cases[] = {
        {"down moves", 0, down, 1, -1, false, 1, 0},
        {"up from the top wraps to the own entry", 0, up, 2, -1, false, 1, 0},
        {"down from the last wraps to the top", 2, down, 0, -1, false, 1, 0},
        {"enter watches the highlighted run", 0, enter, 0, 0, false, 0, 1},
        {"enter on a row without a replay does nothing", 1, enter, 1, -1, false, 0, 0},
        {"the pointer highlights", 0, at(2, false), 2, -1, false, 1, 0},
        {"a click watches the row under it", 0, at(2, true), 2, 2, false, 1, 1},
        {"escape goes back", 1, back, 1, -1, true, 0, 0},
        {"a row past the table is no row", 0, at(5, true), 0, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        int index = c.start;
        // The index goes in as the highlighted row and is changed in place.
        BoardStep step = StepBoardScreen(index, view, c.input, 1.0f, 800, 450);
        EXPECT_EQ(index, c.end) << c.what;
        EXPECT_EQ(step.watch, c.watch) << c.what;
        EXPECT_EQ(step.leave, c.leave) << c.what;
        EXPECT_EQ(step.selectSounds, c.selectSounds) << c.what;
        EXPECT_EQ(step.confirmSounds, c.confirmSounds) << c.what;
    }
}

TEST(BoardScreenStep, AStatusLineHasNoRowsToChoose)
{
    BoardView view = ThreeRows();
    // The three rows are still in the view; the status text alone must stop them from being
    // chosen.
    view.status = "BOARD OFFLINE";
    int index = 0;
    ShellInput in = NoInput();
    in.activate = true;
    in.down = true;
    BoardStep step = StepBoardScreen(index, view, in, 1.0f, 800, 450);
    EXPECT_EQ(step.watch, -1);
    EXPECT_EQ(step.selectSounds, 0);
    EXPECT_EQ(index, 0);
    ShellInput back = NoInput();
    back.back = true;
    // Going back must work even with a status shown, or the player could not leave the screen.
    EXPECT_TRUE(StepBoardScreen(index, view, back, 1.0f, 800, 450).leave);
}

// The time column: when the run was detected, seconds with one decimal, to the
// nearest tenth, from the board's steps at 60 a second.
TEST(BoardScreenText, TimesNotSteps)
{
    // A tenth of a second is 6 steps and a half rounds up: 2 steps give 0.0 but 3 give 0.1. 383 /
    // 6 is 63.8, so 64 tenths, or 6.4.
    struct Case {
        int steps;
        const char* text;
    } cases[] = {
        {0, "0.0 S"},   {2, "0.0 S"},     {3, "0.1 S"},      {60, "1.0 S"},
        {383, "6.4 S"}, {3120, "52.0 S"}, {6146, "102.4 S"}, {1296000, "21600.0 S"},
    };
    for (const Case& c : cases) EXPECT_EQ(BoardTimeText(c.steps), c.text) << c.steps;
}
