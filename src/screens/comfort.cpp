/*
 * Holds the bloom limit for reduced flashing, the timing of the first-run hint and the text of the
 * readout. StartRun resets the hint, Step then advances it once a frame, and Alpha only reads the
 * result.
 */
#include "screens/comfort.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {
// Enough to keep a plate's glow from washing the screen out, and the neon lines
// still glowing.
constexpr float reducedBloomLimit = 0.12f;
}  // namespace

float BloomLimit(bool reducedFlashing)
{
    return reducedFlashing ? reducedBloomLimit : 1.0f;
}

void FirstRunHint::StartRun(bool bestExists)
{
    shown = !bestExists && !gateEverPassed;
    runSeconds = 0.0f;
    endsAt = hintSeconds;
}

void FirstRunHint::Step(float frameTime, bool gatePassed)
{
    if (gatePassed) gateEverPassed = true;
    if (!shown) return;
    runSeconds += frameTime;
    // The fade start only ever moves earlier, so a gatePassed that stays true cannot restart the
    // fade.
    if (gatePassed && runSeconds < endsAt) endsAt = runSeconds;
}

float FirstRunHint::Alpha() const
{
    if (!shown) return 0.0f;
    // Negative before the fade starts, hence the clamp: with a one-second fade, 0.25 seconds past
    // endsAt gives 0.75.
    float fade = (runSeconds - endsAt) / fadeSeconds;
    return fminf(fmaxf(1.0f - fade, 0.0f), 1.0f);
}

ReadoutText FormatReadout(const ReadoutValues& values)
{
    ReadoutText text;
    auto line = [&text]() { return text.lines[text.lineCount++]; };
    std::snprintf(line(), readoutLineSize, "FPS %d", values.fps);
    std::snprintf(line(), readoutLineSize, "FRAME %.1f MS", static_cast<double>(values.frameMilliseconds));
    std::snprintf(line(), readoutLineSize, "3D %dx%d %d%%", values.sceneWidth, values.sceneHeight,
                  static_cast<int>(lroundf(values.sceneScale * 100.0f)));
    if (values.seeded) std::snprintf(line(), readoutLineSize, "SEED %" PRIu64, values.seed);
    return text;
}
