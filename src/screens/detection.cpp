/*
 * Draws the end of a run or replay: the score, a dark band, the verdict, the result and the two
 * ways on. ComputeGameOverLayout places the lines around the window's middle, and DetectionBand
 * derives its box from that layout, so the band follows when a line moves.
 */
#include "screens/detection.h"

#include "screens/run_overlay.h"
#include "sim/run.h"

GameOverLayout ComputeGameOverLayout(float scale, int h)
{
    int cy = h / 2;
    GameOverLayout g;
    g.titleY = cy - ScaledPixels(60, scale);
    g.titleSize = ScaledPixels(40, scale);
    g.resultY = g.titleY + g.titleSize + ScaledPixels(20, scale);
    // Unscaled at h = 720 the title is at 300, the result at 360 and this line at 380, 6 pixels
    // below the end of the 14 pixel result.
    g.bestY = g.titleY + 2 * g.titleSize;
    g.resultSize = ScaledPixels(14, scale);
    g.retryY = cy + ScaledPixels(60, scale);
    g.retrySize = ScaledPixels(20, scale);
    g.menuY = cy + ScaledPixels(95, scale);
    g.menuSize = ScaledPixels(10, scale);
    return g;
}

PixelBox DetectionBand(float scale, int w, int h)
{
    GameOverLayout g = ComputeGameOverLayout(scale, h);
    int pad = ScaledPixels(12, scale);
    int top = g.titleY - pad;
    // The height runs from the padded top to the padded end of the last line: unscaled at h = 720,
    // 455 + 10 + 12 - 288 = 189.
    return PixelBox{0, top, w, g.menuY + g.menuSize + pad - top};
}

DetectionWays DetectionWaysFor(bool replay)
{
    if (replay) return DetectionWays{"END OF REPLAY", "IT CLOSES BY ITSELF  \xC2\xB7  ESC TO CLOSE NOW"};
    return DetectionWays{"PRESS R TO RETRY", "ESC FOR MENU"};
}

void DrawGameOver(const DetectionView& view, float scale, int w, int h)
{
    GameOverLayout g = ComputeGameOverLayout(scale, h);
    HudLayout hud = ComputeHudLayout(scale, h);
    int cx = w / 2;
    DrawText(TextFormat("SECTORS ENCRYPTED: %04d", view.sectors), 10, hud.scoreY, hud.scoreSize, cyan);

    // A dark band behind the verdict keeps its lines readable over the brightest plate,
    // in either flashing mode; the frozen world still shows above and below it.
    PixelBox band = DetectionBand(scale, w, h);
    DrawRectangle(band.x, band.y, band.width, band.height, detectionBand);

    int titleX = cx - MeasureText("DETECTED", g.titleSize) / 2;
    DrawText("DETECTED", titleX + 2, g.titleY + 2, g.titleSize, Color{150, 0, 50, 80});
    DrawText("DETECTED", titleX, g.titleY, g.titleSize, Color{255, 50, 100, 255});

    // A new best is told in one line; otherwise the older best follows on a second, the only use
    // of bestY.
    if (ShowsNewBest(view.sectors, view.bestSectors)) {
        DrawTextCentred(TextFormat("NEW BEST : %04d SECTORS ENCRYPTED", view.sectors), cx, g.resultY, g.resultSize,
                        Color{120, 255, 180, 230});
    } else {
        DrawTextCentred(TextFormat("ANALYZED. %04d sectors encrypted before detection.", view.sectors), cx, g.resultY,
                        g.resultSize, Color{180, 180, 200, 220});
        DrawTextCentred(TextFormat("BEST : %04d", view.bestSectors), cx, g.bestY, g.resultSize, bestText);
    }
    DetectionWays ways = DetectionWaysFor(view.replay);
    DrawTextCentred(ways.first, cx, g.retryY, g.retrySize, cyan);
    DrawTextCentred(ways.second, cx, g.menuY, g.menuSize, Color{80, 80, 100, 180});
}
