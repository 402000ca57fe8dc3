#pragma once
// A run's own time: the rules of one step of 1/60 s, the clock that turns drawn
// frames into steps, the input of each step, and a run simulated without a window
// (for replays, their verification and the ghost ship).

#include "raylib.h"
#include "sim/gate.h"
#include "sim/player.h"

#include <cstdint>

constexpr int stepsPerSecond = 60;
constexpr float stepSeconds = 1.0f / 60.0f;
// A run ends at six hours of play as if detected, live and in every check of its
// record alike, so every saved record has an end that its check reaches.
constexpr int runMaxSteps = 6 * 60 * 60 * stepsPerSecond;
// A drawn frame runs at most this many steps. Below 10 frames per second the run's
// time falls behind the wall clock instead of piling up steps it cannot draw.
constexpr int maxStepsPerFrame = 6;

// The camera's advance per step at the start of a run.
constexpr float runStartSpeed = 0.2f;  // world units per step
// Where the passage check looks for the ship: its plane 3 ahead of the camera, its
// collision centre 0.5 below the camera's offset in the cross-section, its half-span.
constexpr float shipPlaneAhead = 3.0f;        // world units
constexpr float shipCollisionDrop = 0.5f;     // world units
constexpr float shipCollisionRadius = 0.35f;  // world units
// The camera's advance per step for a score.
float RunSpeed(int sectors);
// How much closer together gates spawn for a score.
float RunSpawnDensity(int sectors);
// The camera at depth z, at the ship's offset in the rolled cross-section, looking
// 10 units ahead with the horizon banked like the tunnel; fovy and projection kept.
Camera3D PlaceRunCamera(Camera3D camera, float z, Vector2 offset);
// Only a strictly greater score is written to campaign_save.cfg.
bool BeatsBestScore(int sectors, int bestSectors);
// The detection screen congratulates a tie with the best too, but never a zero.
bool ShowsNewBest(int sectors, int bestSectors);
// The run's clock after `steps` steps: what the gates turn by and are judged at.
float RunClockAt(int steps);

// The steering of one step, as recorded in a replay. Mouse motion is kept in
// eighths of a pixel, so a frame's motion shares out over its steps exactly.
struct StepInput {
    uint8_t keys = 0;    // StepKey bits
    int16_t padX = 0;    // the pad's steering in 32767ths, x to the right
    int16_t padY = 0;    // y upward
    int32_t mouseX = 0;  // eighths of a pixel
    int32_t mouseY = 0;
    bool operator==(const StepInput& other) const
    {
        return keys == other.keys && padX == other.padX && padY == other.padY && mouseX == other.mouseX &&
               mouseY == other.mouseY;
    }
    bool operator!=(const StepInput& other) const { return !(*this == other); }
};
enum StepKey : uint8_t {
    STEP_LEFT = 1, STEP_RIGHT = 2, STEP_UP = 4, STEP_DOWN = 8,
    STEP_A = 16, STEP_D = 32, STEP_W = 64, STEP_S = 128,
};
constexpr int mouseUnitsPerPixel = 8;
constexpr int padUnits = 32767;

FlightKeys FlightKeysOf(const StepInput& input);
Vector2 MouseDeltaOf(const StepInput& input);

// Turns the time each drawn frame took into the number of steps it runs. Frame
// times within a tenth of a step of a whole number of steps count as exactly that
// many, so a game drawn at 60 (or 30) frames per second with the usual jitter runs
// one (or two) steps every frame; anything else is carried over to later frames.
class StepClock {
public:
    int Advance(double frameSeconds);
    void Reset() { carried = 0.0; }

private:
    double carried = 0.0;  // seconds not yet stepped
};

// The input sampled once per drawn frame, shared out over the steps it runs. Mouse
// motion of a frame that runs no step waits for the next step.
class StepInputSplitter {
public:
    // Keys and pad as held this frame; the mouse motion adds to what is waiting.
    void AddFrame(const FlightKeys& keys, Vector2 mouseDelta);
    // Step i of the n steps this frame runs; call for i = 0 to n - 1, then Consume.
    StepInput Step(int i, int n) const;
    void Consume(int n);
    void Clear() { *this = StepInputSplitter(); }

private:
    StepInput held;          // keys and pad; the mouse fields unused
    int64_t pendingX = 0;    // eighths of a pixel not yet flown
    int64_t pendingY = 0;
};

// What one step changed: the gates it cleared, and whether one caught the ship.
struct StepOutcome {
    bool detected = false;
    int passed = 0;
};

// Everything a run is: the ship, the gate field, the camera flying the tunnel, the
// score and the steps so far. A step changes it; the drawing only reads it (what
// drawing keeps of its own, such as the exhaust, lives in render/).
struct RunState {
    RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    Player player;
    GateManager gates;
    Camera3D camera = {};
    int sectors = 0;
    float speed = runStartSpeed;  // world units per step
    int steps = 0;                // its clock is RunClockAt(steps)
    bool detected = false;
    uint32_t seed = 0;            // the seed it started from
};

// Puts the run at its start with the given seed; the camera keeps its fovy and
// projection.
void StartRun(RunState& run, uint32_t seed);
// One step of 1/60 s: the camera advances, the ship flies with its input, gates
// spawn, are judged at RunClockAt(steps + 1) and are removed. A detected run stays
// as it is. Step runMaxSteps ends the run.
StepOutcome StepRun(RunState& run, const StepInput& input, bool invertY, float sensitivity);

// A whole run without a window: replays, their verification and the ghost ship.
class RunSimulation {
public:
    RunSimulation(uint32_t seed, bool invertY, float sensitivity);
    RunSimulation(const RunSimulation&) = delete;
    RunSimulation& operator=(const RunSimulation&) = delete;

    StepOutcome Step(const StepInput& input);
    bool Detected() const { return run.detected; }
    int Sectors() const { return run.sectors; }
    int Steps() const { return run.steps; }
    const Player& Ship() const { return run.player; }
    const Camera3D& Camera() const { return run.camera; }
    const GateManager& Gates() const { return run.gates; }
    const RunState& State() const { return run; }
    // The state that decides the score, as RunStateDigest hashes it.
    uint64_t Digest() const;

private:
    RunState run;
    bool invertY = false;
    float sensitivity = 1.0f;
};

struct Replay;  // replay.h
struct ReplayCheck {
    bool reproduced = false;
    int sectors = 0;
    int detectedStep = 0;  // 0 when the run was never detected
    uint64_t digest = 0;   // the run's state where the check stopped
};
// The verdict on a run played from a replay's record: reproduced when it was
// detected at the record's last step with the sectors the replay claims. The one
// judge for both the window's playback and VerifyReplay.
ReplayCheck JudgeReplay(const Replay& replay, bool detected, int steps, int sectors);
// Plays the replay without a window and judges it.
ReplayCheck VerifyReplay(const Replay& replay);
