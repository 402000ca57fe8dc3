#pragma once
// A finished picture of the window kept for the frames that follow, while nothing on
// screen moves but a menu's moving parts: a paused run is shown again by one copy, and
// a menu by one copy with its moving parts drawn into it (FramePipeline::RedrawParts, render/frame_pipeline.h),
// instead of drawing the scene, its bloom and the overlay again.

#include "raylib.h"
#include "render/partial_redraw.h"

#include <vector>

class KeptFrame {
public:
    KeptFrame() = default;
    ~KeptFrame();
    KeptFrame(const KeptFrame&) = delete;
    KeptFrame& operator=(const KeptFrame&) = delete;

    // Whether a picture of a window of this size is kept.
    bool Holds(int width, int height) const { return valid && width == keptWidth && height == keptHeight; }
    // The next frames change: what is kept no longer stands for them.
    void Forget() { valid = false; }
    // Starts drawing the picture to keep, in the window's coordinates; call outside
    // BeginDrawing, then draw the frame as onto the window, then End.
    void Begin(int width, int height);
    void End();
    // Copies the kept picture onto the window; call between BeginDrawing and EndDrawing.
    void Show() const;
    // Copies only these boxes of it (window pixels) onto the window, whose other pixels
    // already show it: a back buffer that kept its picture (CanPresentBoxes,
    // platform/platform.h). Call between BeginDrawing and EndDrawing.
    void ShowBoxes(const std::vector<PixelBox>& boxes) const;

private:
    RenderTexture2D target = {};
    int keptWidth = 0;
    int keptHeight = 0;
    bool valid = false;
};
