#pragma once
// The aim guide's point: where the ship's collision centre would meet the next gate
// the passage check judges, if the player let go of the controls now. It reads a run
// and changes nothing, so it can never change a score or a replay; it marks the point
// only and does not say whether the gate would catch the ship.

#include "raylib.h"
#include "sim/run.h"

// The gate the passage check judges next: the nearest one not yet judged, or null.
const Gate* NextJudgedGate(const GateManager& gates);

struct AimPoint {
    const Gate* gate = nullptr;  // null when no gate waits ahead (or the run has ended)
    // The collision centre in the tunnel's rolled cross-section at the gate's depth,
    // the frame the gate's collision test takes it in.
    Vector2 local = {0.0f, 0.0f};
    Vector3 world = {0.0f, 0.0f, 0.0f};  // that point on the gate's plane
    float bank = 0.0f;                   // the tunnel's roll at the gate, radians
    int steps = 0;                       // steps from now until the gate is judged
    float judgedAt = 0.0f;               // the run's clock then (a spinning gate's pose)
};

// The ship flown on with no input, step by step as StepRun flies it (its velocity
// dies away, the wall's bound holds it), until its plane reaches the next gate.
AimPoint PredictAimPoint(const RunState& run);
