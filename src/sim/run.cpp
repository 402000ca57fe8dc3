#include "sim/run.h"

#include "sim/replay.h"
#include "sim/state_digest.h"
#include "sim/tunnel_path.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float speedPerSector = 0.0025f;
constexpr float speedBonusCap = 0.35f;
constexpr float densityPerSector = 0.008f;
constexpr float densityCap = 2.2f;
constexpr float lookAheadDistance = 10.0f;   // camera target, ahead along the path
constexpr float runStartZ = 10.0f;
// A frame this close to a whole number of steps is taken as exactly that many.
constexpr double snapTolerance = 0.1;        // of a step
constexpr double stepLength = 1.0 / stepsPerSecond;  // seconds, in double for the carried sum

}  // namespace

float RunSpeed(int sectors)
{
    return fminf(speedPerSector * static_cast<float>(sectors), speedBonusCap) + runStartSpeed;
}

float RunSpawnDensity(int sectors)
{
    return fminf(static_cast<float>(sectors) * densityPerSector + 1.0f, densityCap);
}

Camera3D PlaceRunCamera(Camera3D camera, float z, Vector2 offset)
{
    camera.position = TunnelPath::PlaceInCrossSection(offset.x, offset.y, z);
    camera.target = TunnelPath::PlaceInCrossSection(offset.x, offset.y, z - lookAheadDistance);
    float roll = TunnelPath::GetRoll(z);
    camera.up = Vector3{-sinf(roll), cosf(roll), 0.0f};
    return camera;
}

bool BeatsBestScore(int sectors, int bestSectors)
{
    return sectors > bestSectors;
}

bool ShowsNewBest(int sectors, int bestSectors)
{
    return sectors >= bestSectors && sectors > 0;
}

float RunClockAt(int steps)
{
    return static_cast<float>(static_cast<double>(steps) / stepsPerSecond);
}

// ---------------------------------------------------------------------------
// Step input

FlightKeys FlightKeysOf(const StepInput& input)
{
    FlightKeys keys;
    keys.left = (input.keys & STEP_LEFT) != 0;
    keys.right = (input.keys & STEP_RIGHT) != 0;
    keys.up = (input.keys & STEP_UP) != 0;
    keys.down = (input.keys & STEP_DOWN) != 0;
    keys.a = (input.keys & STEP_A) != 0;
    keys.d = (input.keys & STEP_D) != 0;
    keys.w = (input.keys & STEP_W) != 0;
    keys.s = (input.keys & STEP_S) != 0;
    keys.pad = Vector2{static_cast<float>(input.padX) / padUnits, static_cast<float>(input.padY) / padUnits};
    return keys;
}

Vector2 MouseDeltaOf(const StepInput& input)
{
    return Vector2{static_cast<float>(input.mouseX) / mouseUnitsPerPixel,
                   static_cast<float>(input.mouseY) / mouseUnitsPerPixel};
}

namespace {

int16_t QuantisePad(float v)
{
    float q = roundf(fminf(fmaxf(v, -1.0f), 1.0f) * padUnits);
    return static_cast<int16_t>(q);
}

int64_t QuantiseMouse(float pixels)
{
    // A jump beyond any screen still fits, and the flight step clamps it anyway.
    constexpr float limit = 1.0e6f;
    return static_cast<int64_t>(llroundf(fminf(fmaxf(pixels, -limit), limit) * mouseUnitsPerPixel));
}

int32_t ShareOf(int64_t total, int i, int n)
{
    // Truncated shares telescope: the n shares always add up to the total.
    return static_cast<int32_t>(total * (i + 1) / n - total * i / n);
}

}  // namespace

void StepInputSplitter::AddFrame(const FlightKeys& keys, Vector2 mouseDelta)
{
    held.keys = static_cast<uint8_t>((keys.left ? STEP_LEFT : 0) | (keys.right ? STEP_RIGHT : 0) |
                                     (keys.up ? STEP_UP : 0) | (keys.down ? STEP_DOWN : 0) |
                                     (keys.a ? STEP_A : 0) | (keys.d ? STEP_D : 0) | (keys.w ? STEP_W : 0) |
                                     (keys.s ? STEP_S : 0));
    held.padX = QuantisePad(keys.pad.x);
    held.padY = QuantisePad(keys.pad.y);
    pendingX += QuantiseMouse(mouseDelta.x);
    pendingY += QuantiseMouse(mouseDelta.y);
}

StepInput StepInputSplitter::Step(int i, int n) const
{
    StepInput input = held;
    input.mouseX = ShareOf(pendingX, i, n);
    input.mouseY = ShareOf(pendingY, i, n);
    return input;
}

