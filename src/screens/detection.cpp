/*
 * Lays out and draws the end-of-run screen and turns its keys into requests. One layout, computed
 * afresh from scale and height on each call, places the title, the result, the ways on, the band
 * behind them and the board's lines below, so a changed offset moves them together. Enter stamps
 * the time and clears the copied mark; Step reads that time to close a replay and sets the mark
 * that DrawOverlay hands to the board's lines. Step itself changes no screen: it fills a
 * ScreenStep for the caller to carry out.
 */
#include "screens/detection.h"

#include "screens/run_overlay.h"
#include "sim/run.h"

// Offsets hang from the window's middle, cy. Taken unscaled, the title starts at cy - 60 and is 40
// tall, so resultY is cy - 60 + 40 + 20 = cy and bestY is cy - 60 + 80 = cy + 20, which leaves 6
// pixels under a 14-pixel result line.
GameOverLayout ComputeGameOverLayout(float scale, int h)
{
    int cy = h / 2;
    GameOverLayout g;
    g.titleY = cy - ScaledPixels(60, scale);
    g.titleSize = ScaledPixels(40, scale);
    g.resultY = g.titleY + g.titleSize + ScaledPixels(20, scale);
    g.bestY = g.titleY + 2 * g.titleSize;
    g.resultSize = ScaledPixels(14, scale);
    g.retryY = cy + ScaledPixels(60, scale);
    g.retrySize = ScaledPixels(20, scale);
    g.menuY = cy + ScaledPixels(95, scale);
    g.menuSize = ScaledPixels(10, scale);
    return g;
}

// Top and bottom both come from the layout, so the band follows the text. Unscaled it runs from cy
// - 72 to cy + 95 + 10 + 12 = cy + 117, a height of 189.
PixelBox DetectionBand(float scale, int w, int h)
{
    GameOverLayout g = ComputeGameOverLayout(scale, h);
    int pad = ScaledPixels(12, scale);
    int top = g.titleY - pad;
    return PixelBox{0, top, w, g.menuY + g.menuSize + pad - top};
}

DetectionWays DetectionWaysFor(bool replay)
{
    // The space after \xB7 has to stay: a hex escape swallows every hex digit that follows, and
    // the E of ESC is one.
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

    // The shadow goes first, two pixels down and right at any scale, so that the bright title
    // covers it.
    int titleX = cx - MeasureText("DETECTED", g.titleSize) / 2;
    DrawText("DETECTED", titleX + 2, g.titleY + 2, g.titleSize, Color{150, 0, 50, 80});
    DrawText("DETECTED", titleX, g.titleY, g.titleSize, Color{255, 50, 100, 255});

    // A replay saves nothing, so it is never a new best: its result and the player's own.
    if (!view.replay && ShowsNewBest(view.sectors, view.bestSectors)) {
        DrawTextCentred(TextFormat("NEW BEST : %04d SECTORS ENCRYPTED", view.sectors), cx, g.resultY, g.resultSize,
                        Color{120, 255, 180, 230});
    } else {
        DrawTextCentred(TextFormat("ANALYZED. %04d sectors encrypted before detection.", view.sectors), cx, g.resultY,
                        g.resultSize, Color{180, 180, 200, 220});
        // Only this branch uses bestY; a new best is the record itself and needs one line.
        DrawTextCentred(TextFormat("BEST : %04d", view.bestSectors), cx, g.bestY, g.resultSize, bestText);
    }
    DetectionWays ways = DetectionWaysFor(view.replay);
    DrawTextCentred(ways.first, cx, g.retryY, g.retrySize, cyan);
    DrawTextCentred(ways.second, cx, g.menuY, g.menuSize, Color{80, 80, 100, 180});
}

namespace {
constexpr Color waitingText = {150, 180, 200, 230};  // the board has not answered yet
constexpr Color outcomeBand = {0, 10, 16, 220};
}  // namespace

