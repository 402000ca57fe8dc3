/*
 * Draws tunnel gates: the plate kinds as one shared square mesh whose holes and glyphs the gate
 * shader makes, the bars and the shutter as shapes through raylib's batch. Init must run first;
 * Draw then loads the frame's uniforms with BeginFrame and hands the gates to DrawGate, which
 * picks the path by type. Angles, opening and pulses are worked out from the clock passed in and
 * not stored, so a standing clock gives a standing picture. The glyph hashes are fixed at Init,
 * and a frame adds just their pulse.
 */
#include "render/gate_renderer.h"

#include "render/shader_loader.h"
#include "sim/tunnel_path.h"

#include "raymath.h"
#include "rlgl.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float quarterTurn = 1.5707964f;  // radians; the cross's second bar
// The shutter's fixed outer edge, in world units. The opening moves inside it, so the ring grows
// thinner or thicker from its inner side.
constexpr float shutterOuterRadius = 5.8f;
constexpr float plateLayerGap = 0.4f;       // world units between the two plate layers

// These uniforms stay in the shader until the next plate overwrites them, and DrawMesh draws at
// once, so they must be set before each plate's draw and not gathered for later.
void SetPlateUniforms(const PlateUniforms& plate, const GateShaderInfo& info, Shader shader)
{
    SetShaderValue(shader, info.holeShapeLoc, &plate.holeShape, SHADER_UNIFORM_INT);
    SetShaderValue(shader, info.holeRectLoc, &plate.holeRect, SHADER_UNIFORM_VEC4);
    // For the other shapes holeRect2 keeps whatever an earlier dual gate left there, which does no
    // harm as long as the shader reads it for shape 2 alone.
    if (plate.holeShape == 2) {
        SetShaderValue(shader, info.holeRect2Loc, &plate.holeRect2, SHADER_UNIFORM_VEC4);
    }
    SetShaderValue(shader, info.gateHueLoc, &plate.gateHue, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, info.passedLoc, &plate.passed, SHADER_UNIFORM_FLOAT);
}

// The gate's hue hangs on its z alone, so a gate keeps its colour as it turns. The alpha passes
// through untouched, since GetNeonRGB writes just the three colour channels.
Color NeonOf(float z, unsigned char alpha)
{
    Color c = {0, 0, 0, alpha};
    GetNeonRGB(Gate::GetHue(z), c.r, c.g, c.b);
    return c;
}

void DrawKind(const SweeperGate& gate, float time)
{
    const float x = gate.x, y = gate.y, z = gate.z;
    const float angleOffset = gate.angleOffset, rotationSpeed = gate.rotationSpeed;
    float roll = TunnelPath::GetRoll(z);
    Color c = NeonOf(z, 255);
    // The angle is computed afresh from the clock, not added up frame by frame, so it does not
    // drift with the frame rate. The tunnel's roll is kept apart and added in DrawNeonBar.
    float theta = angleOffset + rotationSpeed * time;
    DrawNeonBar(x, y, z, theta, roll, c.r, c.g, c.b);
}

void DrawKind(const CrossGate& gate, float time)
{
    const float x = gate.x, y = gate.y, z = gate.z;
    const float angleOffset = gate.angleOffset, rotationSpeed = gate.rotationSpeed;
    float roll = TunnelPath::GetRoll(z);
    Color c = NeonOf(z, 255);
    float theta = angleOffset + rotationSpeed * time;
    DrawNeonBar(x, y, z, theta, roll, c.r, c.g, c.b);
    // The second bar has the same centre and roll, so the two stay at right angles at any clock.
    DrawNeonBar(x, y, z, theta + quarterTurn, roll, c.r, c.g, c.b);
}

