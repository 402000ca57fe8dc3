#include "render/aim_ring.h"

#include "rlgl.h"

#include <cmath>

namespace {
constexpr int ringSegments = 40;
constexpr float ringHalfWidth = 0.05f;  // world units either side of the ship's half-span
constexpr float tickLength = 0.22f;     // world units beyond the ring
constexpr float tickHalfWidth = 0.035f;
constexpr float ringEdge = 0.035f;  // world units of dark edge around every line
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

namespace {

// The ring and its four ticks, each line widened by `grow` either way.
void RingShape(const AimPoint& aim, float grow, Color colour)
{
    const float z = aim.world.z;
    const float inner = shipCollisionRadius - ringHalfWidth - grow;
    const float outer = shipCollisionRadius + ringHalfWidth + grow;
    const float tickHalf = tickHalfWidth + grow;
    // A point of the cross-section around the ring's centre, turned by the bank.
    const float c = cosf(aim.bank);
    const float s = sinf(aim.bank);
    auto at = [&](float lx, float ly) {
        return Vector3{aim.world.x + lx * c - ly * s, aim.world.y + lx * s + ly * c, z};
    };
    rlBegin(RL_TRIANGLES);
    rlColor4ub(colour.r, colour.g, colour.b, colour.a);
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
        float from = outer - grow;
        float to = outer + tickLength;
        Quad(at(ux * from - uy * tickHalf, uy * from + ux * tickHalf),
             at(ux * to - uy * tickHalf, uy * to + ux * tickHalf), at(ux * to + uy * tickHalf, uy * to - ux * tickHalf),
             at(ux * from + uy * tickHalf, uy * from - ux * tickHalf));
    }
    rlEnd();
}

}  // namespace

void DrawAimRing(const AimPoint& aim)
{
    if (aim.gate == nullptr) return;
    // Over the gate it marks whatever the depth buffer's precision: the plate's layers
    // and the shutter's faces lie within a few tenths of its plane, closer than a
    // 16-bit depth tells apart at that distance. Drawn before the ghost and the ship,
    // which still go over it.
    rlDrawRenderBatchActive();
    rlDisableBackfaceCulling();
    rlDisableDepthTest();
    // A dark edge first, as the HUD's text has its dark band, so that the ring reads
    // on the pale faces of a plate or a shutter too.
    RingShape(aim, ringEdge, aimRingEdgeColour);
    RingShape(aim, 0.0f, aimRingColour);
    rlDrawRenderBatchActive();
    rlEnableDepthTest();
    rlEnableBackfaceCulling();
}
