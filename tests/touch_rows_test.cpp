// Where a finger taps the ways on: the pause's two rows, the run's pause button, the
// detection screen's retry and menu lines and the board's footer, at a small phone's
// picture, the layout's own size, a phone's upright and sideways and a 4K screen.

#include "screens/board_screen.h"
#include "screens/detection.h"
#include "screens/pause_screen.h"
#include "screens/run_overlay.h"

#include <gtest/gtest.h>

namespace {
bool Overlap(PixelBox a, PixelBox b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool Within(PixelBox box, int w, int h)
{
    return box.x >= 0 && box.y >= 0 && box.x + box.width <= w && box.y + box.height <= h && box.width > 0 &&
           box.height > 0;
}
// The middle of a line of text drawn at y, size high, centred across the window.
Vector2 LineMiddle(int w, int y, int size)
{
    return Vector2{static_cast<float>(w) / 2.0f, static_cast<float>(y) + static_cast<float>(size) / 2.0f};
}
}  // namespace

TEST(TouchRows, EachWayOnIsWhereItsLineIsAndApartFromTheOthers)
{
    const struct {
        int w, h;
    } sizes[] = {{640, 360}, {800, 450}, {1170, 658}, {2532, 1170}, {3840, 2160}};
    for (const auto& size : sizes) {
        const int w = size.w;
        const int h = size.h;
        const float scale = static_cast<float>(h) / layoutHeight;
        SCOPED_TRACE(testing::Message() << w << " x " << h);

        DetectionRows detection = ComputeDetectionRows(scale, w, h);
        GameOverLayout g = ComputeGameOverLayout(scale, h);
        EXPECT_TRUE(BoxHolds(detection.first, LineMiddle(w, g.retryY, g.retrySize))) << "the retry line";
        EXPECT_TRUE(BoxHolds(detection.second, LineMiddle(w, g.menuY, g.menuSize))) << "the menu line";
        EXPECT_FALSE(Overlap(detection.first, detection.second));
        EXPECT_FALSE(BoxHolds(detection.first, LineMiddle(w, g.titleY, g.titleSize))) << "DETECTED taps nothing";
        EXPECT_TRUE(Within(detection.first, w, h) && Within(detection.second, w, h));

        PauseRows pause = ComputePauseRows(scale, w, h);
        PauseLayout p = ComputePauseLayout(scale, h);
        EXPECT_FALSE(Overlap(pause.resume, pause.menu));
        EXPECT_TRUE(BoxHolds(pause.resume, Vector2{static_cast<float>(w) / 4.0f, static_cast<float>(p.hintY)}));
        EXPECT_TRUE(BoxHolds(pause.menu, Vector2{3.0f * static_cast<float>(w) / 4.0f, static_cast<float>(p.hintY)}));
        EXPECT_FALSE(BoxHolds(pause.resume, LineMiddle(w, p.titleY, p.titleSize))) << "PAUSED taps nothing";

        // The button sits in the corner, clear of the HUD's way out at the bottom left
        // and of the pause's rows, which a finger reaches for after it.
        PixelBox button = PauseButtonBox(scale, w, h);
        HudLayout hud = ComputeHudLayout(scale, h);
        EXPECT_TRUE(Within(button, w, h));
        EXPECT_GT(button.x, w / 2);
        EXPECT_GT(button.y + button.height, hud.hintY);
        EXPECT_FALSE(Overlap(button, pause.resume) || Overlap(button, pause.menu));

        BoardScreenLayout board = ComputeBoardScreenLayout(scale, w, h);
        PixelBox back = BoardBackBox(board, w, h);
        EXPECT_TRUE(Within(back, w, h));
        for (int i = 0; i < boardScreenMaxRows; i++) EXPECT_FALSE(Overlap(back, board.rowBox[i])) << "row " << i;
    }
}