// Builds a flat ring 0.4 deep out of 32 segments: front and back faces, inner and outer walls,
// then bright rims around the opening. Unlike the bars it is centred on the tunnel's path at z and
// takes no x or y from the gate.
void DrawKind(const ShutterGate& gate, float time)
{
    const float z = gate.z, phase = gate.phase;
    constexpr int segments = 32;
    // The opening's radius comes from the simulation's own function, so the ring drawn here
    // follows the same formula; a second formula here could drift apart from it.
    float inner = ShutterOpeningRadius(time, phase);
    float roll = TunnelPath::GetRoll(z);
    Vector2 centre = TunnelPath::GetCenter(z);
    unsigned char faceAlpha = ShutterFaceAlpha(time);
    Color face = NeonOf(z, faceAlpha);
    Color wall = face;
    wall.a = ShutterWallAlpha(faceAlpha);
    Color rim = face;
    // The rim stays opaque while the faces pulse, so the edge of the opening remains readable at
    // the faintest moment.
    rim.a = 255;

    float cr = cosf(roll);
    float sr = sinf(roll);
    // Turns a point of the ring by the tunnel's roll and then moves it to the tunnel's centre. The
    // order matters: moved first, the ring would swing around the world's origin.
    auto ringPoint = [&](float rho, float phi, float depth) {
        float lx = rho * cosf(phi);
        float ly = rho * sinf(phi);
        return Vector3{centre.x + lx * cr - ly * sr, centre.y + lx * sr + ly * cr, depth};
    };
    float front = z + 0.2f;
    float back = z - 0.2f;
    constexpr float twoPi = 6.28318530718f;

    // A segment spans 11.25 degrees. Counting from 1 to 32 makes the last phi1 a full turn, which
    // closes the ring without a special case.
    for (int i = 1; i <= segments; i++) {
        float phi0 = twoPi * static_cast<float>(i - 1) / segments;
        float phi1 = twoPi * static_cast<float>(i) / segments;
        Vector3 of0 = ringPoint(shutterOuterRadius, phi0, front);
        Vector3 of1 = ringPoint(shutterOuterRadius, phi1, front);
        Vector3 if0 = ringPoint(inner, phi0, front);
        Vector3 if1 = ringPoint(inner, phi1, front);
        Vector3 ob0 = ringPoint(shutterOuterRadius, phi0, back);
        Vector3 ob1 = ringPoint(shutterOuterRadius, phi1, back);
        Vector3 ib0 = ringPoint(inner, phi0, back);
        Vector3 ib1 = ringPoint(inner, phi1, back);

        // Every quad in both windings, so it shows from either side with culling on.
        DrawTriangle3D(of0, if0, of1, face);
        DrawTriangle3D(if0, if1, of1, face);
        DrawTriangle3D(of1, if0, of0, face);
        DrawTriangle3D(of1, if1, if0, face);

        // The back face, built like the front one from the points at z - 0.2.
        DrawTriangle3D(ob0, ib0, ob1, face);
        DrawTriangle3D(ib0, ib1, ob1, face);
        DrawTriangle3D(ob1, ib0, ob0, face);
        DrawTriangle3D(ob1, ib1, ib0, face);

        // The inner wall, joining the front and back edges of the opening.
        DrawTriangle3D(if0, ib0, if1, wall);
        DrawTriangle3D(if1, ib0, ib1, wall);
        DrawTriangle3D(if1, ib0, if0, wall);
        DrawTriangle3D(ib1, ib0, if1, wall);

        // The outer wall, joining the front and back edges at the fixed outer radius.
        DrawTriangle3D(of0, of1, ob0, wall);
        DrawTriangle3D(of1, ob1, ob0, wall);
        DrawTriangle3D(ob0, of1, of0, wall);
        DrawTriangle3D(ob0, ob1, of1, wall);
    }
    // The rims get their own loop, after the faces: the lines are then blended over finished
    // faces, and raylib's batch does not have to switch between triangles and lines at each
    // segment.
    for (int i = 1; i <= segments; i++) {
        float phi0 = twoPi * static_cast<float>(i - 1) / segments;
        float phi1 = twoPi * static_cast<float>(i) / segments;
        DrawLine3D(ringPoint(inner, phi0, front), ringPoint(inner, phi1, front), rim);
        DrawLine3D(ringPoint(inner, phi0, back), ringPoint(inner, phi1, back), rim);
    }
}

}  // namespace

// DrawGate uses this to choose between the shader path and the shapes. A kind named here also
// needs its own case in PlateUniformsOf, or its plate would be drawn with the default, empty hole.
bool IsPlateKind(GateType type)
{
    return type == GateType::STANDARD || type == GateType::CIRCLE_HOLE || type == GateType::DUAL_HOLE;
}

