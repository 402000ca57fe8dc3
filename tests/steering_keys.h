#pragma once
// The pilots' last step: which steering keys to hold so that the ship, flying one
// more step and then coasting, comes to rest closest to a target in its cross-section.

#include "sim/player.h"

#include <cmath>

// Sets held to left, right, up, down.
inline void KeysTowards(const Player& ship, Vector2 target, float stepTime, bool held[4])
{
    float k = 1.0f - expf(-ship.responsiveness * stepTime);
    float coast = stepTime * (1.0f - k) / k;  // distance per unit of speed once released
    float bestError = 1e9f;
    for (int ix = -1; ix <= 1; ix++) {
        for (int iy = -1; iy <= 1; iy++) {
            float length = hypotf(static_cast<float>(ix), static_cast<float>(iy));
            float ux = length > 1.0f ? ix / length : static_cast<float>(ix);
            float uy = length > 1.0f ? iy / length : static_cast<float>(iy);
            float vx = ship.velocity.x + (ux * ship.maxSpeed - ship.velocity.x) * k;
            float vy = ship.velocity.y + (uy * ship.maxSpeed - ship.velocity.y) * k;
            float rx = ship.position.x + vx * (stepTime + coast);
            float ry = ship.position.y + vy * (stepTime + coast);
            // A tie goes to fewer keys held.
            float error = hypotf(rx - target.x, ry - target.y) + 1e-4f * static_cast<float>(ix * ix + iy * iy);
            if (error < bestError) {
                bestError = error;
                held[0] = ix < 0;
                held[1] = ix > 0;
                held[2] = iy > 0;
                held[3] = iy < 0;
            }
        }
    }
}
