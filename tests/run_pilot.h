#pragma once
// A pilot for runs without a window: it looks up where the next gate will be free
// when the ship's plane reaches it, by asking the gate itself, and holds the keys
// that bring the ship there. Good for a few dozen sectors; tests use it to record
// runs worth replaying.

#include "sim/replay.h"
#include "sim/run.h"

#include <cmath>

class RunPilot {
public:
    StepInput Choose(const RunSimulation& run)
    {
        const Gate* next = nullptr;
        for (const Gate* gate : run.Gates().gates) {
            if (!gate->passed) {
                next = gate;
                break;
            }
        }
        StepInput input;
        if (next == nullptr) return input;
        if (next != target || run.Steps() % 15 == 0) Aim(run, *next);
        const Vector2 ship = run.Ship().position;
        constexpr float deadBand = 0.12f;
        if (aim.x > ship.x + deadBand) input.keys |= STEP_RIGHT;
        if (aim.x < ship.x - deadBand) input.keys |= STEP_LEFT;
        if (aim.y > ship.y + deadBand) input.keys |= STEP_UP;
        if (aim.y < ship.y - deadBand) input.keys |= STEP_DOWN;
        return input;
    }

private:
    // The free point nearest the ship at the moment of the gate's judgement, with a
    // margin around the ship's radius; the point is the camera's offset, 0.5 above
    // the collision centre.
    void Aim(const RunSimulation& run, const Gate& gate)
    {
        target = &gate;
        float speed = RunSpeed(run.Sectors());
        float planeZ = run.Camera().position.z - 3.0f;
        int stepsToGo = static_cast<int>(std::ceil((planeZ - gate.z) / speed));
        float time = RunClockAt(run.Steps() + std::max(stepsToGo, 1));
        const Vector2 ship = run.Ship().position;
        for (float margin : {0.75f, 0.6f, 0.45f}) {
            float bestDistance = 1e9f;
            for (float x = -4.5f; x <= 4.5f; x += 0.25f) {
                for (float y = -4.0f; y <= 5.0f; y += 0.25f) {
                    if (x * x + (y - 0.5f) * (y - 0.5f) > 4.4f * 4.4f) continue;
                    if (gate.CheckCollision(x, y - 0.5f, margin, time)) continue;
                    float d = (x - ship.x) * (x - ship.x) + (y - ship.y) * (y - ship.y);
                    if (d < bestDistance) {
                        bestDistance = d;
                        aim = Vector2{x, y};
                    }
                }
            }
            if (bestDistance < 1e9f) return;
        }
    }

    const Gate* target = nullptr;
    Vector2 aim = {0.0f, 0.0f};
};

// A run flown by the pilot to its detection, recorded as the game records it.
inline Replay FlyAndRecord(uint32_t seed, int maxSteps = 30000)
{
    Replay replay;
    replay.seed = seed;
    RunSimulation run(seed, false, 1.0f);
    RunPilot pilot;
    for (int step = 0; step < maxSteps && !run.Detected(); step++) {
        replay.steps.push_back(pilot.Choose(run));
        run.Step(replay.steps.back());
    }
    replay.sectors = run.Sectors();
    return replay;
}
