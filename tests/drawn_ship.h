#pragma once
// A ship with its drawing, as the game holds the two: the tests that look at the ship
// fly it and draw it as a run's frame does, exhaust emitted at the draw.

#include "render/exhaust_trail.h"
#include "render/ship.h"

#include "raylib.h"

struct DrawnShip : Player {
    ShipRenderer renderer;
    ExhaustTrail exhaust;
    void Init() { renderer.Init(); }
    void Draw(Camera3D camera)
    {
        exhaust.EmitAt(camera);
        exhaust.Draw();
        renderer.Draw(*this, camera, static_cast<float>(GetTime()));
    }
};
