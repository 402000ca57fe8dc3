#pragma once
// Drawing a still screen again by parts. The boot menu and the setup screen stand
// still but for a few small moving things (the spinning disk, the blinking marks);
// while the rest stays as it was, a frame only needs the moving parts drawn again in
// the scene, the bloom texels whose taps can see them, and the window pixels that
// show those. This module works out which from the boxes a screen names (its
// MovingParts); pure, callable without a window.

#include "raylib.h"

#include <vector>

// A box in window pixels. It holds its left and top edges, not its right and bottom.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
bool BoxHolds(PixelBox box, Vector2 point);

// The bloom texels whose 9 x 9 taps (two texels apart, wrapping around the edges as
// the texture repeats) can read a scene pixel inside `box`, for a scene of sceneWidth
// x sceneHeight and a bloom target a quarter of it each way, with a texel of margin.
// The wrap can split the reach, so it comes as up to four boxes, in bloom texels.
std::vector<PixelBox> BloomTexelsReaching(PixelBox box, int sceneWidth, int sceneHeight);
// The window pixels that show the bloom texels in `texels` when a bloom target of
// bloomWidth x bloomHeight is stretched over a window of w x h, with a pixel of margin.
PixelBox WindowPixelsShowing(PixelBox texels, int bloomWidth, int bloomHeight, int w, int h);
// Whether every pixel of `inner` lies in `outer`.
bool BoxContains(PixelBox outer, PixelBox inner);
// A box grown by `margin` on every side and cut to a w x h area.
PixelBox GrowWithin(PixelBox box, int margin, int w, int h);
