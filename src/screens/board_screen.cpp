/*
 * Lays out the daily board's table, turns a frame's input into a highlighted row and a row to
 * watch, and draws the result. Stepping and drawing each work the layout out afresh from scale and
 * window size, so hit boxes and drawn rows agree without being stored. BoardScreen keeps just the
 * highlighted index; it asks the feed for the view in each step and draw, and passes the step's
 * wishes on as a ScreenStep.
 */
#include "screens/board_screen.h"

#include "raylib.h"
#include "screens/boot_menu.h"
#include "sim/run.h"

#include <cstdio>

namespace {

// The firmware pages' colours beyond the shared palette (the setup screen's).
constexpr Color headerText = {0, 180, 200, 200};
constexpr Color rowText = {150, 180, 200, 220};
constexpr Color ownText = {120, 255, 180, 230};  // the colour of a setting that is on
constexpr Color ownFill = {120, 255, 180, 24};
constexpr Color rowRule = {0, 140, 170, 150};      // the line above the player's own row outside the ten
constexpr Color legendText = {80, 140, 160, 200};  // the setup screen's footer

constexpr float panelShare = 0.7f;  // of the window's width

void DrawRightAligned(const char* text, int right, int y, int size, Color color)
{
    // A text 40 pixels wide with its right edge at 500 starts at 460.
    DrawText(text, right - MeasureText(text, size), y, size, color);
}

}  // namespace

BoardScreenLayout ComputeBoardScreenLayout(float scale, int w, int h)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    BoardScreenLayout b;
    // Fills just the PanelPage part of b, and comes first because the lines below read headerY,
    // panelX, panelY and panelWidth from it.
    static_cast<PanelPage&>(b) = ComputePanelPage(scale, w, h, panelShare, px(12));
    b.rowSize = px(14);
    b.rowPitch = px(22);
    int firstRow = b.headerY + px(10) + px(10);
    for (int i = 0; i < boardScreenMaxRows; i++) {
        b.rowY[i] = firstRow + i * b.rowPitch;
        b.rowBox[i] = PanelRowBox(b, b.rowY[i], b.rowPitch, scale);
    }
    // Counts all boardScreenMaxRows rows however few the view has, so the panel keeps its height.
    b.panelHeight = firstRow - b.panelY + boardScreenMaxRows * b.rowPitch + px(6);
    b.rankX = b.panelX + px(30);
    b.nameX = b.panelX + px(90);
    b.sectorsRight = b.panelX + b.panelWidth - px(150);
    b.stepRight = b.panelX + b.panelWidth - px(20);
    b.statusY = b.rowY[4];
    b.footerY = h - px(20);
    return b;
}

// The keys move the highlight first, then a row under the pointer takes it over, then activate
// acts on the row that results. While there is a status line or no rows, boardIndex stays
// untouched. view.rows must hold no more than boardScreenMaxRows entries, as the loop indexes
// rowBox by row.
BoardStep StepBoardScreen(int& boardIndex, const BoardView& view, const ShellInput& input, float scale, int w, int h)
{
    BoardStep step;
    const int count = view.status.empty() ? static_cast<int>(view.rows.size()) : 0;
    if (count > 0) {
        // The view is new each frame and may have fewer rows than before: index 10 with 4 rows
        // becomes 3, which keeps the lookups in view.rows in range.
        if (boardIndex >= count) boardIndex = count - 1;
        if (boardIndex < 0) boardIndex = 0;
        if (input.up) {
            // Adding count first keeps the remainder from going negative: from row 0 of 11, (0 +
            // 11 - 1) % 11 is 10, the last row.
            boardIndex = (boardIndex + count - 1) % count;
            step.selectSounds++;
        }
        if (input.down) {
            boardIndex = (boardIndex + 1) % count;
            step.selectSounds++;
        }
        BoardScreenLayout b = ComputeBoardScreenLayout(scale, w, h);
        for (int i = 0; i < count; i++) {
            if (!BoxHolds(b.rowBox[i], input.mouse)) continue;
            if (boardIndex != i) step.selectSounds++;
            boardIndex = i;
            if (input.click && view.rows[static_cast<size_t>(i)].watchable) {
                step.confirmSounds++;
                step.watch = i;
            }
            break;
        }
        // A click that already chose a row this frame wins, so one choice isn't confirmed twice.
        if (input.activate && step.watch < 0 && view.rows[static_cast<size_t>(boardIndex)].watchable) {
            step.confirmSounds++;
            step.watch = boardIndex;
        }
    }
    // Outside the block above, so that back also works without rows.
    if (input.back) step.leave = true;
    return step;
}

// Adding half of stepsPerSecond before dividing rounds to the nearest tenth instead of down: at 60
// steps a second, 383 steps give (3830 + 30) / 60 = 64 tenths. The product is taken in long long,
// so a large step count can't overflow an int.
std::string BoardTimeText(int steps)
{
    // Whole tenths by integer rounding, so that a time never depends on a float's last bit.
    long long tenths = (static_cast<long long>(steps) * 10 + stepsPerSecond / 2) / stepsPerSecond;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " S";
}

