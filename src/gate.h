#pragma once
// The gates that stand across the tunnel, and the GateManager that spawns, draws,
// judges and removes them.

#include "raylib.h"
#include "seed.h"

#include <cstdint>
#include <vector>

// Defined with the game shell; the passage check only writes GAME_OVER into it.
enum class GameState : int32_t;

enum class GateType : int32_t {
    STANDARD = 0,
    CIRCLE_HOLE = 1,
    DUAL_HOLE = 2,
    SWEEPER = 3,
    CROSS = 4,
    SHUTTER = 5,
};

// Per-gate uniform locations of the gate shader; -1 when a uniform is missing.
struct GateShaderInfo {
    int holeRectLoc = -1;
    int holeRect2Loc = -1;
    int holeShapeLoc = -1;
    int gateHueLoc = -1;
    int passedLoc = -1;
    int matModelLoc = -1;
};

// What a plate gate loads into the gate shader before it draws.
struct PlateUniforms {
    int holeShape = 0;         // 0 one rectangle, 1 one circle, 2 two rectangles
    Vector4 holeRect = {};     // centre x, centre y, half-width, half-height
    Vector4 holeRect2 = {};    // second rectangle, used when holeShape is 2
    float gateHue = 0.0f;      // degrees
    float passed = 0.0f;       // 1 once the ship has reached the gate
};

// Gate positions live in the tunnel's rolled cross-section at the gate's z; the spin
// angle turns the gate about its centre, +x towards +y.
class Gate {
public:
    Gate(float x, float y, float z, float rotationSpeed, GateType type);
    virtual ~Gate() = default;

    virtual void Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const = 0;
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
    void Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const override;
    bool CheckCollision(float px, float py, float radius, float time) const override;
    PlateUniforms GetPlateUniforms() const;

    float holeX = 0.0f;
    float holeY = 0.0f;
    float holeWidth = 0.0f;   // full size along the plate's x
    float holeHeight = 0.0f;  // full size along the plate's y
};

class CircleHoleGate : public Gate {
public:
    CircleHoleGate(float x, float y, float z, float rotationSpeed,
                   float holeX, float holeY, float holeDiameter);
    void Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const override;
    bool CheckCollision(float px, float py, float radius, float time) const override;
    PlateUniforms GetPlateUniforms() const;

    float holeX = 0.0f;
    float holeY = 0.0f;
    float holeDiameter = 0.0f;
};

class DualHoleGate : public Gate {
public:
    DualHoleGate(float x, float y, float z, float rotationSpeed,
                 float hole1X, float hole1Y, float hole2X, float hole2Y,
                 float holeWidth, float holeHeight);
    void Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const override;
    bool CheckCollision(float px, float py, float radius, float time) const override;
    PlateUniforms GetPlateUniforms() const;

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
    void Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const override;
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float angleOffset = 0.0f;  // bar angle at time 0
    float thickness = 0.0f;    // solid half-thickness is 0.25 + 0.3 * thickness
};

class CrossGate : public Gate {
public:
    CrossGate(float x, float y, float z, float rotationSpeed, float angleOffset, float thickness);
    void Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const override;
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float angleOffset = 0.0f;
    float thickness = 0.0f;
};

class ShutterGate : public Gate {
public:
    ShutterGate(float x, float y, float z, float rotationSpeed, float phase);
    void Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const override;
    bool CheckCollision(float px, float py, float radius, float time) const override;

    float phase = 0.0f;  // radians of the opening's breathing
};

// Helpers of the gate module, declared here so the tests can reach them.

// Fully saturated neon at 90 % value, as bytes.
void GetNeonRGB(float hue, unsigned char& r, unsigned char& g, unsigned char& b);
// The breathing opening of a shutter: 3.0 at its widest, never below 0.5.
float ShutterOpeningRadius(float time, float phase);
// The shutter faces' alpha, pulsing between 140 and 220.
unsigned char ShutterFaceAlpha(float time);
// The shutter's inner and outer walls are a little fainter than its faces.
unsigned char ShutterWallAlpha(unsigned char faceAlpha);

