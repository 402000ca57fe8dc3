#pragma once
// The daily board screen: the day's top ten as a firmware table, the player's own
// entry highlighted (below the ten when it is not among them), one clear line when
// the board is off, out of reach or still answering. Enter or a click on an entry
// watches that run. Its layout and input step are pure; the app fills its view.

#include "screens/screen_input.h"
#include "screens/ui.h"

#include <string>
#include <vector>

constexpr int boardScreenMaxRows = 11;  // the top ten and the player's own entry

struct BoardScreenRow {
    int rank = 0;
    std::string player;  // already limited to the font's characters
    int sectors = 0;
    int steps = 0;
    bool own = false;  // the player's entry
    bool watchable = false;
};

// What the screen shows; the app builds it from the board's answer.
struct BoardView {
    std::string title;                 // "DAILY BOARD 2026-12-15"
    std::string status;                // one line in place of the table, empty when the table is shown
    int total = 0;                     // entries on the board
    std::vector<BoardScreenRow> rows;  // at most boardScreenMaxRows; the own row last when outside the ten
    bool ownOutsideTop = false;
};

struct BoardScreenLayout : PanelPage {
    int rowSize = 0;
    int rowPitch = 0;
    int rowY[boardScreenMaxRows] = {};
    PixelBox rowBox[boardScreenMaxRows];  // highlight and mouse hit box
    int rankX = 0;                        // the columns' left edges; sectors and step are right-aligned
    int nameX = 0;
    int sectorsRight = 0;
    int stepRight = 0;
    int statusY = 0;
    int footerY = 0;
};
BoardScreenLayout ComputeBoardScreenLayout(float scale, int w, int h);

// What a frame of the board screen asks for.
struct BoardStep {
    int selectSounds = 0;
    int confirmSounds = 0;
    int watch = -1;      // row whose run to watch
    bool leave = false;  // back to the boot menu
};
BoardStep StepBoardScreen(int& boardIndex, const BoardView& view, const ShellInput& input, float scale, int w, int h);

void DrawBoardScreen(const BoardView& view, int boardIndex, float scale, int w, int h, float t);

// "STEP 3120" column text, and the row's "#" column.
std::string BoardStepText(int steps);
