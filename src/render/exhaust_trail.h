#pragma once
// The ship's exhaust: small cubes left behind in world space, three born at the ship
// each drawn frame of play and aged by the run's steps. A look, not a rule: it
// keeps its own particles and its own random numbers here, reads the run only, and
// however often a run is drawn, the run flies (and rolls) the same.

#include "raylib.h"
#include "sim/run.h"
#include "sim/seed.h"

#include <cstdint>
#include <vector>

// One exhaust cube, left behind in world space.
struct ExhaustParticle {
    Vector3 position;
    Vector3 velocity;  // units per second
    float life;        // remaining, seconds
    float maxLife;     // life at birth, seconds
    float size;        // base edge length
};

// How one exhaust cube looks at its age.
struct ExhaustLook {
    float edge;  // cube edge length
    Color color;
};
// Size and colour of an exhaust cube from its remaining life.
ExhaustLook ExhaustParticleLook(const ExhaustParticle& particle);

class ExhaustTrail {
public:
    ExhaustTrail();

    // Once per drawn frame of play, before drawing: ages the cubes by the steps the
    // run took since the last call, then emits three at the ship's place. A frame
    // that ran no step still emits; a paused run is not followed at all (nothing
    // would age it). The first run followed, and one that started anew (seen by its
    // step count going back), restart the generator from the run's seed; what the
    // last run left keeps ageing out.
    void Follow(const RunState& run);
    // Every cube moves on and loses dt of its life; the dead are swapped out.
    void Age(float dt);
    // Three cubes at origin streaming back along -direction (a unit vector).
    void Emit(Vector3 origin, Vector3 direction);
    // Three cubes at the ship's place for this camera, streaming back.
    void EmitAt(Camera3D camera);
    // Inside the 3D mode of the run's camera.
    void Draw() const;

    std::vector<ExhaustParticle> particles;
    // The exhaust's own random numbers: seven draws per cube, never the run's.
    RunRandom random;

private:
    int followedSteps = -1;  // the run's steps at the last Follow; -1 before the first
};
