#include "render/aim_ring.h"

#include "rlgl.h"

#include <cmath>

namespace {
constexpr int ringSegments = 40;
constexpr float ringHalfWidth = 0.045f;  // world units either side of the ship's half-span
constexpr float tickLength = 0.22f;      // world units beyond the ring
constexpr float tickHalfWidth = 0.03f;
// Just on the viewer's side of the gate's plate layers and bars, so they do not hide it.
constexpr float liftTowardsViewer = 0.3f;  // world units along +z
constexpr float fullTurn = 6.2831855f;

// A quad given by its four corners in order, in the ring's plane.
void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
{
    rlVertex3f(a.x, a.y, a.z);
    rlVertex3f(b.x, b.y, b.z);
    rlVertex3f(c.x, c.y, c.z);
    rlVertex3f(a.x, a.y, a.z);
    rlVertex3f(c.x, c.y, c.z);
    rlVertex3f(d.x, d.y, d.z);
}
}  // namespace

void DrawAimRing(const AimPoint& aim)
{
    if (aim.gate == nullptr) return;
    const float z = aim.world.z + liftTowardsViewer;
    const float inner = shipCollisionRadius - ringHalfWidth;
    const float outer = shipCollisionRadius + ringHalfWidth;
    // A point of the cross-section around the ring's centre, turned by the bank.
    const float c = cosf(aim.bank);
    const float s = sinf(aim.bank);
    auto at = [&](float lx, float ly) {
        return Vector3{aim.world.x + lx * c - ly * s, aim.world.y + lx * s + ly * c, z};
    };

    rlDrawRenderBatchActive();
    rlDisableBackfaceCulling();
    rlBegin(RL_TRIANGLES);
    rlColor4ub(aimRingColour.r, aimRingColour.g, aimRingColour.b, aimRingColour.a);
    for (int i = 0; i < ringSegments; i++) {
        float a0 = fullTurn * static_cast<float>(i) / ringSegments;
        float a1 = fullTurn * static_cast<float>(i + 1) / ringSegments;
        Quad(at(inner * cosf(a0), inner * sinf(a0)), at(outer * cosf(a0), outer * sinf(a0)),
             at(outer * cosf(a1), outer * sinf(a1)), at(inner * cosf(a1), inner * sinf(a1)));
    }
    // Ticks right, up, left and down in the banked cross-section.
    for (int k = 0; k < 4; k++) {
        float ux = k == 0 ? 1.0f : (k == 2 ? -1.0f : 0.0f);
        float uy = k == 1 ? 1.0f : (k == 3 ? -1.0f : 0.0f);
        float from = outer;
        float to = outer + tickLength;
        Quad(at(ux * from - uy * tickHalfWidth, uy * from + ux * tickHalfWidth),
             at(ux * to - uy * tickHalfWidth, uy * to + ux * tickHalfWidth),
             at(ux * to + uy * tickHalfWidth, uy * to - ux * tickHalfWidth),
             at(ux * from + uy * tickHalfWidth, uy * from - ux * tickHalfWidth));
    }
    rlEnd();
    rlDrawRenderBatchActive();
    rlEnableBackfaceCulling();
}
