#pragma once
// A new player's hint (how to steer, in the first runs) and F3's readout (frame rate,
// frame time, the scene's scale and the seed): when they show, what they say and
// their drawing, on the window after the bloom.

#include <cstdint>

// ---------------------------------------------------------------------------
// First-run hint: how to steer, at the bottom of the first runs of a player who
// has not yet passed a gate. It shows from the start of the run and fades out once
// the first gate is passed or the run is hintSeconds old.

class FirstRunHint {
public:
    static constexpr float hintSeconds = 8.0f;
    static constexpr float fadeSeconds = 1.0f;

    // A new run: shown while no run has passed a gate, that is without a best score
    // and with no gate passed since the game started.
    void StartRun(bool bestExists);
    // One frame of the run: its length and whether a gate has been passed by now.
    void Step(float frameTime, bool gatePassed);
    // 0 hidden to 1 fully shown.
    float Alpha() const;

private:
    bool shown = false;
    bool gateEverPassed = false;
    float runSeconds = 0.0f;
    float endsAt = hintSeconds;  // when the fade starts
};

// ---------------------------------------------------------------------------
// The aim guide's tip: a new player (no best beyond the first gate) whose first three
// runs of the session all ended at one of the first two gates is told once, at the
// start of the next run, that the setup has an aim guide. Replays and watched runs
// are not the player's and do not count; a player with the guide on needs no tip.

class AimGuideTip {
public:
    static constexpr int runsBeforeTip = 3;
    static constexpr int shortRunMostSectors = 1;  // detected at gate 1 or 2

    // A new run: the player's own or not, the best score, whether the guide is on.
    void StartRun(bool playersRun, int bestSectors, bool guideOn);
    // The run ended in detection with this score.
    void RunEnded(int sectors);
    // One frame of the run: its length and whether a gate has been passed by now.
    void Step(float frameTime, bool gatePassed);
    // 0 hidden to 1 fully shown.
    float Alpha() const;

private:
    bool offered = false;  // once a session
    bool shown = false;    // this run
    bool counts = false;   // this run is the player's
    int runsCounted = 0;   // the player's runs ended so far
    bool allShort = true;  // every one of them at gate 1 or 2
    float runSeconds = 0.0f;
    float endsAt = 0.0f;  // when the fade starts
};

constexpr const char* aimGuideTipLine = "TIP : AIM GUIDE IN SETUP";

constexpr const char* hintSteerLine = "STEER : MOUSE  \xC2\xB7  WASD / ARROWS  \xC2\xB7  STICK";
constexpr const char* hintSteerTouchLine = "STEER : DRAG ANYWHERE";
constexpr const char* hintGoalLine = "FLY THROUGH THE HOLES IN THE GATES";

// ---------------------------------------------------------------------------
// The F3 readout: frames per second, frame time, the 3D scene's scale and, on a
// seeded run, the seed. Four lines at most.

constexpr int readoutLineCount = 4;
constexpr int readoutLineSize = 32;

struct ReadoutValues {
    int fps = 0;
    float frameMilliseconds = 0.0f;
    float sceneScale = 1.0f;  // of the window's size, each way
    int sceneWidth = 0;
    int sceneHeight = 0;
    bool seeded = false;
    uint64_t seed = 0;
};

struct ReadoutText {
    int lineCount = 0;
    char lines[readoutLineCount][readoutLineSize] = {};
};
ReadoutText FormatReadout(const ReadoutValues& values);
// How to steer, at the bottom, faded to alpha (0 hidden to 1 shown).
void DrawFirstRunHint(float alpha, float scale, int w, int h, bool touch = false);
// The aim guide's tip in the hint's style: where the hint stands, or above it while
// the hint shows too.
void DrawAimGuideTip(float alpha, bool aboveHint, float scale, int w, int h);
// The readout in the top right corner.
void DrawReadout(const ReadoutValues& values, float scale, int w, int h);
