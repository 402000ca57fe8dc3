#pragma once
// The world of a run as the scene target shows it: the tunnel tinted between the gates
// behind and ahead, the dust, the gates, the ghost, the exhaust and the ship, or after
// detection the same world frozen without the ship. It draws the run's state it is
// handed, read-only; the exhaust it keeps itself follows the run.

#include "render/exhaust_trail.h"
#include "render/gate_renderer.h"
#include "render/ship.h"
#include "render/tunnel.h"
#include "sim/run.h"

#include <functional>

// The hues of the gates around the camera, which tint the tunnel between them.
struct Bracketing {
    float behindHue = 0.0f;
    float aheadHue = 0.0f;
    float behindZ = 0.0f;
    float aheadZ = 0.0f;
};
Bracketing BracketingOf(const RunState& run);

class World {
public:
    // The tunnel with its glyph atlas, the gates (which sample that atlas) and the ship;
    // `lap` is told each of the three as it is ready.
    void Init(const std::function<void(const char* step)>& lap = {});
    // Reduced flashing: the walls' scan and the plates' glow softened.
    void SetSoftGlow(bool on);

    // The run in flight; inside the scene target, outside a 3D mode. The ghost, when
    // there is one still flying, passes beside the ship. The exhaust is drawn as it
    // stands: exhaust.Follow(run) first moves it on for a frame of play. With the aim
    // guide, the next gate shows where the ship would cross it with the hands off.
    void DrawRun(const RunState& run, const RunSimulation* ghost, const Bracketing& hues, float sceneTime,
                 float clockTime, bool aimGuide = false);
    // The world frozen at the moment of detection, without the ship.
    void DrawFrozen(const RunState& run, const Bracketing& hues, float now, float clockTime);

    Tunnel tunnel;
    GateRenderer gates;
    ShipRenderer ship;
    ExhaustTrail exhaust;
};