// One glyph cell of the plate as the plate's hash picks it.
struct GlyphCell {
    float glyph = 0.0f;     // glyph number, 0 to 63
    float cellSeed = 0.0f;  // 0 to 1; from 0.92 up the cell is an alert cell
};
// Cells -1 to 12 on each axis cover the plate's 13 x 13 square.
constexpr int glyphCellSpan = 14;
constexpr int glyphCellCount = glyphCellSpan * glyphCellSpan;
// The plate hash of cell (cx, cy) worked out with this CPU's sine. The hash magnifies
// the sine's last bits, so the GPU's may pick another glyph in a cell or two.
GlyphCell HashGlyphCellOnCpu(int cx, int cy);
// Every cell's hash as the GPU's own sine gives it, cells -1 to 12 row by row, so the
// plate shows the glyphs its hash picks; false (cells untouched) when the GPU cannot
// render the float table or read it back (OpenGL ES). Needs the window.
bool HashGlyphCellsOnGpu(GlyphCell* cells);
// The plate shader's glyphCells table at clock `time`, four floats a cell: glyph
// column and row in the atlas, and the glyph brightness before the sweep beam's boost,
// pulsing in the alert cells.
void FillGlyphCellTable(const GlyphCell* cells, float time, float* table);

// 13 x 13 square of 4 x 4 cells facing +z; the shader cuts the disc and holes out of it.
Mesh BuildGatePlaneMesh();
// The plate twice, 0.4 apart, turned about z by angle + roll, far layer first.
void DrawGatePlateLayered(Mesh mesh, Material material, int matModelLoc,
                          float x, float y, float z, float angle, float roll);
// One glowing bar of the bar kinds: an opaque core inside two translucent glow boxes.
void DrawNeonBar(float x, float y, float z, float angle, float roll,
                 unsigned char r, unsigned char g, unsigned char b);

class GateManager {
public:
    GateManager();
    ~GateManager();
    GateManager(const GateManager&) = delete;
    GateManager& operator=(const GateManager&) = delete;

    void Init();
    // Every gate from here on comes from this seed's sequence; Reset keeps it going.
    void SeedRun(uint32_t seed);
    void SetSpawnDensity(float density);
    void SpawnGates(float cameraZ, int sectors);
    void RemoveOldGates(float cameraZ);
    void Reset();
    void Draw(Camera3D camera);
    void CheckCollisions(float planeZ, float shipX, float shipY, float radius,
                         GameState& state, int& sectors);
    // Draw and CheckCollisions read the program clock; these take it as given, so the
    // tests can pose spinning gates at a chosen moment.
    void DrawAt(Camera3D camera, float time);
    void CheckCollisionsAt(float planeZ, float shipX, float shipY, float radius,
                           GameState& state, int& sectors, float time);
    void GetBracketingHues(float cameraZ, float& behindHue, float& aheadHue,
                           float& behindZ, float& aheadZ) const;
    // Reduced flashing: passed gates keep their colour and near plates dim.
    void SetSoftGlow(bool on) { softGlow = on ? 1.0f : 0.0f; }

    std::vector<Gate*> gates;  // owned; nearest (largest z) first
    float nextSpawnZ = -35.0f;
    float baseSpacing = 35.0f;
    float spawnDensity = 1.0f;
    Shader shader = {};
    Material material = {};  // its shader is `shader`, which the material does not own
    Mesh planeMesh = {};
    int holeRectLoc = -1;
    int holeRect2Loc = -1;
    int holeShapeLoc = -1;
    int gateHueLoc = -1;
    int passedLoc = -1;
    int timeLoc = -1;
    int cameraZLoc = -1;
    int cameraPosLoc = -1;
    int fogEnabledLoc = -1;
    int softGlowLoc = -1;
    float softGlow = 0.0f;
    int matModelLoc = -1;
    int asciiAtlasLoc = -1;
    // The tunnel's glyph atlas, handed over by the game after Init. Not owned:
    // the tunnel unloads it.
    Texture2D atlasTexture = {};
    // Each glyph cell's hash, worked out once by Init; the shader gets them with the
    // clock's pulse each frame through glyphCells.
    GlyphCell glyphCells[glyphCellCount] = {};
    int glyphCellsLoc = -1;
    // The run's own generator: kinds, holes, spins and spacing come from it alone.
    RunRandom random;
};
