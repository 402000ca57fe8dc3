#pragma once
// The endless tunnel: its path through space, the tube around it and the dust inside.

#include "raylib.h"

class Tunnel {
public:
    // The tunnel axis at depth z. Pure: callable before any Tunnel exists.
    static Vector2 GetCenter(float z);
    // The bank of the cross-section at depth z, in radians.
    static float GetRoll(float z);
    // A point given in the rolled cross-section at depth z, placed in the world.
    static Vector3 PlaceInCrossSection(float lx, float ly, float z);
};
