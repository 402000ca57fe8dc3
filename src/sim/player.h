#pragma once
// The player's ship as the rules see it: flight inside the tunnel's cross-section
// and the barrel roll. Its drawing is render/ship.h's ShipRenderer, its exhaust
// render/exhaust_trail.h's.

#include "raylib.h"
#include "sim/seed.h"

// The steering keys held this frame; arrows and letters add up.
struct FlightKeys {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    bool a = false;
    bool d = false;
    bool w = false;
    bool s = false;
    // A gamepad's steering, x to the right and y upward, added to the keys before
    // the sum is limited to length 1.
    Vector2 pad = {0.0f, 0.0f};
};

// Where the ship sits for a camera: 3 ahead along the view, 0.5 down in world y.
Vector3 ShipWorldPosition(Camera3D camera);

class Player {
public:
    void ResetPosition();
    // The flight step with its inputs given: the frame's (or step's) length, keys,
    // mouse motion and the player's settings.
    void Fly(float frameTime, FlightKeys keys, Vector2 mouseDelta, bool invertY, float sensitivity);
    // A roll for a passed gate, either way as the cosmetic generator picks.
    void TriggerBarrelRoll();

    Vector2 position = {0.0f, 0.0f};  // offset in the rolled cross-section; collision centre is 0.5 below
    Vector2 velocity = {0.0f, 0.0f};  // units per second
    float maxSpeed = 8.0f;            // units per second at full keyboard input
    float responsiveness = 22.0f;     // per second
    float mouseScale = 0.005f;        // units per pixel, before sensitivity
    float bankTilt = 0.0f;            // radians
    float pitchTilt = 0.0f;           // radians
    float rollAngle = 0.0f;           // radians
    float rollTarget = 0.0f;          // 0 when idle, ±2π during a roll
    float rollSpeed = 12.0f;          // radians per second
    // The roll's direction, a look: apart from the gate field's generator, so it can
    // never change which gates come, and outside the state digest. Only the run's
    // step advances it (the drawing has generators of its own), so a replay rolls
    // as it was flown.
    RunRandom cosmetic;
};
