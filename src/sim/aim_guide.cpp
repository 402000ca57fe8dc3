#include "sim/aim_guide.h"

#include "sim/tunnel_path.h"

#include <cmath>

namespace {
// Far more steps than the farthest gate ever spawned takes at the slowest speed.
constexpr int maxPredictedSteps = 4096;
}  // namespace

const Gate* NextJudgedGate(const GateManager& gates)
{
    const Gate* next = nullptr;
    for (const std::unique_ptr<Gate>& gate : gates.gates) {
        if (gate->passed) continue;
        if (next == nullptr || gate->z > next->z) next = gate.get();
    }
    return next;
}

AimPoint PredictAimPoint(const RunState& run)
{
    AimPoint aim;
    if (run.detected) return aim;
    const Gate* gate = NextJudgedGate(run.gates);
    if (gate == nullptr) return aim;

    // The same sums in the same order as StepRun, on a copy of the ship: with no
    // input the settings do not matter, and no gate is passed before this one, so
    // the speed stays as the score makes it.
    Player ship = run.player;
    const float speed = RunSpeed(run.sectors);
    float cameraZ = run.camera.position.z;
    const FlightKeys noKeys;
    for (int n = 1; n <= maxPredictedSteps; n++) {
        ship.Fly(stepSeconds, noKeys, Vector2{0.0f, 0.0f}, false, 1.0f);
        cameraZ = cameraZ - speed;
        if (gate->z < cameraZ - shipPlaneAhead) continue;
        aim.gate = gate;
        aim.local = Vector2{ship.position.x, ship.position.y - shipCollisionDrop};
        aim.bank = TunnelPath::GetRoll(gate->z);
        // Placed about the gate's own centre, as the gate is drawn.
        float c = cosf(aim.bank);
        float s = sinf(aim.bank);
        aim.world =
            Vector3{gate->x + aim.local.x * c - aim.local.y * s, gate->y + aim.local.x * s + aim.local.y * c, gate->z};
        aim.steps = n;
        aim.judgedAt = RunClockAt(run.steps + n);
        return aim;
    }
    return aim;
}