// The casts are unchecked, so gate.type must name the gate's real class. Sizes are halved because
// the shader's data is a centre with half extents: a hole 3 wide and 2 high is stored as 1.5 and
// 1.
PlateUniforms PlateUniformsOf(const Gate& gate)
{
    PlateUniforms u;
    switch (gate.type) {
    case GateType::STANDARD: {
        const auto& g = static_cast<const StandardGate&>(gate);
        u.holeShape = 0;
        u.holeRect = Vector4{g.holeX, g.holeY, g.holeWidth / 2.0f, g.holeHeight / 2.0f};
        break;
    }
    case GateType::CIRCLE_HOLE: {
        const auto& g = static_cast<const CircleHoleGate&>(gate);
        u.holeShape = 1;
        // A circle stores its radius in both half extents.
        u.holeRect = Vector4{g.holeX, g.holeY, g.holeDiameter / 2.0f, g.holeDiameter / 2.0f};
        break;
    }
    case GateType::DUAL_HOLE: {
        const auto& g = static_cast<const DualHoleGate&>(gate);
        u.holeShape = 2;
        // Both holes of a dual gate share one width and height; just their centres differ.
        u.holeRect = Vector4{g.hole1X, g.hole1Y, g.holeWidth / 2.0f, g.holeHeight / 2.0f};
        u.holeRect2 = Vector4{g.hole2X, g.hole2Y, g.holeWidth / 2.0f, g.holeHeight / 2.0f};
        break;
    }
    // These kinds have no plate: the holes keep their defaults, and hue and passed are still
    // filled in below.
    case GateType::SWEEPER:
    case GateType::CROSS:
    case GateType::SHUTTER: break;
    }
    u.gateHue = Gate::GetHue(gate.z);
    u.passed = gate.passed ? 1.0f : 0.0f;
    return u;
}

// Turns a hue in degrees into colour by its sector of 60 degrees: one channel is full, one is zero
// and x ramps between them. Hue 90 gives s6 = 1.5 and x = 114, so the result is 114, 229, 0. Hues
// of 360 and more wrap around; a negative one is not brought into range, because fmodf keeps the
// sign.
void GetNeonRGB(float hue, unsigned char& r, unsigned char& g, unsigned char& b)
{
    float h = fmodf(hue, 360.0f);
    float s6 = h / 60.0f;
    // f runs from 0 to 2 across two sectors, so 1 - |f - 1| climbs in the even sector and falls in
    // the odd one, and the colours meet at the sector borders.
    float f = fmodf(s6, 2.0f);
    auto x = static_cast<unsigned char>(static_cast<int>((1.0f - fabsf(f - 1.0f)) * (0.9f * 255.0f)));
    constexpr unsigned char full = 229;  // the integer part of 0.9 * 255
    switch (static_cast<int>(s6) % 6) {
        case 0: r = full; g = x; b = 0; break;
        case 1: r = x; g = full; b = 0; break;
        case 2: r = 0; g = full; b = x; break;
        case 3: r = 0; g = x; b = full; break;
        case 4: r = x; g = 0; b = full; break;
        default: r = full; g = 0; b = x; break;
    }
}

// Takes no gate phase, so the shutters on screen pulse together, one beat in about 2.1 units of
// the clock. At time 0 the alpha is 180.
unsigned char ShutterFaceAlpha(float time)
{
    return static_cast<unsigned char>(static_cast<int>(40.0f * sinf(3.0f * time) + 180.0f));
}

unsigned char ShutterWallAlpha(unsigned char faceAlpha)
{
    // In single precision, so 220 and 140 give 154 and 98.
    return static_cast<unsigned char>(static_cast<int>(static_cast<float>(faceAlpha) * 0.7f));
}

// The plate's spin is speed times clock, with no starting offset. The uniforms go to
// material.shader, the very shader DrawMesh will use, and serve both layers of the plate.
void DrawPlate(const Gate& gate, const PlateUniforms& plate, float time, const GateShaderInfo& info, Mesh mesh,
               Material material)
{
    float roll = TunnelPath::GetRoll(gate.z);
    SetPlateUniforms(plate, info, material.shader);
    DrawGatePlateLayered(mesh, material, info.matModelLoc, gate.x, gate.y, gate.z, gate.rotationSpeed * time, roll);
}

