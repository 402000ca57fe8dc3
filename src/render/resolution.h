#pragma once
// Dynamic resolution for the 3D scene: when a run's frames take longer than a 60 Hz
// frame allows at the window's size, the scene and its bloom are drawn smaller and
// scaled up when composed. This module holds the pure choice of the scale; the
// targets themselves are the Game's.

// Picks the scene's scale from the measured work time of each frame (the time the
// frame kept the machine busy, without the wait that paces it to 60 per second).
//
// Frames are judged in windows of windowFrames by their median, so a single spike
// moves nothing. A slow window steps down, several steps at once when the frame
// time says so, to the largest scale whose predicted time fits the budget. A fast
// window steps up one step, and only when the next scale's predicted time, taking
// the cost as the scene's pixel count, stays well inside the budget: the gap between
// the two thresholds keeps the scale from going back and forth. The steps are
// sixteenths of the window's size, so the scene is never smaller than it has to be, down
// to a quarter: a large window on a software renderer needs that to keep up, and the
// glow, the HUD and the texts stay at the window's own resolution whatever the scale.
class ResolutionScaler {
public:
    static constexpr int stepCount = 13;
    static constexpr float steps[stepCount] = {1.0f,    0.9375f, 0.875f, 0.8125f, 0.75f,   0.6875f, 0.625f,
                                               0.5625f, 0.5f,    0.4375f, 0.375f, 0.3125f, 0.25f};
    static constexpr int windowFrames = 15;
    static constexpr float frameBudget = 1.0f / 60.0f;  // seconds
    static constexpr float slowerThan = 0.96f;  // of the budget: the window is too slow
    static constexpr float roomBelow = 0.80f;   // of the budget: the next step up must fit this

    // Feeds one frame's work time in seconds; returns true when the scale changed.
    bool AddFrame(float seconds);
    // The scene's size as a fraction of the window's, one of `steps`.
    float Scale() const { return steps[step]; }
    int Step() const { return step; }
    // Back to full size with a fresh window, as for a new window size.
    void Reset();

private:
    int step = 0;
    int count = 0;
    float window[windowFrames] = {};
};

// The scene target's size for a window size at a scale: rounded, at least 1.
int ScaledSize(int windowSize, float scale);

