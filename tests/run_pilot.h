#pragma once
// A pilot for runs without a window: it looks up where the next gate will be free
// when the ship's plane reaches it, by asking the gate itself, and holds the keys
// that bring the ship there. Good for a few dozen sectors; tests use it to record
// runs worth replaying. Steering with the mouse instead, it reaches its aim in a few
// steps and flies on for hours.

#include "sim/replay.h"
#include "sim/run.h"

#include <cmath>

class RunPilot {
public:
    // The first gate the ship has not passed yet, or none.
    static const Gate* NextGate(const RunSimulation& run)
    {
        for (const auto& owned : run.Gates().gates) {
            const Gate* gate = owned.get();
            if (!gate->passed) return gate;
        }
        return nullptr;
    }

    StepInput Choose(const RunSimulation& run)
    {
        const Gate* next = NextGate(run);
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

    // The mouse's motion towards the same aim, for a run at sensitivity 1 without
    // inverted y. Without a hand, the pointer jumps up to 80 pixels a step straight at
    // the aim and rests there. With one, it moves as a hand does: its speed changes by
    // a few pixels a step at most, the motion arrives in whole pixels with the rest
    // carried, and it never quite rests, swaying a pixel or so.
    StepInput ChooseMouse(const RunSimulation& run, RunRandom* hand)
    {
        const Gate* next = NextGate(run);
        StepInput input;
        // A new gate may take a removed one's address: its depth tells them apart.
        if (next != nullptr && (next != target || next->z != targetZ || run.Steps() % 15 == 0)) Aim(run, *next);
        constexpr float unitsPerPixel = 0.005f;
        const Vector2 ship = run.Ship().position;
        // Screen y grows downward: moving the mouse up raises the ship.
        float wantX = next != nullptr ? (aim.x - ship.x) / unitsPerPixel : 0.0f;
        float wantY = next != nullptr ? -(aim.y - ship.y) / unitsPerPixel : 0.0f;
        if (hand == nullptr) {
            if (std::fabs(wantX) + std::fabs(wantY) > 4.0f) {
                input.mouseX = static_cast<int32_t>(std::lround(std::fmax(std::fmin(wantX, 80.0f), -80.0f) * 8));
                input.mouseY = static_cast<int32_t>(std::lround(std::fmax(std::fmin(wantY, 80.0f), -80.0f) * 8));
            }
            return input;
        }
        constexpr float handAcceleration = 6.0f;  // pixels per step, per step
        auto follow = [&](float want, float& speed, float& carry) {
            float goal = std::fmax(std::fmin(want * 0.35f, 70.0f), -70.0f);
            speed += std::fmax(std::fmin(goal - speed, handAcceleration), -handAcceleration);
            speed += static_cast<float>(hand->Range(-10, 10)) / 20.0f;
            float pixels = std::round(speed + carry);
            carry += speed - pixels;
            return static_cast<int32_t>(pixels) * 8;
        };
        input.mouseX = follow(wantX, handSpeedX, handCarryX);
        input.mouseY = follow(wantY, handSpeedY, handCarryY);
        if (input.mouseX == 0 && input.mouseY == 0) input.mouseX = hand->Range(0, 1) == 0 ? 8 : -8;
        return input;
    }

private:
    // The free point nearest the ship at the moment of the gate's judgement, with a
    // margin around the ship's radius; the point is the camera's offset, 0.5 above
    // the collision centre.
    void Aim(const RunSimulation& run, const Gate& gate)
    {
        target = &gate;
        targetZ = gate.z;
        float speed = RunSpeed(run.Sectors());
        float planeZ = run.Camera().position.z - 3.0f;
        int stepsToGo = static_cast<int>(std::ceil((planeZ - gate.z) / speed));
        float time = RunClockAt(run.Steps() + std::max(stepsToGo, 1));
        const Vector2 ship = run.Ship().position;
        // Coarse first; a small hole may fit between the coarse points, so a last look
        // goes finer with the least margin.
        struct Look {
            float margin;
            float grid;
        };
        for (Look look : {Look{0.75f, 0.25f}, Look{0.6f, 0.25f}, Look{0.45f, 0.25f}, Look{0.4f, 0.05f}}) {
            float margin = look.margin;
            float bestDistance = 1e9f;
            for (float x = -4.5f; x <= 4.5f; x += look.grid) {
                for (float y = -4.0f; y <= 5.0f; y += look.grid) {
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
    float targetZ = 0.0f;
    float handSpeedX = 0.0f;  // pixels per step
    float handSpeedY = 0.0f;
    float handCarryX = 0.0f;
    float handCarryY = 0.0f;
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
