#include "render/presenter.h"

#include "platform/platform.h"
#include "raylib.h"
#include "rlgl.h"

namespace {
// Frames are paced to this many a second by the platform's sleep (WaitForNextFrame).
constexpr double framesPerSecond = 60.0;
// A waiting screen whose picture stands still is presented again this often all the
// same, so that a window uncovered by another shows it before long.
constexpr double stillPictureRefreshSeconds = 0.25;
// So does a screen presented by its moving parts' boxes every this many moves.
constexpr int64_t movesPerWholePresent = 3;
}  // namespace

// The picture last presented is still this frame's: a still screen, or one drawn by
// parts whose moving parts have not moved since, with nothing else changed, nothing
// unkept over it and no screenshot asked for.
FramePlan Presenter::Plan(const FrameAsk& ask, const KeptFrame& kept) const
{
    if (ask.keeping == Keeping::NONE || !Holds(ask.look, kept, ask.width, ask.height)) return FramePlan::WHOLE;
    if (ask.overlayUnkept || screenshotAsked) return FramePlan::KEPT;
    bool still = ask.keeping == Keeping::STILL;
    if (!still && ask.partsTick != presentedPartsTick && ask.hasMovingParts) return FramePlan::KEPT;
    return ask.now - presentedAt < stillPictureRefreshSeconds ? FramePlan::STANDS : FramePlan::KEPT;
}

bool Presenter::PartsMoved(const FrameAsk& ask) const
{
    return ask.keeping == Keeping::BY_PARTS && ask.partsTick != keptPartsTick;
}

void Presenter::Stand()
{
    presentedBoxes.clear();
    Pace();
    PollInputEvents();
}

// Only at the size of the last swap: the software renderer finds the window's new
// size at a swap, and until then its back buffer keeps the old one, which a box of the
// new size would overrun. The readout over a screen, changing every frame, and F12's
// frame are swapped whole.
bool Presenter::PresentsByBoxes(const FrameAsk& ask) const
{
    int w = ask.width;
    int h = ask.height;
    bool sizeSwapped = w == swappedWidth && h == swappedHeight && GetRenderWidth() == w && GetRenderHeight() == h;
    return ask.keeping == Keeping::BY_PARTS && boxPresents && !ask.overlayUnkept && !screenshotAsked && sizeSwapped &&
           CanPresentBoxes();
}

void Presenter::ShowKept(const FrameAsk& ask, const KeptFrame& kept, const std::vector<PixelBox>& changed)
{
    // A swap leaves the back buffer undefined: only a frame presented by boxes after
    // this one leaves it holding the kept picture.
    bool backKept = backBufferKept;
    backBufferKept = false;
    boxesToPresent.clear();
    if (PartsMoved(ask)) keptPartsTick = ask.partsTick;
    PixelBox window{0, 0, ask.width, ask.height};
    bool byBoxes = PresentsByBoxes(ask);
    BeginDrawing();
    if (byBoxes && backKept) {
        kept.ShowBoxes(changed);
        // Every few moves the whole picture all the same, so that a window uncovered
        // by another shows it before long.
        bool wholeDue = ask.partsTick % movesPerWholePresent == 0;
        boxesToPresent = wholeDue || changed.empty() ? std::vector<PixelBox>{window} : changed;
    } else {
        kept.Show();
        if (byBoxes) boxesToPresent.push_back(window);
    }
}

void Presenter::Keep(const FrameAsk& ask, const KeptFrame& kept)
{
    bool byBoxes = PresentsByBoxes(ask);
    backBufferKept = false;
    boxesToPresent.clear();
    keptLook = ask.look;
    keptPartsTick = ask.partsTick;
    BeginDrawing();
    kept.Show();
    if (byBoxes) boxesToPresent.push_back(PixelBox{0, 0, ask.width, ask.height});
}

void Presenter::DrawnWhole()
{
    backBufferKept = false;
    boxesToPresent.clear();
}

// The frame waits for its slot before it is presented, and the input is read right
// after (EndDrawing), so the next Update answers what came in meanwhile.
void Presenter::Present()
{
    // F12's picture is the finished frame, read before it is presented.
    if (screenshotAsked) {
        screenshots.TakeFinishedFrame();
        screenshotAsked = false;
    }
    Pace();
    presentedBoxes = boxesToPresent;
    if (!presentedBoxes.empty()) {
        rlDrawRenderBatchActive();
        int h = GetScreenHeight();
        for (const PixelBox& box : boxesToPresent) PresentBox(box.x, box.y, box.width, box.height, h);
        PollInputEvents();
        backBufferKept = true;
    } else {
        EndDrawing();
        swappedWidth = GetScreenWidth();
        swappedHeight = GetScreenHeight();
    }
}

void Presenter::MarkPresented(double now, int64_t partsTick)
{
    presentedAt = now;
    presentedPartsTick = partsTick;
}

void Presenter::Pace() const
{
    // The tests' fixed clock and the benchmark's unpaced frames go as fast as they draw.
    if (fixedClock || !paceFrames) return;
    WaitForNextFrame(1.0 / framesPerSecond);
}
