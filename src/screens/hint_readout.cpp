#include "screens/hint_readout.h"

#include "screens/ui.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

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
    if (gatePassed && runSeconds < endsAt) endsAt = runSeconds;
}

float FirstRunHint::Alpha() const
{
    if (!shown) return 0.0f;
    float fade = (runSeconds - endsAt) / fadeSeconds;
    return fminf(fmaxf(1.0f - fade, 0.0f), 1.0f);
}

void AimGuideTip::StartRun(bool playersRun, int bestSectors, bool guideOn)
{
    counts = playersRun;
    shown = false;
    runSeconds = 0.0f;
    endsAt = FirstRunHint::hintSeconds;
    if (!playersRun || offered || runsCounted < runsBeforeTip || !allShort) return;
    // Offered once whatever: a player who already turned the guide on has found it.
    offered = true;
    shown = !guideOn && bestSectors <= shortRunMostSectors;
}

void AimGuideTip::RunEnded(int sectors)
{
    if (!counts) return;
    counts = false;  // a run ends once
    runsCounted++;
    if (sectors > shortRunMostSectors) allShort = false;
}

void AimGuideTip::Step(float frameTime, bool gatePassed)
{
    if (!shown) return;
    runSeconds += frameTime;
    if (gatePassed && runSeconds < endsAt) endsAt = runSeconds;
}

float AimGuideTip::Alpha() const
{
    if (!shown) return 0.0f;
    float fade = (runSeconds - endsAt) / FirstRunHint::fadeSeconds;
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

// How to steer, for a player who has not passed a gate yet: HUD text, unbloomed,
// fading out after the first gate or a few seconds.
void DrawFirstRunHint(float alpha, float scale, int w, int h, bool touch)
{
    if (alpha <= 0.0f) return;
    int steerSize = ScaledPixels(14, scale);
    int goalSize = ScaledPixels(12, scale);
    int goalY = h - ScaledPixels(48, scale);
    int steerY = goalY - ScaledPixels(22, scale);
    // A dark band under the text keeps it readable over the brightest tunnel.
    int bandTop = steerY - ScaledPixels(8, scale);
    DrawRectangle(0, bandTop, w, goalY + goalSize + ScaledPixels(8, scale) - bandTop,
                  Color{0, 10, 16, static_cast<unsigned char>(170.0f * alpha)});
    DrawTextCentred(touch ? hintSteerTouchLine : hintSteerLine, w / 2, steerY, steerSize,
                    WithAlpha(cyan, static_cast<int>(255.0f * alpha)));
    DrawTextCentred(hintGoalLine, w / 2, goalY, goalSize, WithAlpha(bestText, static_cast<int>(200.0f * alpha)));
}

// One line in the hint's colours on a band of its own, at the steering line's place,
// or a band higher while the steering hint shows.
void DrawAimGuideTip(float alpha, bool aboveHint, float scale, int w, int h)
{
    if (alpha <= 0.0f) return;
    int size = ScaledPixels(14, scale);
    int y = h - ScaledPixels(48, scale) - ScaledPixels(22, scale);
    if (aboveHint) y -= ScaledPixels(40, scale);
    int pad = ScaledPixels(8, scale);
    DrawRectangle(0, y - pad, w, size + 2 * pad, Color{0, 10, 16, static_cast<unsigned char>(170.0f * alpha)});
    DrawTextCentred(aimGuideTipLine, w / 2, y, size, WithAlpha(cyan, static_cast<int>(255.0f * alpha)));
}

// F3: frames per second, frame time and the 3D scene's size, in the top right corner.
void DrawReadout(const ReadoutValues& values, float scale, int w, int /*h*/)
{
    ReadoutText text = FormatReadout(values);
    int size = ScaledPixels(10, scale);
    int pitch = size + ScaledPixels(4, scale);
    int widest = 0;
    for (int i = 0; i < text.lineCount; i++) widest = std::max(widest, MeasureText(text.lines[i], size));
    int pad = ScaledPixels(6, scale);
    int x = w - widest - ScaledPixels(16, scale);
    int y = ScaledPixels(30, scale);
    DrawRectangle(x - pad, y - pad, widest + 2 * pad, text.lineCount * pitch + 2 * pad - ScaledPixels(4, scale),
                  Color{0, 20, 30, 200});
    for (int i = 0; i < text.lineCount; i++) {
        DrawText(text.lines[i], x, y + i * pitch, size, Color{120, 255, 180, 255});
    }
}
