#include "screens/pause_screen.h"

namespace {
constexpr Color pauseShade = {0, 0, 0, 170};
}  // namespace

bool FocusWatch::Step(bool focused, bool minimised)
{
    bool lost = (wasFocused && !focused) || (minimised && !wasMinimised);
    wasFocused = focused;
    wasMinimised = minimised;
    return lost;
}

PauseAction StepPause(bool paused, const ShellInput& input)
{
    if (!paused) return (input.pause || input.interrupted) ? PauseAction::PAUSE : PauseAction::NONE;
    // Coming back to a window that has just been left again stays paused.
    if (input.pause && !input.interrupted) return PauseAction::RESUME;
    return PauseAction::NONE;
}

void PausableClock::Pause(double now)
{
    if (paused) return;
    paused = true;
    pausedAt = now;
}

void PausableClock::Resume(double now)
{
    if (!paused) return;
    paused = false;
    pausedTotal += now - pausedAt;
}

double PausableClock::Read(double now) const
{
    return (paused ? pausedAt : now) - pausedTotal;
}

PauseLayout ComputePauseLayout(float scale, int h)
{
    int cy = h / 2;
    PauseLayout p;
    p.titleSize = ScaledPixels(40, scale);
    p.titleY = cy - ScaledPixels(40, scale);
    p.hintSize = ScaledPixels(14, scale);
    p.hintY = p.titleY + p.titleSize + ScaledPixels(18, scale);
    return p;
}

namespace {
constexpr const char* pauseHintGap = " \xC2\xB7 ";
constexpr float pauseRowReach = 24.0f;    // layout pixels above and below the hint line that a tap still finds
constexpr float pauseButtonSide = 34.0f;  // layout pixels
constexpr float pauseButtonMargin = 10.0f;
}  // namespace

PauseRows ComputePauseRows(float scale, int w, int h)
{
    PauseLayout p = ComputePauseLayout(scale, h);
    int reach = ScaledPixels(pauseRowReach, scale);
    int top = p.hintY - reach;
    int height = p.hintSize + 2 * reach;
    return PauseRows{PixelBox{0, top, w / 2, height}, PixelBox{w / 2, top, w - w / 2, height}};
}

PauseHint PauseHintFor(bool touch, RunExit exit)
{
    if (touch) {
        switch (exit) {
        case RunExit::BOARD: return PauseHint{"TAP HERE TO RESUME", "TAP HERE FOR BOARD"};
        case RunExit::END: return PauseHint{"TAP HERE TO RESUME", "TAP HERE TO END"};
        case RunExit::MENU: break;
        }
        return PauseHint{"TAP HERE TO RESUME", "TAP HERE FOR MENU"};
    }
    return PauseHint{"P / START TO RESUME", RunExitTextsFor(exit).pause};
}

PixelBox PauseButtonBox(float scale, int w, int h)
{
    int side = ScaledPixels(pauseButtonSide, scale);
    int margin = ScaledPixels(pauseButtonMargin, scale);
    return PixelBox{w - side - margin, h - side - margin, side, side};
}

// Two bars in a frame, in the HUD's colours.
void DrawPauseButton(float scale, int w, int h)
{
    PixelBox box = PauseButtonBox(scale, w, h);
    DrawRectangle(box.x, box.y, box.width, box.height, panelFill);
    DrawRectangleLines(box.x, box.y, box.width, box.height, WithAlpha(cyan, 140));
    int bar = box.width / 6;
    int barHeight = box.height / 2;
    int y = box.y + box.height / 4;
    DrawRectangle(box.x + box.width / 2 - bar - bar / 2, y, bar, barHeight, WithAlpha(cyan, 200));
    DrawRectangle(box.x + box.width / 2 + bar / 2, y, bar, barHeight, WithAlpha(cyan, 200));
}

// The frozen run, darkened, with its HUD and the way on: one line, whose halves are a
// finger's two rows, drawn as the one line they make.
void DrawPause(const HudView& hud, float scale, int w, int h, bool touch)
{
    DrawRectangle(0, 0, w, h, pauseShade);
    DrawHUD(hud, scale, w, h);
    PauseLayout p = ComputePauseLayout(scale, h);
    DrawTextCentred("PAUSED", w / 2, p.titleY, p.titleSize, cyan);
    PauseHint hint = PauseHintFor(touch, hud.exit);
    const char* line = TextFormat("%s%s%s", hint.resume, pauseHintGap, hint.menu);
    Color color = {180, 180, 200, 220};
    DrawTextCentred(line, w / 2, p.hintY, p.hintSize, color);
}
