#pragma once
// The daily board screen: the day's top ten as a firmware table, the player's own
// entry highlighted (below the ten when it is not among them), one clear line when
// the board is off, out of reach or still answering. Enter or a click on an entry
// watches that run. Its layout and input step are pure; the app fills its view.

#include "screens/screen.h"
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
    std::string note;  // under the panel: why a run could not be watched, empty for nothing
};

// The board's answer to the run just detected, as the detection screen lists it under
// its ways on: the board's verdict, and for a daily run the day's record and its line.
struct BoardOutcomeView {
    bool boardLines = false;  // the run counts on a board that is on
    bool dailyLines = false;  // a daily run
    bool submitting = false;
    bool answered = false;
    std::string verdict;  // the board's answer, once answered
    enum class Tone {
        OK,
        REFUSED,
        QUIET
    } tone = Tone::QUIET;
    std::string gap;       // "2 SECTORS TO RANK 1" under the rank, empty at rank 1
    bool newBest = false;  // the board's own "NEW PERSONAL BEST"
    int todayBest = 0;
    int attempts = 0;
    std::string shareLine;  // the line C copies
};

// What the screens read of the daily board; the game's board session answers.
class BoardFeed {
public:
    virtual ~BoardFeed() = default;
    virtual BoardView TableView() const = 0;
    virtual BoardOutcomeView OutcomeView() const = 0;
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

// The time column's heading and text: when the run was detected, in seconds with one
// decimal, rounded to the nearest tenth ("6.4 S" for step 383); the board keeps steps.
constexpr const char* boardTimeHeading = "TIME";
std::string BoardTimeText(int steps);

// The board screen as a screen: the highlighted row is its state; the table is the
// board session's (BoardFeed).
class BoardScreen : public Screen {
public:
    void Enter(const ScreenEntry& entry, const ScreenFacts& facts) override;
    ScreenStep Step(const ScreenInput& input, const ScreenFacts& facts) override;
    void Draw(const ScreenFacts& facts) const override;
    PadScreen Pad() const override { return PadScreen::BOARD; }
    bool WatchStartsHere() const override { return true; }
    int Row() const override { return boardIndex; }

private:
    int boardIndex = 0;
};
