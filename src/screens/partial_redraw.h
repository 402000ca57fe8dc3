#pragma once
// Drawing a still screen again by parts. The boot menu and the setup screen stand
// still but for a few small moving things (the spinning disk, the blinking marks);
// while the rest stays as it was, a frame only needs the moving parts drawn again in
// the scene, the bloom texels whose taps can see them, and the window pixels that
// show those. This module works out which; pure, callable without a window.

#include "screens/shell.h"

#include <vector>

// The moving parts of the boot menu with entry `menuIndex` highlighted, in window
// pixels: the disk, the blinking [READY] and the highlighted entry's marker.
std::vector<PixelBox> MenuMovingParts(float scale, int w, int h, int menuIndex, TextWidthFn measure);
// The setup screen's: the blinking arrows around the sensitivity, while its row is
// highlighted; nothing otherwise.
std::vector<PixelBox> SetupMovingParts(float scale, int w, int h, int setupIndex, float sensitivity,
                                       TextWidthFn measure);

// The bloom texels whose 9 x 9 taps (two texels apart, wrapping around the edges as
// the texture repeats) can read a scene pixel inside `box`, for a scene of sceneWidth
// x sceneHeight and a bloom target a quarter of it each way, with a texel of margin.
// The wrap can split the reach, so it comes as up to four boxes, in bloom texels.
std::vector<PixelBox> BloomTexelsReaching(PixelBox box, int sceneWidth, int sceneHeight);
// The window pixels that show the bloom texels in `texels` when a bloom target of
// bloomWidth x bloomHeight is stretched over a window of w x h, with a pixel of margin.
PixelBox WindowPixelsShowing(PixelBox texels, int bloomWidth, int bloomHeight, int w, int h);
// A box grown by `margin` on every side and cut to a w x h area.
PixelBox GrowWithin(PixelBox box, int margin, int w, int h);