void DrawBoardScreen(const BoardView& view, int boardIndex, float scale, int w, int h, float t)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    BoardScreenLayout b = ComputeBoardScreenLayout(scale, w, h);
    int small = px(10);

    // Status bar, title and the table's panel, as on the setup pages.
    char entries[48];
    std::snprintf(entries, sizeof entries, view.total == 1 ? "%d ENTRY" : "%d ENTRIES", view.total);
    DrawPanelPage(b, "DAZO.BIOS :: DAILY BOARD", view.status.empty() ? entries : "", view.title.c_str(), scale, w);
    int right = b.panelX + b.panelWidth;
    DrawText("#", b.rankX, b.headerY, small, headerText);
    DrawText("NAME", b.nameX, b.headerY, small, headerText);
    DrawRightAligned("SECTORS", b.sectorsRight, b.headerY, small, headerText);
    DrawRightAligned(boardTimeHeading, b.stepRight, b.headerY, small, headerText);
    DrawLine(b.panelX + px(10), b.headerY + small + 2, right - px(10), b.headerY + small + 2, Color{0, 180, 200, 120});

    if (!view.status.empty()) {
        DrawTextCentred(view.status.c_str(), w / 2, b.statusY, b.rowSize, WithAlpha(cyan, ReadyAlpha(t)));
    } else if (view.rows.empty()) {
        DrawTextCentred("NO RUNS ON THIS BOARD YET", w / 2, b.statusY, b.rowSize, rowText);
    }
    // The same rule as in StepBoardScreen: a status line hides the rows even if the view carries
    // some.
    const int count = view.status.empty() ? static_cast<int>(view.rows.size()) : 0;
    for (int i = 0; i < count && i < boardScreenMaxRows; i++) {
        const BoardScreenRow& row = view.rows[static_cast<size_t>(i)];
        int y = b.rowY[i];
        bool highlighted = i == boardIndex;
        if (row.own && view.ownOutsideTop && i == count - 1) {
            // The player's place, far below the ten.
            DrawLine(b.panelX + px(10), y - px(6), right - px(10), y - px(6), WithAlpha(rowRule, 90));
        }
        if (row.own && !highlighted) {
            PixelBox box = b.rowBox[i];
            DrawRectangle(box.x, box.y, box.width, box.height, ownFill);
        }
        if (highlighted) {
            PixelBox box = b.rowBox[i];
            DrawRectangle(box.x, box.y, box.width, box.height, highlightFill);
            DrawRectangleLines(box.x, box.y, box.width, box.height, highlightLine);
            DrawText(">", b.panelX + px(12), y, b.rowSize, cyan);
        }
        // The player's own colour wins over the highlight's; on that row the box and the > alone
        // show the selection.
        Color color = row.own ? ownText : (highlighted ? cyan : rowText);
        DrawText(TextFormat("%d", row.rank), b.rankX, y, b.rowSize, color);
        DrawText(row.player.c_str(), b.nameX, y, b.rowSize, color);
        DrawRightAligned(TextFormat("%04d", row.sectors), b.sectorsRight, y, b.rowSize, color);
        DrawRightAligned(BoardTimeText(row.steps).c_str(), b.stepRight, y, b.rowSize, color);
    }

    // Footer
    DrawLine(0, b.footerY, w, b.footerY, WithAlpha(cyan, 80));
    DrawTextCentred("MOUSE  \xC2\xB7  UP/DOWN : SELECT  \xC2\xB7  ENTER : WATCH  \xC2\xB7  ESC : BACK", w / 2,
                    b.footerY + px(6), small, legendText);
}

// ---------------------------------------------------------------------------
// The board screen as a screen

void BoardScreen::Enter(const ScreenEntry& entry, const ScreenFacts&)
{
    // A negative row leaves the highlight where it was; one past the end is pulled back by the
    // clamp in StepBoardScreen.
    if (entry.row >= 0) boardIndex = entry.row;
}

ScreenStep BoardScreen::Step(const ScreenInput& input, const ScreenFacts& facts)
{
    BoardView view = facts.board->TableView();
    BoardStep board = StepBoardScreen(boardIndex, view, input.keys, facts.scale, facts.width, facts.height);
    ScreenStep step;
    if (board.leave) {
        // This replaces the whole step, so the sounds are copied in after the branch. A row chosen
        // in the same frame is dropped.
        step = SwitchTo(GameState::MENU);
        step.forgetWatch = true;
    } else {
        step.watchRow = board.watch;
    }
    step.selectSounds = board.selectSounds;
    step.confirmSounds = board.confirmSounds;
    return step;
}

void BoardScreen::Draw(const ScreenFacts& facts) const
{
    BoardView view = facts.board->TableView();
    DrawBoardScreen(view, boardIndex, facts.scale, facts.width, facts.height, facts.time);
    if (view.note.empty()) return;
    BoardScreenLayout b = ComputeBoardScreenLayout(facts.scale, facts.width, facts.height);
    DrawTextCentred(view.note.c_str(), facts.width / 2, b.panelY + b.panelHeight + ScaledPixels(8, facts.scale),
                    ScaledPixels(10, facts.scale), refusedText);
}
