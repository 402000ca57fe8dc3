#pragma once
// The gates that stand across the tunnel, and the GateManager that spawns, judges
// and removes them. Their drawing is render/gate_renderer.h.

#include "raylib.h"
#include "sim/seed.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class GateType : int32_t {
    STANDARD = 0,
    CIRCLE_HOLE = 1,
    DUAL_HOLE = 2,
    SWEEPER = 3,
    CROSS = 4,
    SHUTTER = 5,
};

// Gate positions live in the tunnel's rolled cross-section at the gate's z; the spin
// angle turns the gate about its centre, +x towards +y.
class Gate {
public:
    Gate(float x, float y, float z, float rotationSpeed, GateType type);
    virtual ~Gate() = default;

    // True when any of the ship's five sample points lies in a solid part at this time.
    virtual bool CheckCollision(float px, float py, float radius, float time) const = 0;

    // Cyan or green, alternating in bands along z.
    static float GetHue(float z);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rotationSpeed = 0.0f;  // radians per second
    bool passed = false;
    GateType type = GateType::STANDARD;
};

class StandardGate : public Gate {
public:
    StandardGate(float x, float y, float z, float rotationSpeed,
                 float holeX, float holeY, float holeWidth, float holeHeight);
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float holeX = 0.0f;
    float holeY = 0.0f;
    float holeWidth = 0.0f;   // full size along the plate's x
    float holeHeight = 0.0f;  // full size along the plate's y
};

class CircleHoleGate : public Gate {
public:
    CircleHoleGate(float x, float y, float z, float rotationSpeed,
                   float holeX, float holeY, float holeDiameter);
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float holeX = 0.0f;
    float holeY = 0.0f;
    float holeDiameter = 0.0f;
};

class DualHoleGate : public Gate {
public:
    DualHoleGate(float x, float y, float z, float rotationSpeed,
                 float hole1X, float hole1Y, float hole2X, float hole2Y,
                 float holeWidth, float holeHeight);
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float hole1X = 0.0f;
    float hole1Y = 0.0f;
    float hole2X = 0.0f;
    float hole2Y = 0.0f;
    float holeWidth = 0.0f;   // shared by both holes
    float holeHeight = 0.0f;
};

class SweeperGate : public Gate {
public:
    SweeperGate(float x, float y, float z, float rotationSpeed, float angleOffset, float thickness);
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float angleOffset = 0.0f;  // bar angle at time 0
    float thickness = 0.0f;    // solid half-thickness is 0.25 + 0.3 * thickness
};

class CrossGate : public Gate {
public:
    CrossGate(float x, float y, float z, float rotationSpeed, float angleOffset, float thickness);
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float angleOffset = 0.0f;
    float thickness = 0.0f;
};

class ShutterGate : public Gate {
public:
    ShutterGate(float x, float y, float z, float rotationSpeed, float phase);
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float phase = 0.0f;  // radians of the opening's breathing
};

// The breathing opening of a shutter: 3.0 at its widest, never below 0.5. What its
// collision tests and what its drawing shows.
float ShutterOpeningRadius(float time, float phase);

// What one passage check found: the gates cleared, and whether one caught the ship.
struct GatePassage {
    int passed = 0;
    bool detected = false;
};

class GateManager {
public:
    GateManager();
    GateManager(const GateManager&) = delete;
    GateManager& operator=(const GateManager&) = delete;

    // Every gate from here on comes from this seed's sequence; Reset keeps it going.
    void SeedRun(uint32_t seed);
    void SetSpawnDensity(float density);
    void SpawnGates(float cameraZ, int sectors);
    void RemoveOldGates(float cameraZ);
    void Reset();
    // Judges, once each, the gates the ship's plane has reached, at the run's clock
    // `time` (the clock the gates are drawn with, so a spinning gate is judged as shown).
    GatePassage CheckCollisions(float planeZ, float shipX, float shipY, float radius, float time);
    void GetBracketingHues(float cameraZ, float& behindHue, float& aheadHue,
                           float& behindZ, float& aheadZ) const;

    std::vector<std::unique_ptr<Gate>> gates;  // nearest (largest z) first
    float nextSpawnZ = -35.0f;
    float baseSpacing = 35.0f;
    float spawnDensity = 1.0f;
    // The run's own generator: kinds, holes, spins and spacing come from it alone.
    RunRandom random;
};