// The casts rely on gate.type naming the real class. For bars and the shutter info, mesh and
// material go unused.
void DrawGate(const Gate& gate, float time, const GateShaderInfo& info, Mesh mesh, Material material)
{
    if (IsPlateKind(gate.type)) {
        DrawPlate(gate, PlateUniformsOf(gate), time, info, mesh, material);
        return;
    }
    switch (gate.type) {
    // Already handled above; listed so that the switch, which has no default, still names the
    // plate kinds and a compiler can warn about a new one.
    case GateType::STANDARD:
    case GateType::CIRCLE_HOLE:
    case GateType::DUAL_HOLE:
        break;
    case GateType::SWEEPER:
        DrawKind(static_cast<const SweeperGate&>(gate), time);
        break;
    case GateType::CROSS:
        DrawKind(static_cast<const CrossGate&>(gate), time);
        break;
    case GateType::SHUTTER:
        DrawKind(static_cast<const ShutterGate&>(gate), time);
        break;
    }
}

// Makes 25 vertices and 32 triangles, spanning -6.5 to 6.5 on x and y with texture coordinates
// from 0 to 1. UploadMesh needs the graphics context, and the caller must release the result with
// UnloadMesh.
Mesh BuildGatePlaneMesh()
{
    constexpr int side = 5;  // vertices per row
    constexpr int vertexCount = side * side;
    constexpr int triangleCount = (side - 1) * (side - 1) * 2;

    Mesh mesh = {};
    mesh.vertexCount = vertexCount;
    mesh.triangleCount = triangleCount;
    // raylib's UnloadMesh frees these with free().
    mesh.vertices = static_cast<float*>(malloc(vertexCount * 3 * sizeof(float)));
    mesh.texcoords = static_cast<float*>(malloc(vertexCount * 2 * sizeof(float)));
    mesh.normals = static_cast<float*>(malloc(vertexCount * 3 * sizeof(float)));
    mesh.indices = static_cast<unsigned short*>(malloc(triangleCount * 3 * sizeof(unsigned short)));

    for (int j = 0; j < side; j++) {
        for (int i = 0; i < side; i++) {
            int n = side * j + i;
            mesh.vertices[3 * n + 0] = -6.5f + 3.25f * static_cast<float>(i);
            mesh.vertices[3 * n + 1] = -6.5f + 3.25f * static_cast<float>(j);
            mesh.vertices[3 * n + 2] = 0.0f;
            mesh.texcoords[2 * n + 0] = 0.25f * static_cast<float>(i);
            mesh.texcoords[2 * n + 1] = 0.25f * static_cast<float>(j);
            mesh.normals[3 * n + 0] = 0.0f;
            mesh.normals[3 * n + 1] = 0.0f;
            mesh.normals[3 * n + 2] = 1.0f;
        }
    }
    int k = 0;
    for (int j = 0; j < side - 1; j++) {
        for (int i = 0; i < side - 1; i++) {
            // The cell's lower left vertex. For column 1 of row 2 it is 11, and the triangles are
            // 11, 12, 16 and 12, 17, 16.
            auto a = static_cast<unsigned short>(side * j + i);
            // Counter-clockwise seen from +z: the front faces the approaching camera.
            mesh.indices[k++] = a;
            mesh.indices[k++] = static_cast<unsigned short>(a + 1);
            mesh.indices[k++] = static_cast<unsigned short>(a + side);
            mesh.indices[k++] = static_cast<unsigned short>(a + 1);
            mesh.indices[k++] = static_cast<unsigned short>(a + side + 1);
            mesh.indices[k++] = static_cast<unsigned short>(a + side);
        }
    }
    UploadMesh(&mesh, false);
    return mesh;
}

void DrawGatePlateLayered(Mesh mesh, Material material, int matModelLoc,
                          float x, float y, float z, float angle, float roll)
{
    // DrawMesh bypasses raylib's batch: flush the bars and rings drawn so far, so a
    // farther gate really lies under this plate instead of being painted over it.
    rlDrawRenderBatchActive();
    // The turn comes first and the move second, so the plate spins about its own centre.
    Matrix turn = MatrixRotateZ(angle + roll);
    for (int k = 0; k < 2; k++) {
        // Gives z - 0.2 and then z + 0.2. The camera is on the +z side, so the nearer layer is
        // blended over the farther one.
        float layerZ = z + (static_cast<float>(k) - 0.5f) * plateLayerGap;
        Matrix model = MatrixMultiply(turn, MatrixTranslate(x, y, layerZ));
        SetShaderValueMatrix(material.shader, matModelLoc, model);
        DrawMesh(mesh, material, model);
    }
}

