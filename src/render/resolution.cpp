#include "render/resolution.h"

#include <algorithm>
#include <cmath>

constexpr float ResolutionScaler::steps[];

bool ResolutionScaler::AddFrame(float seconds)
{
    window[count++] = seconds;
    if (count < windowFrames) return false;
    count = 0;
    float sorted[windowFrames];
    std::copy(window, window + windowFrames, sorted);
    std::nth_element(sorted, sorted + windowFrames / 2, sorted + windowFrames);
    float median = sorted[windowFrames / 2];

    // The time a window would take at another step, taking the cost as the scene's
    // pixel count. Part of the cost does not shrink with the scene, so the real time at
    // a larger step is at most this: a step up it allows never turns out too slow.
    auto predicted = [&](int other) {
        float ratio = steps[other] / steps[step];
        return median * ratio * ratio;
    };
    int before = step;
    if (median > slowerThan * frameBudget) {
        int next = step + 1;
        while (next + 1 < stepCount && predicted(next) > roomBelow * frameBudget) next++;
        step = std::min(next, stepCount - 1);
    } else if (step > 0 && predicted(step - 1) <= roomBelow * frameBudget) {
        step--;
    }
    return step != before;
}

void ResolutionScaler::Reset()
{
    step = 0;
    count = 0;
}

int ScaledSize(int windowSize, float scale)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(windowSize) * scale)));
}
