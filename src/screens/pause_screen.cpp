/*
 * Decides when a run pauses and resumes, keeps a clock that leaves out the paused spans, and
 * paints the overlay. The clock is handed its time, so Pause, Resume and Read need the same source
 * clock.
 */
#include "screens/pause_screen.h"

namespace {
constexpr Color pauseShade = {0, 0, 0, 170};
}  // namespace

bool FocusWatch::Step(bool focused, bool minimised)
{
    // Each test compares with the last frame, so a window that stays away reports its loss once.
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
    // A second Pause must not move pausedAt, or Read would jump forward.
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
    // Paused at 10 and resumed at 14, the clock reads 11 at 15.
    return (paused ? pausedAt : now) - pausedTotal;
}

PauseLayout ComputePauseLayout(float scale, int h)
{
    int cy = h / 2;
    PauseLayout p;
    p.titleSize = ScaledPixels(40, scale);
    // The title's bottom edge lands on the window's middle.
    p.titleY = cy - ScaledPixels(40, scale);
    p.hintSize = ScaledPixels(14, scale);
    p.hintY = p.titleY + p.titleSize + ScaledPixels(18, scale);
    return p;
}

// The frozen run, darkened, with its HUD and the way on.
void DrawPause(const HudView& hud, float scale, int w, int h)
{
    DrawRectangle(0, 0, w, h, pauseShade);
    DrawHUD(hud, scale, w, h);
    PauseLayout p = ComputePauseLayout(scale, h);
    DrawTextCentred("PAUSED", w / 2, p.titleY, p.titleSize, cyan);
    DrawTextCentred(TextFormat("P / START TO RESUME \xC2\xB7 %s", RunExitTextsFor(hud.exit).pause), w / 2, p.hintY,
                    p.hintSize, Color{180, 180, 200, 220});
}