// The box depths shrink as the heights grow, which puts the front faces at 0.2, 0.17 and 0.12: no
// two of them share a plane, and the opaque core lies in front of its glow.
void DrawNeonBar(float x, float y, float z, float angle, float roll,
                 unsigned char r, unsigned char g, unsigned char b)
{
    constexpr float barLength = 11.6f;
    rlPushMatrix();
    rlTranslatef(x, y, z);
    // rlRotatef takes degrees, so the sum of the two radian angles is converted here.
    rlRotatef((angle + roll) * 57.295776f, 0.0f, 0.0f, 1.0f);
    Vector3 origin = {0.0f, 0.0f, 0.0f};
    DrawCube(origin, barLength, 0.18f, 0.4f, Color{r, g, b, 255});
    DrawCube(origin, barLength, 0.45f, 0.34f, Color{r, g, b, 80});
    DrawCube(origin, barLength, 0.85f, 0.24f, Color{r, g, b, 30});
    rlPopMatrix();
}

// ---------------------------------------------------------------------------
// Glyph cells of the plate. The glyph and the alert state of a cell hang on nothing
// but the cell, so they are hashed once at start-up instead of in every fragment, and
// the alert pulse once per frame.

namespace {

// Rounds down and not towards zero, as GLSL's fract does: -0.25 gives 0.75. Half of the sine's
// values are negative, and cutting them off at zero would give negative glyph numbers.
float Fract(float t)
{
    return t - floorf(t);
}

// The plate's cell hashes, one texel a cell, written with the GPU's own sine: the
// design's per-fragment hash, character for character, so the table holds exactly what
// the fragments would have worked out (the read-back test against the reference
// shader holds it to that).
constexpr const char* glyphHashShader = R"(#version 330
out vec4 finalColor;
void main()
{
    vec2 cell = floor(gl_FragCoord.xy) - 1.0;
    float gi = floor(fract(sin(cell.x * 12.9898 + cell.y * 78.233) * 43758.5453) * 64.0);
    float cellSeed = fract(sin(cell.x * 5.31 + cell.y * 11.71) * 17371.5453);
    finalColor = vec4(gi, cellSeed, cell);
}
)";

}  // namespace

// Repeats the formulas of glyphHashShader, so a constant changed in one must be changed in the
// other. Cell (0, 0) gives glyph 0 and seed 0.
GlyphCell HashGlyphCellOnCpu(int cx, int cy)
{
    float x = static_cast<float>(cx);
    float y = static_cast<float>(cy);
    GlyphCell cell;
    cell.glyph = floorf(Fract(sinf(x * 12.9898f + y * 78.233f) * 43758.5453f) * 64.0f);
    cell.cellSeed = Fract(sinf(x * 5.31f + y * 11.71f) * 17371.5453f);
    return cell;
}

