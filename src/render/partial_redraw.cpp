#include "render/partial_redraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The 9 x 9 taps of the bright pass reach 4 steps of 2 texels each way.
constexpr int tapReach = 4;
constexpr int tapSpacing = 2;

// Along one axis: which of the n bloom texels have a tap that reads a scene pixel in
// [lo, hi) of `size`. The texel centre plus the tap offset, as a texture coordinate
// that the repeat wraps, picks the scene pixel floor(u * size).
std::vector<bool> ReachedAlong(int lo, int hi, int size, int n)
{
    std::vector<bool> reached(static_cast<size_t>(n), false);
    for (int b = 0; b < n; b++) {
        for (int i = -tapReach; i <= tapReach && !reached[static_cast<size_t>(b)]; i++) {
            double u = (static_cast<double>(b) + 0.5 + tapSpacing * i) / n;
            u -= std::floor(u);
            int pixel = static_cast<int>(std::floor(u * size));
            if (pixel >= lo && pixel < hi) reached[static_cast<size_t>(b)] = true;
        }
    }
    // A texel of margin each way, around the wrap too, for the rounding of the taps.
    std::vector<bool> grown = reached;
    for (int b = 0; b < n; b++) {
        if (!reached[static_cast<size_t>(b)]) continue;
        grown[static_cast<size_t>((b + n - 1) % n)] = true;
        grown[static_cast<size_t>((b + 1) % n)] = true;
    }
    return grown;
}

struct Run {
    int start;
    int length;
};

std::vector<Run> RunsOf(const std::vector<bool>& marks)
{
    std::vector<Run> runs;
    int n = static_cast<int>(marks.size());
    for (int b = 0; b < n; b++) {
        if (!marks[static_cast<size_t>(b)]) continue;
        if (!runs.empty() && runs.back().start + runs.back().length == b) {
            runs.back().length++;
        } else {
            runs.push_back(Run{b, 1});
        }
    }
    return runs;
}

}  // namespace

bool BoxHolds(PixelBox box, Vector2 point)
{
    return point.x >= static_cast<float>(box.x) && point.x < static_cast<float>(box.x + box.width) &&
           point.y >= static_cast<float>(box.y) && point.y < static_cast<float>(box.y + box.height);
}

std::vector<PixelBox> BloomTexelsReaching(PixelBox box, int sceneWidth, int sceneHeight)
{
    int n = std::max(1, sceneWidth / 4);
    int m = std::max(1, sceneHeight / 4);
    // The bloom target's rows are counted from the bottom, as OpenGL keeps them and as
    // the flipped copy maps them onto the scene's rows; the boxes count from the top.
    std::vector<Run> columns = RunsOf(ReachedAlong(box.x, box.x + box.width, sceneWidth, n));
    int bottomUpLo = sceneHeight - (box.y + box.height);
    int bottomUpHi = sceneHeight - box.y;
    std::vector<Run> rows = RunsOf(ReachedAlong(bottomUpLo, bottomUpHi, sceneHeight, m));
    std::vector<PixelBox> boxes;
    for (const Run& c : columns) {
        for (const Run& r : rows) {
            int top = m - (r.start + r.length);
            boxes.push_back(PixelBox{c.start, top, c.length, r.length});
        }
    }
    return boxes;
}

PixelBox WindowPixelsShowing(PixelBox texels, int bloomWidth, int bloomHeight, int w, int h)
{
    double sx = static_cast<double>(w) / bloomWidth;
    double sy = static_cast<double>(h) / bloomHeight;
    int x0 = static_cast<int>(std::floor(texels.x * sx));
    int x1 = static_cast<int>(std::ceil((texels.x + texels.width) * sx));
    int y0 = static_cast<int>(std::floor(texels.y * sy));
    int y1 = static_cast<int>(std::ceil((texels.y + texels.height) * sy));
    return GrowWithin(PixelBox{x0, y0, x1 - x0, y1 - y0}, 1, w, h);
}

PixelBox GrowWithin(PixelBox box, int margin, int w, int h)
{
    int x0 = std::max(0, box.x - margin);
    int y0 = std::max(0, box.y - margin);
    int x1 = std::min(w, box.x + box.width + margin);
    int y1 = std::min(h, box.y + box.height + margin);
    return PixelBox{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool BoxContains(PixelBox outer, PixelBox inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}
