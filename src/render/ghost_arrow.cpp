#include "render/ghost_arrow.h"

#include "render/ship.h"

#include "raymath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float edgeMargin = 14.0f;   // pixels at scale 1 from the window's edge to the tip
constexpr float arrowLength = 20.0f;  // pixels at scale 1, tip to base
constexpr float arrowHalfWidth = 11.0f;
constexpr float labelGap = 6.0f;  // pixels at scale 1 between the arrow's base and its label
constexpr int labelSize = 12;     // the ghost label's size in the HUD
}  // namespace

EdgeArrow PlaceEdgeArrow(Vector2 projected, bool inFront, int w, int h, float margin)
{
    EdgeArrow arrow;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    if (inFront && projected.x >= 0.0f && projected.x <= fw && projected.y >= 0.0f && projected.y <= fh) return arrow;
    const Vector2 centre = {fw * 0.5f, fh * 0.5f};
    float dx = projected.x - centre.x;
    float dy = projected.y - centre.y;
    if (!inFront) {
        dx = -dx;
        dy = -dy;
    }
    // Straight behind: below the ship is as good a way as any.
    if (std::fabs(dx) < 1e-3f && std::fabs(dy) < 1e-3f) dy = 1.0f;
    const float halfW = std::fmax(centre.x - margin, 0.0f);
    const float halfH = std::fmax(centre.y - margin, 0.0f);
    float reach = 1e30f;
    if (std::fabs(dx) > 0.0f) reach = std::fmin(reach, halfW / std::fabs(dx));
    if (std::fabs(dy) > 0.0f) reach = std::fmin(reach, halfH / std::fabs(dy));
    arrow.shown = true;
    arrow.tip = Vector2{centre.x + dx * reach, centre.y + dy * reach};
    arrow.angle = std::atan2(dy, dx);
    return arrow;
}

void DrawGhostArrow(Camera3D camera, const RunSimulation* ghost, const char* label, float scale, int w, int h)
{
    if (ghost == nullptr || ghost->Detected()) return;
    const Vector3 at = ShipWorldPosition(ghost->Camera());
    const Vector3 forward = Vector3Normalize(Vector3Subtract(camera.target, camera.position));
    const bool inFront = Vector3DotProduct(forward, Vector3Subtract(at, camera.position)) > 0.0f;
    const Vector2 projected = GetWorldToScreenEx(at, camera, w, h);
    const EdgeArrow arrow = PlaceEdgeArrow(projected, inFront, w, h, edgeMargin * scale);
    if (!arrow.shown) return;

    const Color colour = GhostColour();
    const Vector2 along = {std::cos(arrow.angle), std::sin(arrow.angle)};
    const Vector2 across = {-along.y, along.x};
    const float length = arrowLength * scale;
    const float half = arrowHalfWidth * scale;
    const Vector2 base = Vector2Subtract(arrow.tip, Vector2Scale(along, length));
    const Vector2 left = Vector2Add(base, Vector2Scale(across, half));
    const Vector2 right = Vector2Subtract(base, Vector2Scale(across, half));
    // raylib fills a triangle given counter-clockwise on screen; either order is drawn.
    DrawTriangle(arrow.tip, right, left, colour);
    DrawTriangle(arrow.tip, left, right, colour);
    if (label == nullptr || label[0] == '\0') return;

    // The label sits behind the arrow's base, inside the window.
    const int size = static_cast<int>(labelSize * scale);
    const int textWidth = MeasureText(label, size);
    const float gap = labelGap * scale;
    const Vector2 centre =
        Vector2Subtract(base, Vector2Scale(along, gap + 0.5f * static_cast<float>(textWidth) * std::fabs(along.x) +
                                                      0.5f * size * std::fabs(along.y)));
    int x = static_cast<int>(centre.x) - textWidth / 2;
    int y = static_cast<int>(centre.y) - size / 2;
    const int inset = static_cast<int>(4.0f * scale);
    x = std::max(inset, std::min(x, w - textWidth - inset));
    y = std::max(inset, std::min(y, h - size - inset));
    DrawText(label, x, y, size, colour);
}