// Draws one rectangle over a float texture, a pixel for each cell, and reads the texture back.
// True means that the number of texels placed equals the number of cells.
bool HashGlyphCellsOnGpu(GlyphCell* cells)
{
    // OpenGL ES (WebGL 2 in the browser) reads a target back as 8-bit RGBA only, so
    // the float table would not come back whole: the CPU's hash stands.
    int glVersion = rlGetVersion();
    if (glVersion == RL_OPENGL_ES_20 || glVersion == RL_OPENGL_ES_30) return false;
    Shader hash = LoadShaderFromMemory(nullptr, glyphHashShader);
    // When compiling fails raylib may hand back its default shader, which must be neither used
    // here nor unloaded.
    if (hash.id == 0 || hash.id == rlGetShaderIdDefault()) return false;
    RenderTexture2D table = {};
    table.id = rlLoadFramebuffer();
    table.texture.id = rlLoadTexture(nullptr, glyphCellSpan, glyphCellSpan, PIXELFORMAT_UNCOMPRESSED_R32G32B32A32, 1);
    // The texture was made through rlgl, so its description is filled in by hand; BeginTextureMode
    // takes the viewport and projection from this width and height.
    table.texture.width = glyphCellSpan;
    table.texture.height = glyphCellSpan;
    table.texture.mipmaps = 1;
    table.texture.format = PIXELFORMAT_UNCOMPRESSED_R32G32B32A32;
    bool ready = table.id != 0 && table.texture.id != 0;
    if (ready) {
        rlFramebufferAttach(table.id, table.texture.id, RL_ATTACHMENT_COLOR_CHANNEL0, RL_ATTACHMENT_TEXTURE2D, 0);
        ready = rlFramebufferComplete(table.id);
    }
    bool filled = false;
    if (ready) {
        BeginTextureMode(table);
        // The texels are numbers, not colours: no blending into them.
        rlDisableColorBlend();
        BeginShaderMode(hash);
        DrawRectangle(0, 0, glyphCellSpan, glyphCellSpan, WHITE);
        EndShaderMode();
        // The rectangle has to leave the batch while blending is still off. The fourth channel
        // holds the cell's row, and blending would take it for an alpha.
        rlDrawRenderBatchActive();
        rlEnableColorBlend();
        EndTextureMode();
        auto* texels = static_cast<float*>(rlReadTexturePixels(table.texture.id, glyphCellSpan, glyphCellSpan,
                                                                PIXELFORMAT_UNCOMPRESSED_R32G32B32A32));
        if (texels != nullptr) {
            // Each texel names its own cell, so the table's orientation does not matter.
            int placed = 0;
            for (int n = 0; n < glyphCellCount; n++) {
                const float* t = texels + 4 * n;
                // Cells start at -1 and array indices at 0. Cell (-1, 12) becomes i = 0, j = 13
                // and lands at 14 * 13 + 0 = 182.
                int i = static_cast<int>(t[2]) + 1;
                int j = static_cast<int>(t[3]) + 1;
                if (i < 0 || j < 0 || i >= glyphCellSpan || j >= glyphCellSpan) continue;
                cells[glyphCellSpan * j + i] = GlyphCell{t[0], t[1]};
                placed++;
            }
            // A single skipped texel leaves the count below 196 and makes the result false.
            filled = placed == glyphCellCount;
            MemFree(texels);
        }
    }
    // Reached on success and failure alike once the shader is loaded. Unloading the framebuffer
    // does not release its colour texture, so that goes separately.
    if (table.id != 0) rlUnloadFramebuffer(table.id);
    if (table.texture.id != 0) rlUnloadTexture(table.texture.id);
    UnloadShader(hash);
    return filled;
}

// The table must have room for 784 floats, four for each of the 196 cells. The atlas is taken as
// eight glyphs to a row, so glyph 19 is column 3, row 2.
void FillGlyphCellTable(const GlyphCell* cells, float time, float* table)
{
    for (int n = 0; n < glyphCellCount; n++) {
        float glyph = cells[n].glyph;
        float cellSeed = cells[n].cellSeed;
        float alert = cellSeed >= 0.92f ? 1.0f : 0.0f;
        // A calm cell stays at 0.10. An alert cell starts at 0.55 and the pulse adds up to 0.35,
        // so it swings between 0.55 and 0.90.
        float cellBase = 0.10f + 0.45f * alert;
        // The seed shifts the beat a little. Alert seeds lie between 0.92 and 1, so their phases
        // differ by less than one radian and the cells pulse nearly in step.
        float alertPulse = alert > 0.0f ? 0.5f + 0.5f * sinf(time * 6.0f + cellSeed * 12.0f) : 0.0f;
        float* entry = table + 4 * n;
        entry[0] = glyph - 8.0f * floorf(glyph / 8.0f);  // atlas column
        entry[1] = floorf(glyph / 8.0f);                 // atlas row
        entry[2] = cellBase + 0.35f * alertPulse;
        entry[3] = 0.0f;
    }
}
// ---------------------------------------------------------------------------
// The field's drawing

GateRenderer::~GateRenderer()
{
    // The checks let a renderer that was never initialised be destroyed. After Init the graphics
    // context must still exist here, because these unloads call into it.
    if (shader.id != 0) UnloadShader(shader);
    if (material.maps != nullptr) {
        // UnloadMaterial would release the map textures; the atlas belongs to the tunnel.
        material.maps[MATERIAL_MAP_DIFFUSE].texture = Texture2D{};
        // The material holds a copy of the shader just unloaded, with the same locations array;
        // clearing it keeps UnloadMaterial from freeing both a second time.
        material.shader = Shader{};
        UnloadMaterial(material);
    }
    if (planeMesh.vertices != nullptr) UnloadMesh(planeMesh);
}

