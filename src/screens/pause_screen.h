#pragma once
// The pause of a run: when the window loses the player, what P does, the clock that
// stands still meanwhile, and the overlay over the darkened, frozen run.

#include "screens/run_overlay.h"
#include "screens/screen_input.h"

// Notices the window losing the player: a focus-out after it had the focus, or a
// minimise. A window that never had the focus has not lost it.
class FocusWatch {
public:
    // True in the frame in which the loss is first seen.
    bool Step(bool focused, bool minimised);

private:
    bool wasFocused = false;
    bool wasMinimised = false;
};

enum class PauseAction {
    NONE,
    PAUSE,
    RESUME
};
// What a frame's input does to a run that is or is not paused. Escape is handled
// before this, paused or not.
PauseAction StepPause(bool paused, const ShellInput& input);

// A clock that stands still while paused: it reads the source clock minus the time
// spent paused, so whatever it drives carries on where it stopped.
class PausableClock {
public:
    void Pause(double now);
    void Resume(double now);
    double Read(double now) const;
    bool IsPaused() const { return paused; }

private:
    bool paused = false;
    double pausedAt = 0.0;
    double pausedTotal = 0.0;
};

// The pause overlay, centred, scaling with the window height like the other screens.
struct PauseLayout {
    int titleY = 0;
    int titleSize = 0;
    int hintY = 0;
    int hintSize = 0;
};
PauseLayout ComputePauseLayout(float scale, int h);

// The pause's ways on for a finger: the hint line's halves, resume to the left and the
// menu to the right, each a band of the window's half around the line.
struct PauseRows {
    PixelBox resume;
    PixelBox menu;
};
PauseRows ComputePauseRows(float scale, int w, int h);
// The hint line's halves, as the keys or a finger name them.
struct PauseHint {
    const char* resume;
    const char* menu;
};
// The way on that Esc (or the right half's tap) takes: the menu, the board or the end.
PauseHint PauseHintFor(bool touch, RunExit exit);

// The pause button of a run played by touch, in the bottom right corner, clear of the
// HUD's way out at the bottom left.
PixelBox PauseButtonBox(float scale, int w, int h);
void DrawPauseButton(float scale, int w, int h);

void DrawPause(const HudView& hud, float scale, int w, int h, bool touch = false);
