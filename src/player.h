#pragma once
// The player's ship: flight inside the tunnel's cross-section, its dart mesh and
// shader, and its drawing with exhaust cubes and wingtip trails.

#include "raylib.h"

#include <vector>

// One exhaust cube, left behind in world space.
struct ExhaustParticle {
    Vector3 position;
    Vector3 velocity;  // units per second
    float life;        // remaining, seconds
    float maxLife;     // life at birth, seconds
    float size;        // base edge length
};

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

// The steering keys as raylib holds them this frame.
FlightKeys ReadFlightKeys();

// How one exhaust cube looks at its age.
struct ExhaustLook {
    float edge;  // cube edge length
    Color color;
};

// One of the six segments of a wingtip ribbon, in the ship's own frame.
struct TrailSegment {
    Vector3 a, b, c, d;  // upper and lower corners at the near end, then at the far end
    Color color;
};

// Wingtips of the hull, where the ribbons start.
constexpr Vector3 leftWingtip = {-0.55f, -0.04f, -0.15f};
constexpr Vector3 rightWingtip = {0.55f, -0.04f, -0.15f};
constexpr int trailSegmentCount = 6;

// Builds the dart hull on the CPU side only (42 vertices, 14 flat triangles).
// Freed with UnloadMesh once uploaded, or with free on each array if not.
Mesh BuildShipMesh();
// The hull, uploaded as static geometry. The caller owns it.
Mesh GenShipMesh();

// Intensity of the wingtip ribbons for the current lean, 0 … 1.
float TrailIntensity(float bankTilt, float pitchTilt);
// Segment i (0 … 5) of the ribbon from tip on side -1 (left) or +1 (right).
TrailSegment WingTrailSegment(Vector3 tip, float side, float intensity, int i);
// Size and colour of an exhaust cube from its remaining life.
ExhaustLook ExhaustParticleLook(const ExhaustParticle& particle);
// Where the ship sits for a camera: 3 ahead along the view, 0.5 down in world y.
Vector3 ShipWorldPosition(Camera3D camera);
// The ship's model transform: roll, pitch tilt, bank tilt, then the view's
// pitch and yaw, then the move to the ship's place.
Matrix ShipTransform(Vector3 forward, Vector3 shipPosition, float rollAngle, float pitchTilt,
                     float bankTilt);

class Player {
public:
    Player() = default;
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Init();
    void ResetPosition();
    void Update(bool invertY, float sensitivity);
    // The same with the frame time given, for a game that holds its clock fixed.
    void Update(bool invertY, float sensitivity, float frameTime);
    // The flight step with its inputs given: what Update does once it has read raylib.
    void Fly(float frameTime, FlightKeys keys, Vector2 mouseDelta, bool invertY, float sensitivity);
    void TriggerBarrelRoll();
    void UpdateParticles(float dt);
    void Draw(Camera3D camera);
    // Draws as at `time`; a frozen run leaves out the exhaust it would emit.
    void DrawAt(Camera3D camera, float time, bool emitExhaust);
    void SpawnExhaustParticles(Vector3 origin, Vector3 direction);
    // Another ship's pose (a ghost's flight, seen from its own camera) drawn with this
    // ship's mesh, faint and in the ghost's hue: no exhaust, no ribbons, no depth write.
    void DrawGhostAt(Camera3D ghostCamera, const Player& ghost, float time);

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
    std::vector<ExhaustParticle> exhaust;
    Shader shipShader = {};
    Material shipMaterial = {};
    Mesh shipMesh = {};
    int timeLoc = -1;
    int viewDirLoc = -1;
    int shipHueLoc = -1;
};