void StepInputSplitter::Consume(int n)
{
    if (n <= 0) return;
    pendingX = 0;
    pendingY = 0;
}

// ---------------------------------------------------------------------------
// Step clock

int StepClock::Advance(double frameSeconds)
{
    if (!(frameSeconds > 0.0)) return 0;
    double stepsInFrame = frameSeconds / stepLength;
    double whole = std::round(stepsInFrame);
    if (whole >= 1.0 && std::fabs(stepsInFrame - whole) <= snapTolerance) {
        // Carried time stays as it was: a steady frame rate keeps its phase.
        if (whole > maxStepsPerFrame) return maxStepsPerFrame;
        return static_cast<int>(whole);
    }
    carried += frameSeconds;
    // The last bits of the sum must not cost a whole step.
    int steps = static_cast<int>(carried / stepLength + 1e-9);
    if (steps > maxStepsPerFrame) {
        // A stall: the run's time gives up what it cannot catch up with.
        carried = 0.0;
        return maxStepsPerFrame;
    }
    carried = std::max(0.0, carried - steps * stepLength);
    return steps;
}

// ---------------------------------------------------------------------------
// One step

RunState::RunState()
{
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
}

void StartRun(RunState& run, uint32_t seed)
{
    run.camera.position = Vector3{0.0f, 0.0f, runStartZ};
    run.camera.target = Vector3{0.0f, 0.0f, 0.0f};
    run.camera.up = Vector3{0.0f, 1.0f, 0.0f};
    run.player.ResetPosition();
    // The roll's generator follows the seed too and only StepRun draws from it, so a
    // replay rolls as it was flown, however many frames draw it.
    run.player.cosmetic.Seed(~seed);
    run.seed = seed;
    run.gates.Reset();
    run.gates.SeedRun(seed);
    run.sectors = 0;
    run.speed = runStartSpeed;
    run.steps = 0;
    run.detected = false;
}

StepOutcome StepRun(RunState& run, const StepInput& input, bool invertY, float sensitivity)
{
    StepOutcome outcome;
    if (run.detected) {
        outcome.detected = true;
        return outcome;
    }
    run.speed = RunSpeed(run.sectors);
    run.gates.SetSpawnDensity(RunSpawnDensity(run.sectors));
    run.player.Fly(stepSeconds, FlightKeysOf(input), MouseDeltaOf(input), invertY, sensitivity);
    run.camera = PlaceRunCamera(run.camera, run.camera.position.z - run.speed, run.player.position);
    run.gates.SpawnGates(run.camera.position.z, run.sectors);

    GatePassage passage =
        run.gates.CheckCollisions(run.camera.position.z - shipPlaneAhead, run.player.position.x,
                                  run.player.position.y - shipCollisionDrop, shipCollisionRadius,
                                  RunClockAt(run.steps + 1));
    run.sectors += passage.passed;
    // However many gates a step clears, the ship rolls once.
    if (passage.passed > 0) run.player.TriggerBarrelRoll();
    run.gates.RemoveOldGates(run.camera.position.z);
    run.steps++;
    // A run still flying at the cap ends there, live and in its check alike.
    run.detected = passage.detected || run.steps >= runMaxSteps;
    outcome.detected = run.detected;
    outcome.passed = passage.passed;
    return outcome;
}

// ---------------------------------------------------------------------------
// A run without a window

RunSimulation::RunSimulation(uint32_t seed, bool invertY, float sensitivity)
    : invertY(invertY), sensitivity(sensitivity)
{
    StartRun(run, seed);
}

StepOutcome RunSimulation::Step(const StepInput& input)
{
    return StepRun(run, input, invertY, sensitivity);
}

ReplayCheck JudgeReplay(const Replay& replay, bool detected, int steps, int sectors)
{
    ReplayCheck check;
    check.sectors = sectors;
    check.detectedStep = detected ? steps : 0;
    check.reproduced = detected && check.detectedStep == static_cast<int>(replay.steps.size()) &&
                       sectors == replay.sectors;
    return check;
}

uint64_t RunSimulation::Digest() const
{
    return RunStateDigest(run.player, run.gates, run.camera.position.z);
}

ReplayCheck VerifyReplay(const Replay& replay)
{
    RunSimulation run(replay.seed, replay.invertY, replay.sensitivity);
    for (const StepInput& step : replay.steps) {
        if (run.Step(step).detected) break;
    }
    ReplayCheck check = JudgeReplay(replay, run.Detected(), run.Steps(), run.Sectors());
    check.digest = run.Digest();
    return check;
}
