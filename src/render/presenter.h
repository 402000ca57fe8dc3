#pragma once
// Presenting the frames: the kept picture of a screen that stands still but for its
// moving parts, the boxes a frame is presented by where the window keeps its back
// buffer, the swaps, F12's picture and the pace. The game asks it one question a
// frame (Plan) and draws what the answer says.

#include "render/kept_frame.h"
#include "render/partial_redraw.h"
#include "render/screenshot.h"

#include <cstdint>
#include <cstring>
#include <vector>

// What a kept picture shows, but for its moving parts: the screen, the window's size
// and the values its screen says the picture depends on. While a frame's look is the
// kept one's, the kept picture stands for it.
class FrameLook {
public:
    static constexpr int maxFacts = 12;

    FrameLook() = default;
    FrameLook(int screen, int width, int height) : screen(screen), width(width), height(height) {}
    FrameLook& With(int64_t fact)
    {
        if (count < maxFacts) facts[count++] = fact;
        return *this;
    }
    FrameLook& With(float fact)
    {
        int32_t bits = 0;
        std::memcpy(&bits, &fact, sizeof bits);
        return With(static_cast<int64_t>(bits));
    }
    bool operator==(const FrameLook& o) const
    {
        if (screen != o.screen || width != o.width || height != o.height || count != o.count) return false;
        for (int i = 0; i < count; i++) {
            if (facts[i] != o.facts[i]) return false;
        }
        return true;
    }
    bool operator!=(const FrameLook& o) const { return !(*this == o); }

private:
    int screen = -1;
    int width = 0;
    int height = 0;
    int count = 0;
    int64_t facts[maxFacts] = {};
};

// How a screen's picture is kept: not at all, whole (a paused run: nothing of it
// moves), or with its moving parts drawn again into it (the boot menu, the setup).
enum class Keeping {
    NONE,
    STILL,
    BY_PARTS
};

// What the presenter is told of the frame to come.
struct FrameAsk {
    FrameLook look;
    Keeping keeping = Keeping::NONE;
    int64_t partsTick = 0;        // the moving parts' clock, in whole moves
    bool hasMovingParts = false;  // the screen names boxes that move
    bool overlayUnkept = false;   // something changing every frame goes on top (F3's readout)
    int width = 0;
    int height = 0;
    double now = 0.0;  // the program clock
};

// The answer: the frame presented last still stands (nothing is drawn or presented),
// the kept picture is shown with what moved drawn again, or the frame is drawn whole.
enum class FramePlan {
    STANDS,
    KEPT,
    WHOLE
};

class Presenter {
public:
    // The one question of a frame.
    FramePlan Plan(const FrameAsk& ask, const KeptFrame& kept) const;

    // KEPT for a screen drawn by parts: its moving parts moved since the kept picture
    // showed them, and are drawn again into it before ShowKept.
    bool PartsMoved(const FrameAsk& ask) const;
    // Whether the moving parts' clock has moved on since the last present.
    bool MovedSincePresent(int64_t partsTick) const { return partsTick != presentedPartsTick; }
    // STANDS: nothing on the screen changed; only the input is read after the frame's slot.
    void Stand();
    // KEPT: shows the kept picture on the window, whose boxes `changed` (window pixels)
    // were drawn again into it; call outside BeginDrawing, draw what goes on top, then Present.
    void ShowKept(const FrameAsk& ask, const KeptFrame& kept, const std::vector<PixelBox>& changed);
    // WHOLE, for a kept screen: the picture just drawn into `kept` stands for the frames
    // of this look; shows it on the window. Call after KeptFrame::End.
    void Keep(const FrameAsk& ask, const KeptFrame& kept);
    // WHOLE, drawn straight onto the window: nothing kept on the back buffer stands.
    void DrawnWhole();
    // The frame on the back buffer goes to the window: F12's picture first, then the
    // frame's slot, then a swap or the boxes.
    void Present();
    // After Present: when, and the moving parts as it showed them.
    void MarkPresented(double now, int64_t partsTick);

    // F12: the next finished frame is saved, and presented whole.
    void AskScreenshot() { screenshotAsked = true; }
    // Frames paced to 60 a second (on by default); the benchmark's unpaced frames turn it off.
    void SetPacing(bool on) { paceFrames = on; }
    // Presenting the screens drawn by parts by their boxes where the window can
    // (CanPresentBoxes, platform/platform.h); off, every frame is swapped whole. On by default.
    void SetBoxPresents(bool on) { boxPresents = on; }
    // The boxes the last frame was presented by, empty when it was swapped or not presented.
    const std::vector<PixelBox>& PresentedBoxes() const { return presentedBoxes; }
    // Whether the kept picture stands for a frame of this look.
    bool Holds(const FrameLook& look, const KeptFrame& kept, int w, int h) const
    {
        return kept.Holds(w, h) && look == keptLook;
    }
    // Waits for the frame's 60 Hz slot, unless unpaced.
    void Pace() const;
    // Frames under a fixed clock are not paced (the tests' frame time).
    void SetFixedClock(bool on) { fixedClock = on; }

private:
    bool PresentsByBoxes(const FrameAsk& ask) const;

    FrameLook keptLook;
    int64_t keptPartsTick = -1;  // the moving parts as the kept picture shows them, -1 for none
    // The last present, and the moving parts as it showed them.
    double presentedAt = 0.0;
    int64_t presentedPartsTick = -1;
    // The frame being drawn names the boxes to present, empty for a swap; after a
    // present by boxes the back buffer still holds the kept picture, after a swap it
    // holds nothing to count on.
    std::vector<PixelBox> boxesToPresent;
    bool backBufferKept = false;
    std::vector<PixelBox> presentedBoxes;
    int swappedWidth = 0;  // the window's size at the last swap
    int swappedHeight = 0;
    bool boxPresents = true;
    bool paceFrames = true;
    bool fixedClock = false;
    // F12: asked in Update, taken from the next finished frame, which is then presented.
    bool screenshotAsked = false;
    Screenshots screenshots;
};
