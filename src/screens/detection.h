#pragma once
// The detection screen: "DETECTED" over the frozen world, the run's result and the
// ways on, drawn on the window after the bloom.

#include "screens/board_screen.h"
#include "screens/screen.h"
#include "screens/ui.h"

struct GameOverLayout {
    int titleY = 0;
    int titleSize = 0;
    int resultY = 0;  // first result line
    int bestY = 0;    // second result line, when there is one
    int resultSize = 0;
    int retryY = 0;
    int retrySize = 0;
    int menuY = 0;
    int menuSize = 0;
};
GameOverLayout ComputeGameOverLayout(float scale, int h);

// The dark band behind the title, the result and the ways on, across the window: the
// palette's panel shade, nearly opaque, so that the lines keep their colours and
// WCAG's 4.5:1 over a white plate.
constexpr Color detectionBand = {0, 10, 16, 235};
PixelBox DetectionBand(float scale, int w, int h);

struct DetectionView {
    int sectors = 0;
    int bestSectors = 0;
    bool replay = false;  // a replay's end: it closes by itself, and R does nothing
    bool touch = false;   // the ways on name touch
};
// The two ways on, as the screen names them: a run's retry and menu, or a replay's end.
struct DetectionWays {
    const char* first;
    const char* second;
};
DetectionWays DetectionWaysFor(bool replay, bool touch = false);
// Where a finger taps the ways on: full-width bands, the first (retry) around its line,
// the second (the menu, or closing a replay) from under it to the board's lines.
struct DetectionRows {
    PixelBox first;
    PixelBox second;
};
DetectionRows ComputeDetectionRows(float scale, int w, int h);
void DrawGameOver(const DetectionView& view, float scale, int w, int h);
// Under the ways on: the board's verdict on the run, and for a daily run the day's
// record and the line to share, "COPIED" once C has copied it.
void DrawBoardOutcome(const BoardOutcomeView& view, bool shareCopied, float scale, int w, int h);

// How long a replay's end holds the detection screen before it closes by itself.
constexpr double playbackHoldSeconds = 2.0;

// The detection screen as a screen (GAME_OVER): when it appeared and whether the day's
// line was copied are its state.
class DetectionScreen : public Screen {
public:
    void Enter(const ScreenEntry& entry, const ScreenFacts& facts) override;
    ScreenStep Step(const ScreenInput& input, const ScreenFacts& facts) override;
    void Draw(const ScreenFacts& facts) const override;
    void DrawOverlay(const ScreenFacts& facts) const override;
    PadScreen Pad() const override { return PadScreen::DETECTION; }
    bool ShowsRun() const override { return true; }

private:
    double shownAt = 0.0;
    bool shareCopied = false;
};
