#pragma once
// The gates as drawn: each kind's drawing, the plate mesh and its glyph cells, and
// the GateRenderer that draws a whole field (sim/gate.h) with the gate shader.

#include "raylib.h"
#include "sim/gate.h"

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
// The plate kinds (standard, circle hole, dual hole) are drawn from their plate's
// data alone, with the gate shader; the bars and the shutter with raylib's shapes.
bool IsPlateKind(GateType type);
// A plate kind's uniforms: its hole(s) at half size, its hue and whether it is passed.
PlateUniforms PlateUniformsOf(const Gate& gate);

// Fully saturated neon at 90 % value, as bytes.
void GetNeonRGB(float hue, unsigned char& r, unsigned char& g, unsigned char& b);
// The shutter faces' alpha, pulsing between 140 and 220.
unsigned char ShutterFaceAlpha(float time);
// The shutter's inner and outer walls are a little fainter than its faces.
unsigned char ShutterWallAlpha(unsigned char faceAlpha);

// One gate as at the run's clock `time`: a plate kind with the gate shader (info,
// mesh and material), a bar kind or the shutter with raylib's shapes.
void DrawGate(const Gate& gate, float time, const GateShaderInfo& info, Mesh mesh, Material material);
// A gate's plate with the given uniforms (DrawGate gives a plate kind its own).
void DrawPlate(const Gate& gate, const PlateUniforms& plate, float time, const GateShaderInfo& info, Mesh mesh,
               Material material);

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

// Draws a gate field with the gate shader. Owns the shader, its material and the
// plate mesh.
class GateRenderer {
public:
    GateRenderer() = default;
    ~GateRenderer();
    GateRenderer(const GateRenderer&) = delete;
    GateRenderer& operator=(const GateRenderer&) = delete;

    // Builds the plate mesh and the gate shader and hashes the glyph cells. Needs the
    // window and graphics context.
    void Init();
    // The field's gates, far to near, as at the run's clock `time`.
    void Draw(const GateManager& field, Camera3D camera, float time);
    // What Draw sets once a frame (the clock, the camera, the glyph cells, the atlas),
    // and the per-gate locations for DrawGate or DrawPlate after it.
    GateShaderInfo BeginFrame(Camera3D camera, float time);
    // Reduced flashing: passed gates keep their colour and near plates dim.
    void SetSoftGlow(bool on) { softGlow = on ? 1.0f : 0.0f; }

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
};