void GateRenderer::Init()
{
    planeMesh = BuildGatePlaneMesh();
    shader = LoadShaderFiles("shaders/gate.vs", "shaders/gate.fs");
    // A uniform the shader lacks gets location -1, and setting a value there does nothing, so a
    // missing one needs no check at the places that set it.
    holeRectLoc = GetShaderLocation(shader, "holeRect");
    holeRect2Loc = GetShaderLocation(shader, "holeRect2");
    holeShapeLoc = GetShaderLocation(shader, "holeShape");
    gateHueLoc = GetShaderLocation(shader, "gateHue");
    passedLoc = GetShaderLocation(shader, "passed");
    timeLoc = GetShaderLocation(shader, "time");
    cameraZLoc = GetShaderLocation(shader, "cameraZ");
    cameraPosLoc = GetShaderLocation(shader, "cameraPos");
    fogEnabledLoc = GetShaderLocation(shader, "fogEnabled");
    softGlowLoc = GetShaderLocation(shader, "softGlow");
    matModelLoc = GetShaderLocation(shader, "matModel");
    asciiAtlasLoc = GetShaderLocation(shader, "asciiAtlas");
    // DrawMesh binds the material's diffuse map itself; pointing that map's sampler at
    // asciiAtlas is what gets the atlas bound for the plate draws.
    if (asciiAtlasLoc >= 0) shader.locs[SHADER_LOC_MAP_DIFFUSE] = asciiAtlasLoc;
    material = LoadMaterialDefault();
    material.shader = shader;
    material.maps[MATERIAL_MAP_DIFFUSE].texture = Texture2D{};

    glyphCellsLoc = GetShaderLocation(shader, "glyphCells");
    // The CPU fills the whole table first, with index 0 standing for cell -1, so there are glyphs
    // to show even where the GPU cannot supply them.
    for (int j = 0; j < glyphCellSpan; j++) {
        for (int i = 0; i < glyphCellSpan; i++) glyphCells[glyphCellSpan * j + i] = HashGlyphCellOnCpu(i - 1, j - 1);
    }
    if (!HashGlyphCellsOnGpu(glyphCells)) {
        TraceLog(LOG_WARNING, "GATES: glyph cells hashed on the CPU; a few plate glyphs may differ");
    }
}

// Nothing is sorted here: walking the list backwards gives far to near because the field keeps its
// gates nearest first.
void GateRenderer::Draw(const GateManager& field, Camera3D camera, float t)
{
    GateShaderInfo info = BeginFrame(camera, t);
    // Far to near, so the translucent near gates blend over the far ones.
    for (auto it = field.gates.rbegin(); it != field.gates.rend(); ++it) {
        DrawGate(**it, t, info, planeMesh, material);
    }
}

// Must run before the frame's plates are drawn. The values set here stay in the shader for the
// frame's plates, and just the per-gate ones change between them.
GateShaderInfo GateRenderer::BeginFrame(Camera3D camera, float t)
{
    float fogOn = 1.0f;
    SetShaderValue(shader, timeLoc, &t, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, cameraZLoc, &camera.position.z, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, cameraPosLoc, &camera.position, SHADER_UNIFORM_VEC3);
    SetShaderValue(shader, fogEnabledLoc, &fogOn, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, softGlowLoc, &softGlow, SHADER_UNIFORM_FLOAT);
    // The glyph cells, with this frame's alert pulse.
    float cellTable[4 * glyphCellCount];
    // The hashes stay as Init left them; the clock changes the brightness of the alert cells. The
    // table can live on the stack because SetShaderValueV passes it on before returning.
    FillGlyphCellTable(glyphCells, t, cellTable);
    SetShaderValueV(shader, glyphCellsLoc, cellTable, SHADER_UNIFORM_VEC4, glyphCellCount);

    // The atlas rides in the material's diffuse map, which DrawMesh binds for every
    // plate draw (a sampler set through raylib's batch would be bound too late).
    bool bindAtlas = asciiAtlasLoc >= 0 && atlasTexture.id != 0;
    if (material.maps != nullptr) {
        // Set anew each frame, so an atlas handed over after Init is picked up at the next draw.
        // Without one the map gets an empty texture, which DrawMesh does not bind.
        material.maps[MATERIAL_MAP_DIFFUSE].texture = bindAtlas ? atlasTexture : Texture2D{};
    }

    GateShaderInfo info;
    info.holeRectLoc = holeRectLoc;
    info.holeRect2Loc = holeRect2Loc;
    info.holeShapeLoc = holeShapeLoc;
    info.gateHueLoc = gateHueLoc;
    info.passedLoc = passedLoc;
    info.matModelLoc = matModelLoc;
    return info;
}
