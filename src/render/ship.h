#pragma once
// The ship as drawn: its dart mesh and shader, its wingtip ribbons, and the faint
// ghost of an earlier attempt, for a Player (sim/player.h) handed over read-only.
// Its exhaust is render/exhaust_trail.h's.

#include "raylib.h"
#include "sim/player.h"

// One of the six segments of a wingtip ribbon, in the ship's own frame.
struct TrailSegment {
    Vector3 a, b, c, d;  // upper and lower corners at the near end, then at the far end
    Color color;
};

// Wingtips of the hull, where the ribbons start.
constexpr Vector3 leftWingtip = {-0.55f, -0.04f, -0.15f};
constexpr Vector3 rightWingtip = {0.55f, -0.04f, -0.15f};
constexpr int trailSegmentCount = 6;

// The ghost ship's hue, degrees: a pale cyan, apart from the gold and the gates. What
// points to it off screen takes its colour from the same hue.
constexpr float ghostHue = 190.0f;
// The ghost's hue as the HUD draws it (fully saturated, as the gates' neon).
Color GhostColour();

// Builds the dart hull on the CPU side only (42 vertices, 14 flat triangles).
// Freed with UnloadMesh once uploaded, or with free on each array if not.
Mesh BuildShipMesh();
// The hull, uploaded as static geometry. The caller owns it.
Mesh GenShipMesh();

// Intensity of the wingtip ribbons for the current lean, 0 … 1.
float TrailIntensity(float bankTilt, float pitchTilt);
// Segment i (0 … 5) of the ribbon from tip on side -1 (left) or +1 (right).
TrailSegment WingTrailSegment(Vector3 tip, float side, float intensity, int i);
// The ship's model transform: roll, pitch tilt, bank tilt, then the view's
// pitch and yaw, then the move to the ship's place.
Matrix ShipTransform(Vector3 forward, Vector3 shipPosition, float rollAngle, float pitchTilt,
                     float bankTilt);


// Draws ships with the ship shader. Owns the shader, its material and the hull.
class ShipRenderer {
public:
    ShipRenderer() = default;
    ~ShipRenderer();
    ShipRenderer(const ShipRenderer&) = delete;
    ShipRenderer& operator=(const ShipRenderer&) = delete;

    // Builds the hull and the ship shader. Needs the window and graphics context.
    void Init();
    // The ship with its ribbons as at `time`, for this camera.
    void Draw(const Player& ship, Camera3D camera, float time);
    // Another ship's pose (a ghost's flight, seen from its own camera) drawn with this
    // hull, faint and in the ghost's hue: no exhaust, no ribbons, no depth write.
    void DrawGhost(Camera3D ghostCamera, const Player& ghost, float time);

    Shader shipShader = {};
    Material shipMaterial = {};
    Mesh shipMesh = {};
    int timeLoc = -1;
    int viewDirLoc = -1;
    int shipHueLoc = -1;
};
