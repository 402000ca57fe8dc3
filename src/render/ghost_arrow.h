#pragma once
// The ghost found off screen: the ghost flies at the ship's depth, so a line more than
// about a unit away from the player's leaves the picture. An arrow at the window's
// edge, in the ghost's colour, then points to where it is, with its label.

#include "raylib.h"
#include "sim/run.h"

// Where the arrow goes, in window pixels; the pure part, for a point already projected.
struct EdgeArrow {
    bool shown = false;          // the point lies off screen (or behind the camera)
    Vector2 tip = {0.0f, 0.0f};  // the arrow's point, `margin` inside the window's edge
    float angle = 0.0f;          // the way it points, radians: 0 right, pi/2 down
};
// `projected` is the point as the camera projects it into a window of w x h, and
// `inFront` whether it lies ahead of the camera; a point behind projects mirrored
// through the window's centre, so the arrow points the other way.
EdgeArrow PlaceEdgeArrow(Vector2 projected, bool inFront, int w, int h, float margin);

// The arrow and the label beside it, on the window after the bloom; nothing while the
// ghost is on screen, detected or absent.
void DrawGhostArrow(Camera3D camera, const RunSimulation* ghost, const char* label, float scale, int w, int h);
