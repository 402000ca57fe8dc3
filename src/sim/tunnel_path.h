#pragma once
// The tunnel's path through space: its axis and bank at each depth, and the rolled
// cross-section that the ship's offset, the gates' holes and the dust are given in.
// Pure maths; the tube drawn around it is render/tunnel.h's Tunnel, which inherits
// these so that Tunnel::GetCenter reads as it always has.

#include "raylib.h"

struct TunnelPath {
    // The tunnel axis at depth z.
    static Vector2 GetCenter(float z);
    // The bank of the cross-section at depth z, in radians.
    static float GetRoll(float z);
    // A point given in the rolled cross-section at depth z, placed in the world.
    static Vector3 PlaceInCrossSection(float lx, float ly, float z);
};