void DrawBoardOutcome(const BoardOutcomeView& view, bool shareCopied, float scale, int w, int h)
{
    GameOverLayout g = ComputeGameOverLayout(scale, h);
    int cx = w / 2;
    int lineSize = g.resultSize;
    int small = ScaledPixels(10, scale);
    // y is the running top of the next line from here on, starting below the menu hint.
    int y = g.menuY + ScaledPixels(22, scale);
    if (!view.boardLines && !view.dailyLines) return;
    // A dark band under the lines keeps them readable over the brightest tunnel, as
    // under the first run's hint.
    const int boardLineCount = 1 + (view.answered && !view.gap.empty()) + (view.answered && view.newBest);
    // The height has to cover what y advances below: 18 for each extra line and 20 after the last.
    // Three lines take 56 and get 22 + 36 = 58; two take 38 and one takes 20, and both get 40.
    const int boardLinesHeight = boardLineCount > 2 ? 22 + 18 * (boardLineCount - 1) : 40;
    int bandBottom = y + (view.boardLines ? ScaledPixels(boardLinesHeight, scale) : 0) +
                     (view.dailyLines ? ScaledPixels(28, scale) : 0);
    DrawRectangle(0, y - ScaledPixels(6, scale), w, bandBottom - y + ScaledPixels(6, scale), outcomeBand);
    if (view.boardLines) {
        if (view.answered) {
            Color color = view.tone == BoardOutcomeView::Tone::OK        ? onValue
                          : view.tone == BoardOutcomeView::Tone::REFUSED ? refusedText
                                                                         : waitingText;
            DrawTextCentred(view.verdict.c_str(), cx, y, lineSize, color);
            if (!view.gap.empty()) {
                y += ScaledPixels(18, scale);
                DrawTextCentred(view.gap.c_str(), cx, y, lineSize, bestText);
            }
            if (view.newBest) {
                y += ScaledPixels(18, scale);
                DrawTextCentred("NEW PERSONAL BEST", cx, y, lineSize, onValue);
            }
        } else if (view.submitting) {
            DrawTextCentred("SUBMITTING...", cx, y, lineSize, waitingText);
        }
        // Added even when no verdict was printed, so the daily lines start at the same height
        // before the answer as after a one-line one.
        y += ScaledPixels(20, scale);
    }
    if (!view.dailyLines) return;
    DrawTextCentred(TextFormat("TODAY : BEST %04d \xC2\xB7 %d %s", view.todayBest, view.attempts,
                               view.attempts == 1 ? "ATTEMPT" : "ATTEMPTS"),
                    cx, y, small, bestText);
    y += ScaledPixels(14, scale);
    DrawTextCentred(TextFormat("%s  %s", shareCopied ? "COPIED :" : "C : COPY", view.shareLine.c_str()), cx, y, small,
                    shareCopied ? onValue : bestText);
}

// ---------------------------------------------------------------------------
// The detection screen as a screen

void DetectionScreen::Enter(const ScreenEntry&, const ScreenFacts& facts)
{
    // The hold is measured from here; a time left from an earlier showing would close the next
    // replay at once.
    shownAt = facts.now;
    shareCopied = false;
}

// A replay's end closes by itself or on Escape; a run's offers R and Escape, and
// after a daily run C.
ScreenStep DetectionScreen::Step(const ScreenInput& input, const ScreenFacts& facts)
{
    ScreenStep step;
    const ShellInput& keys = input.keys;
    if (facts.playingBack) {
        // Returning here keeps retry and copy from acting on a replay. Shown at 10.0, it closes on
        // the first frame at or after 12.0.
        step.leaveRun = keys.back || facts.now - shownAt >= playbackHoldSeconds;
        return step;
    }
    if (keys.copy && facts.dailyRun) {
        step.copyShare = true;
        // Set with the request, without waiting for a result, so the label changes to "COPIED :"
        // straight away.
        shareCopied = true;
    }
    if (keys.retry) step.start = RunStart::AGAIN;
    if (keys.back) {
        step.leaveRun = true;
        step.clearGates = true;
        step.row = 0;
    }
    return step;
}

// The frozen world keeps its shimmer by the program clock, as ever.
void DetectionScreen::Draw(const ScreenFacts& facts) const
{
    facts.world->DrawFrozen(*facts.run, facts.hues, static_cast<float>(facts.now), facts.clockTime);
}

// Reads run and board through pointers without a null check, so both must be set, the board only
// when no replay is playing.
void DetectionScreen::DrawOverlay(const ScreenFacts& facts) const
{
    DrawGameOver(DetectionView{facts.run->sectors, facts.bestSectors, facts.playingBack}, facts.scale, facts.width,
                 facts.height);
    if (!facts.playingBack)
        DrawBoardOutcome(facts.board->OutcomeView(), shareCopied, facts.scale, facts.width, facts.height);
}
