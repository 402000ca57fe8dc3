/*
 * Sets up the run's renderers and draws a frame of the 3D world in one of two ways, in flight or
 * frozen. The tunnel's hues are handed to both draw calls, and each call opens and closes its own
 * 3D pass. Init has to run before either, as it builds what they draw with.
 */
#include "render/world.h"

#include "render/aim_ring.h"
#include "sim/aim_guide.h"

Bracketing BracketingOf(const RunState& run)
{
    Bracketing b;
    run.gates.GetBracketingHues(run.camera.position.z, b.behindHue, b.aheadHue, b.behindZ, b.aheadZ);
    return b;
}

void World::Init(const std::function<void(const char* step)>& lap)
{
    auto done = [&lap](const char* step) {
        // An empty std::function throws when called, and lap is empty by default.
        if (lap) lap(step);
    };
    tunnel.Init();
    done("tunnel: atlas, tube mesh, shader");
    gates.Init();
    // The gates sample the tunnel's texture, so this has to follow tunnel.Init, which makes the
    // atlas.
    gates.atlasTexture = tunnel.GetAtlasTexture();
    done("gates: plane mesh, shader");
    ship.Init();
    done("ship: mesh, shader");
}

void World::SetSoftGlow(bool on)
{
    tunnel.SetSoftGlow(on);
    gates.SetSoftGlow(on);
}

// The tunnel first, then the dust, the gates, the aim guide's ring, the ghost and last
// the ship.
void World::DrawRun(const RunState& run, const RunSimulation* ghost, const Bracketing& hues, float sceneTime,
                    float clockTime, bool aimGuide)
{
    BeginMode3D(run.camera);
    tunnel.Draw(run.camera, hues.behindHue, hues.aheadHue, hues.behindZ, hues.aheadZ, sceneTime);
    tunnel.DrawDust(run.camera, sceneTime);
    gates.Draw(run.gates, run.camera, clockTime);
    if (aimGuide) DrawAimRing(PredictAimPoint(run));
    if (ghost && !ghost->Detected()) ship.DrawGhost(ghost->Camera(), ghost->Ship(), sceneTime);
    exhaust.Draw();
    ship.Draw(run.player, run.camera, sceneTime);
    EndMode3D();
}

void World::DrawFrozen(const RunState& run, const Bracketing& hues, float now, float clockTime)
{
    BeginMode3D(run.camera);
    tunnel.Draw(run.camera, hues.behindHue, hues.aheadHue, hues.behindZ, hues.aheadZ, now);
    tunnel.DrawDust(run.camera, now);
    gates.Draw(run.gates, run.camera, clockTime);
    EndMode3D();
}
