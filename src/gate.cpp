/*
 * Spawns the gates of a run down the tunnel towards negative z, judges the ship against them and
 * draws them. GateManager owns the gates in a list kept nearest first: spawning appends, removal
 * trims the front, and drawing walks it backwards. Each gate works out its pose from the time it
 * is handed, so collision and drawing agree only when both get the same clock. Plates with holes
 * go through a shader that receives the hole as uniforms, while bars and shutters use raylib's
 * batched shapes. Init needs an open window and has to run before anything is drawn.
 */
#include "gate.h"

#include "game.h"
#include "score_math.h"
#include "shader_loader.h"
#include "tunnel.h"

#include "raymath.h"
#include "rlgl.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float quarterTurn = 1.5707964f;  // radians; the cross's second bar
constexpr float barHalfLength = 5.8f;       // collision bar; the drawn bar is 11.6 long
constexpr float shutterOuterRadius = 5.8f;
constexpr float plateLayerGap = 0.4f;       // world units between the two plate layers
constexpr float spawnAheadDistance = 70.0f;
constexpr float removeBehindDistance = 10.0f;

// The five points that stand for the ship: centre, both wing tips, below and above.
template <typename HitTest>
bool AnySampleHits(float px, float py, float radius, HitTest hitsAt)
{
    // The vertical reach is smaller than the sideways one: a radius of 0.5 tests 0.5 to the left
    // and right but only 0.2 below and above. The caller's hitsAt answers true where the gate is
    // solid, and one solid point is enough for a hit.
    const float points[5][2] = {
        {px, py},
        {px - radius, py},
        {px + radius, py},
        {px, py - 0.4f * radius},
        {px, py + 0.4f * radius},
    };
    for (const auto& p : points) {
        if (hitsAt(p[0], p[1])) return true;
    }
    return false;
}

// A plate-frame point seen in a gate turned by theta: the inverse of the gate's turn.
Vector2 IntoTurnedFrame(float a, float b, float theta)
{
    // With c = 0 and s = 1, a quarter turn, the point (1, 0) becomes (0, -1). Undoing the turn on
    // the point lets each gate test against an unturned shape. The tunnel's roll is left out here;
    // the drawing code adds it to the same angle, so points passed in must be in the cross-section
    // before roll.
    float c = ScoreCos(theta);
    float s = ScoreSin(theta);
    return Vector2{a * c + b * s, -a * s + b * c};
}

bool InsideBar(float a, float b, float theta, float halfThickness)
{
    // The bar is centred on the gate, so absolute values cover both ends and both sides. A point
    // exactly on the edge is outside.
    Vector2 p = IntoTurnedFrame(a, b, theta);
    return fabsf(p.x) < barHalfLength && fabsf(p.y) < halfThickness;
}

float BarHalfThickness(float thickness)
{
    // The constant 0.25 keeps a thin bar solid enough to hit. A thickness of 0.8 gives 0.24 + 0.25
    // = 0.49 to each side of the bar's middle line.
    return 0.3f * thickness + 0.25f;
}

bool StrictlyInsideRect(float u, float v, float cx, float cy, float halfW, float halfH)
{
    return cx - halfW < u && u < cx + halfW && cy - halfH < v && v < cy + halfH;
}

void SetPlateUniforms(const PlateUniforms& plate, const GateShaderInfo& info, Shader shader)
{
    SetShaderValue(shader, info.holeShapeLoc, &plate.holeShape, SHADER_UNIFORM_INT);
    SetShaderValue(shader, info.holeRectLoc, &plate.holeRect, SHADER_UNIFORM_VEC4);
    // For the other shapes the shader keeps whatever holeRect2 was sent last, so that uniform has
    // meaning only while holeShape is 2.
    if (plate.holeShape == 2) {
        SetShaderValue(shader, info.holeRect2Loc, &plate.holeRect2, SHADER_UNIFORM_VEC4);
    }
    SetShaderValue(shader, info.gateHueLoc, &plate.gateHue, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, info.passedLoc, &plate.passed, SHADER_UNIFORM_FLOAT);
}

void DrawPlate(const Gate& gate, const PlateUniforms& plate, float time,
               const GateShaderInfo& info, Mesh mesh, Material material)
{
    float roll = Tunnel::GetRoll(gate.z);
    // The uniforms belong to the shared shader, not to the gate, so they have to be set again
    // right before each plate is drawn.
    SetPlateUniforms(plate, info, material.shader);
    DrawGatePlateLayered(mesh, material, info.matModelLoc, gate.x, gate.y, gate.z,
                         gate.rotationSpeed * time, roll);
}

Color NeonOf(float z, unsigned char alpha)
{
    // GetNeonRGB writes the three colour channels through references and leaves the alpha given
    // here untouched.
    Color c = {0, 0, 0, alpha};
    GetNeonRGB(Gate::GetHue(z), c.r, c.g, c.b);
    return c;
}

}  // namespace

// ---------------------------------------------------------------------------
// Gate model and colour

Gate::Gate(float x, float y, float z, float rotationSpeed, GateType type)
    : x(x), y(y), z(z), rotationSpeed(rotationSpeed), passed(false), type(type)
{
}

float Gate::GetHue(float z)
{
    static const float hues[2] = {180.0f, 120.0f};
    // The hue switches every 1 / 0.17, about 5.9 units of depth. At z = -35, n is 5.95 and k is 5,
    // which is odd and gives 120; at z = -40, n is 6.8 and k is 6, which gives 180. The hue
    // depends on depth alone, so a gate keeps its colour without storing it.
    float n = z * -0.17f;
    int k = static_cast<int>(n);
    return hues[k & 1];
}

void GetNeonRGB(float hue, unsigned char& r, unsigned char& g, unsigned char& b)
{
    // The usual HSV to RGB conversion at full saturation and a value of 0.9. Hue 180 gives s6 = 3
    // and f = 1, so x is 229 and case 3 yields (0, 229, 229); hue 120 gives f = 0, so x is 0 and
    // case 2 yields (0, 229, 0). The hue must not be negative, since no case handles a negative
    // remainder.
    float h = fmodf(hue, 360.0f);
    float s6 = h / 60.0f;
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

float ShutterOpeningRadius(float time, float phase)
{
    // The sine moves the opening between 0 and 3, and the floor of 0.5 stops it from closing
    // fully. A sine of 1 gives 3.0, 0 gives 1.5, and anything below -2/3 is held at 0.5. Both
    // CheckCollision and Draw of the shutter take their radius from here.
    return fmaxf(1.5f * ScoreSin(1.2f * time + phase) + 1.5f, 0.5f);
}

unsigned char ShutterFaceAlpha(float time)
{
    // The value runs from 140 to 220, within the range of a byte, so the cast cannot wrap.
    return static_cast<unsigned char>(static_cast<int>(40.0f * sinf(3.0f * time) + 180.0f));
}

unsigned char ShutterWallAlpha(unsigned char faceAlpha)
{
    // In single precision, so 220 and 140 give 154 and 98.
    return static_cast<unsigned char>(static_cast<int>(static_cast<float>(faceAlpha) * 0.7f));
}

// The hole's position is an offset from the gate's centre (x, y) in the unturned plate, so the
// hole travels around the centre as the plate spins.
StandardGate::StandardGate(float x, float y, float z, float rotationSpeed,
                           float holeX, float holeY, float holeWidth, float holeHeight)
    : Gate(x, y, z, rotationSpeed, GateType::STANDARD),
      holeX(holeX), holeY(holeY), holeWidth(holeWidth), holeHeight(holeHeight)
{
}

CircleHoleGate::CircleHoleGate(float x, float y, float z, float rotationSpeed,
                               float holeX, float holeY, float holeDiameter)
    : Gate(x, y, z, rotationSpeed, GateType::CIRCLE_HOLE),
      holeX(holeX), holeY(holeY), holeDiameter(holeDiameter)
{
}

DualHoleGate::DualHoleGate(float x, float y, float z, float rotationSpeed,
                           float hole1X, float hole1Y, float hole2X, float hole2Y,
                           float holeWidth, float holeHeight)
    : Gate(x, y, z, rotationSpeed, GateType::DUAL_HOLE),
      hole1X(hole1X), hole1Y(hole1Y), hole2X(hole2X), hole2Y(hole2Y),
      holeWidth(holeWidth), holeHeight(holeHeight)
{
}

// angleOffset is the bar's angle at time 0; rotationSpeed then turns it from there.
SweeperGate::SweeperGate(float x, float y, float z, float rotationSpeed,
                         float angleOffset, float thickness)
    : Gate(x, y, z, rotationSpeed, GateType::SWEEPER), angleOffset(angleOffset), thickness(thickness)
{
}

CrossGate::CrossGate(float x, float y, float z, float rotationSpeed,
                     float angleOffset, float thickness)
    : Gate(x, y, z, rotationSpeed, GateType::CROSS), angleOffset(angleOffset), thickness(thickness)
{
}

ShutterGate::ShutterGate(float x, float y, float z, float rotationSpeed, float phase)
    : Gate(x, y, z, rotationSpeed, GateType::SHUTTER), phase(phase)
{
}

// ---------------------------------------------------------------------------
// Collision: the same geometry, at the same clock, as the drawing.

bool StandardGate::CheckCollision(float px, float py, float radius, float time) const
{
    // The angle comes straight from the clock rather than from a running sum, so it does not
    // depend on the frame rate, and the same time always gives the same pose.
    float theta = rotationSpeed * time;
    float halfW = holeWidth / 2.0f;
    float halfH = holeHeight / 2.0f;
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        Vector2 p = IntoTurnedFrame(a, b, theta);
        // On the hole's edge counts as free.
        return p.x < holeX - halfW || p.y < holeY - halfH || p.y > holeY + halfH || p.x > holeX + halfW;
    });
}

bool CircleHoleGate::CheckCollision(float px, float py, float radius, float time) const
{
    float theta = rotationSpeed * time;
    float holeRadius = holeDiameter / 2.0f;
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        Vector2 p = IntoTurnedFrame(a, b, theta);
        float du = p.x - holeX;
        float dv = p.y - holeY;
        // Comparing squares avoids a square root. A point exactly on the rim counts as free, as on
        // the edge of the rectangular hole.
        return du * du + dv * dv > holeRadius * holeRadius;
    });
}

bool DualHoleGate::CheckCollision(float px, float py, float radius, float time) const
{
    float theta = rotationSpeed * time;
    // Both holes share one size, so a single pair of half extents serves both tests.
    float w = holeWidth / 2.0f;
    float h = holeHeight / 2.0f;
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        Vector2 p = IntoTurnedFrame(a, b, theta);
        // Here the edge is solid: a point must lie strictly inside one of the holes.
        return !(StrictlyInsideRect(p.x, p.y, hole1X, hole1Y, w, h) ||
                 StrictlyInsideRect(p.x, p.y, hole2X, hole2Y, w, h));
    });
}

bool SweeperGate::CheckCollision(float px, float py, float radius, float time) const
{
    // Bars reverse the rule of the plates: a point hits when it lies inside the solid part, and
    // everything around the bar is free.
    float theta = angleOffset + rotationSpeed * time;
    float halfThickness = BarHalfThickness(thickness);
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        return InsideBar(a, b, theta, halfThickness);
    });
}

bool CrossGate::CheckCollision(float px, float py, float radius, float time) const
{
    float theta1 = angleOffset + rotationSpeed * time;
    // The second bar is fixed at a right angle to the first, so both turn together and one spin
    // speed is enough.
    float theta2 = theta1 + quarterTurn;
    float halfThickness = BarHalfThickness(thickness);
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        return InsideBar(a, b, theta1, halfThickness) || InsideBar(a, b, theta2, halfThickness);
    });
}

bool ShutterGate::CheckCollision(float px, float py, float radius, float time) const
{
    // No turn is needed, because a ring looks the same at every angle. Everything beyond the
    // opening is solid, including points past the outer radius of the drawn ring.
    float opening = ShutterOpeningRadius(time, phase);
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        return sqrtf(a * a + b * b) > opening;
    });
}

// ---------------------------------------------------------------------------
// Plate uniforms and drawing

PlateUniforms StandardGate::GetPlateUniforms() const
{
    PlateUniforms u;
    u.holeShape = 0;
    // The rectangle is packed as centre and half extents, not as a corner and a size: a hole 2
    // wide is sent as 1.0.
    u.holeRect = Vector4{holeX, holeY, holeWidth / 2.0f, holeHeight / 2.0f};
    u.gateHue = GetHue(z);
    u.passed = passed ? 1.0f : 0.0f;
    return u;
}

PlateUniforms CircleHoleGate::GetPlateUniforms() const
{
    PlateUniforms u;
    u.holeShape = 1;
    // The radius fills both half extents, so the circle fits the same vec4 as the rectangles.
    u.holeRect = Vector4{holeX, holeY, holeDiameter / 2.0f, holeDiameter / 2.0f};
    u.gateHue = GetHue(z);
    u.passed = passed ? 1.0f : 0.0f;
    return u;
}

PlateUniforms DualHoleGate::GetPlateUniforms() const
{
    PlateUniforms u;
    // The value SetPlateUniforms looks for before it sends the second rectangle.
    u.holeShape = 2;
    u.holeRect = Vector4{hole1X, hole1Y, holeWidth / 2.0f, holeHeight / 2.0f};
    u.holeRect2 = Vector4{hole2X, hole2Y, holeWidth / 2.0f, holeHeight / 2.0f};
    u.gateHue = GetHue(z);
    u.passed = passed ? 1.0f : 0.0f;
    return u;
}

void StandardGate::Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const
{
    DrawPlate(*this, GetPlateUniforms(), time, info, mesh, material);
}

void CircleHoleGate::Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const
{
    DrawPlate(*this, GetPlateUniforms(), time, info, mesh, material);
}

void DualHoleGate::Draw(float time, const GateShaderInfo& info, Mesh mesh, Material material) const
{
    DrawPlate(*this, GetPlateUniforms(), time, info, mesh, material);
}

// The plate parameters are unnamed because a bar is drawn through raylib's batch, with neither the
// plate mesh nor its shader.
void SweeperGate::Draw(float time, const GateShaderInfo&, Mesh, Material) const
{
    float roll = Tunnel::GetRoll(z);
    Color c = NeonOf(z, 255);
    float theta = angleOffset + rotationSpeed * time;
    DrawNeonBar(x, y, z, theta, roll, c.r, c.g, c.b);
}

void CrossGate::Draw(float time, const GateShaderInfo&, Mesh, Material) const
{
    float roll = Tunnel::GetRoll(z);
    Color c = NeonOf(z, 255);
    // The same angle that CheckCollision computes; change one and the bars hit where they are not
    // seen. The roll is passed separately and added in DrawNeonBar.
    float theta = angleOffset + rotationSpeed * time;
    DrawNeonBar(x, y, z, theta, roll, c.r, c.g, c.b);
    DrawNeonBar(x, y, z, theta + quarterTurn, roll, c.r, c.g, c.b);
}

void ShutterGate::Draw(float time, const GateShaderInfo&, Mesh, Material) const
{
    constexpr int segments = 32;
    float inner = ShutterOpeningRadius(time, phase);
    float roll = Tunnel::GetRoll(z);
    // The ring is placed at the tunnel's centre for its depth, the same point SpawnGates stores in
    // x and y.
    Vector2 centre = Tunnel::GetCenter(z);
    unsigned char faceAlpha = ShutterFaceAlpha(time);
    Color face = NeonOf(z, faceAlpha);
    Color wall = face;
    wall.a = ShutterWallAlpha(faceAlpha);
    Color rim = face;
    rim.a = 255;

    float cr = cosf(roll);
    float sr = sinf(roll);
    // Gives a point of the ring from its radius, angle and depth: first in the unrolled
    // cross-section, then turned by the roll and moved to the centre.
    auto ringPoint = [&](float rho, float phi, float depth) {
        float lx = rho * cosf(phi);
        float ly = rho * sinf(phi);
        return Vector3{centre.x + lx * cr - ly * sr, centre.y + lx * sr + ly * cr, depth};
    };
    // The camera flies towards negative z, so the larger z is the side it sees first. The ring is
    // 0.4 deep in all.
    float front = z + 0.2f;
    float back = z - 0.2f;
    constexpr float twoPi = 6.28318530718f;

    for (int i = 1; i <= segments; i++) {
        // The end angle of one segment and the start angle of the next come from the same
        // expression, so neighbouring quads share exact corners and leave no cracks. With 32
        // segments each one spans 11.25 degrees.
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

        DrawTriangle3D(ob0, ib0, ob1, face);
        DrawTriangle3D(ib0, ib1, ob1, face);
        DrawTriangle3D(ob1, ib0, ob0, face);
        DrawTriangle3D(ob1, ib1, ib0, face);

        // The inner wall joins the front and back edges of the opening, which gives the ring
        // visible depth; the block after it does the same at the outer radius.
        DrawTriangle3D(if0, ib0, if1, wall);
        DrawTriangle3D(if1, ib0, ib1, wall);
        DrawTriangle3D(if1, ib0, if0, wall);
        DrawTriangle3D(ib1, ib0, if1, wall);

        DrawTriangle3D(of0, of1, ob0, wall);
        DrawTriangle3D(of1, ob1, ob0, wall);
        DrawTriangle3D(ob0, of1, of0, wall);
        DrawTriangle3D(ob0, ob1, of1, wall);
    }
    // The rims have a loop of their own, so the opaque outlines follow all the translucent faces
    // and the batch does not switch between triangles and lines at every segment.
    for (int i = 1; i <= segments; i++) {
        float phi0 = twoPi * static_cast<float>(i - 1) / segments;
        float phi1 = twoPi * static_cast<float>(i) / segments;
        DrawLine3D(ringPoint(inner, phi0, front), ringPoint(inner, phi1, front), rim);
        DrawLine3D(ringPoint(inner, phi0, back), ringPoint(inner, phi1, back), rim);
    }
}

// Builds the one flat grid that every plate shares; position and turn come from the model matrix
// and the hole from the uniforms. It has 25 vertices and 32 triangles and covers -6.5 to 6.5 on
// both axes.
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
            // Rows run along x: i = 3, j = 2 is vertex 13, at x = 3.25 and y = 0.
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
            // a is the cell's lower left corner. Cell 0 yields the triangles 0, 1, 5 and 1, 6, 5,
            // which share the diagonal from 1 to 5.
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
    // Needs the OpenGL context. The arrays stay in main memory afterwards, and the destructor of
    // GateManager uses the vertices pointer to tell whether a mesh was built.
    UploadMesh(&mesh, false);
    return mesh;
}

void DrawGatePlateLayered(Mesh mesh, Material material, int matModelLoc,
                          float x, float y, float z, float angle, float roll)
{
    // DrawMesh bypasses raylib's batch: flush the bars and rings drawn so far, so a
    // farther gate really lies under this plate instead of being painted over it.
    rlDrawRenderBatchActive();
    // The spin and the tunnel's roll both turn about z, so they add up to one rotation.
    Matrix turn = MatrixRotateZ(angle + roll);
    for (int k = 0; k < 2; k++) {
        // k = 0 lands at z - 0.2 and k = 1 at z + 0.2. The farther layer is drawn first, so the
        // nearer one blends over it.
        float layerZ = z + (static_cast<float>(k) - 0.5f) * plateLayerGap;
        // raymath applies the left matrix first: the plate turns about its own centre and is then
        // moved into place. The other order would swing it around the world's origin.
        Matrix model = MatrixMultiply(turn, MatrixTranslate(x, y, layerZ));
        SetShaderValueMatrix(material.shader, matModelLoc, model);
        DrawMesh(mesh, material, model);
    }
}

void DrawNeonBar(float x, float y, float z, float angle, float roll,
                 unsigned char r, unsigned char g, unsigned char b)
{
    constexpr float barLength = 11.6f;
    rlPushMatrix();
    rlTranslatef(x, y, z);
    // rlRotatef takes degrees, hence the factor 180 / pi. Coming after the translation, the
    // rotation turns the bar about its own centre.
    rlRotatef((angle + roll) * 57.295776f, 0.0f, 0.0f, 1.0f);
    Vector3 origin = {0.0f, 0.0f, 0.0f};
    // A solid core inside two fainter, taller boxes makes the glow. The boxes get shallower as
    // they get taller, so their front faces lie behind the core's and the halo shows above and
    // below it rather than over it.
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

float Fract(float t)
{
    // The result is never negative, as with fract in GLSL: -0.25 gives 0.75. fmodf would keep the
    // sign and break the match with the shader.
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

// The same two formulas as glyphHashShader, in single precision. The glyph is a whole number from
// 0 to 63 and the seed a fraction; cell (0, 0) gives 0 for both. The large factors magnify the
// smallest difference between two sine implementations, so CPU and GPU can disagree on some cells.
GlyphCell HashGlyphCellOnCpu(int cx, int cy)
{
    float x = static_cast<float>(cx);
    float y = static_cast<float>(cy);
    GlyphCell cell;
    cell.glyph = floorf(Fract(sinf(x * 12.9898f + y * 78.233f) * 43758.5453f) * 64.0f);
    cell.cellSeed = Fract(sinf(x * 5.31f + y * 11.71f) * 17371.5453f);
    return cell;
}

bool HashGlyphCellsOnGpu(GlyphCell* cells)
{
    // OpenGL ES (WebGL 2 in the browser) reads a target back as 8-bit RGBA only, so
    // the float table would not come back whole: the CPU's hash stands.
    int glVersion = rlGetVersion();
    if (glVersion == RL_OPENGL_ES_20 || glVersion == RL_OPENGL_ES_30) return false;
    Shader hash = LoadShaderFromMemory(nullptr, glyphHashShader);
    // When compilation fails raylib can hand back its default shader, so that id is treated as a
    // failure too.
    if (hash.id == 0 || hash.id == rlGetShaderIdDefault()) return false;
    RenderTexture2D table = {};
    // Put together by hand because LoadRenderTexture creates an 8-bit colour target, while glyph
    // numbers, seeds and negative cell coordinates need full floats.
    table.id = rlLoadFramebuffer();
    table.texture.id = rlLoadTexture(nullptr, glyphCellSpan, glyphCellSpan, PIXELFORMAT_UNCOMPRESSED_R32G32B32A32, 1);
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
        // One rectangle over the whole target runs the shader once per texel. The first texel
        // stands for cell -1, matching the i - 1 and j - 1 that Init uses for the CPU's hash.
        DrawRectangle(0, 0, glyphCellSpan, glyphCellSpan, WHITE);
        EndShaderMode();
        // Forces the draw out while blending is still off; a batch left pending would be blended
        // once it is enabled again.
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
                // Undoes the shift by one in the shader, so cell -1 goes to index 0.
                int i = static_cast<int>(t[2]) + 1;
                int j = static_cast<int>(t[3]) + 1;
                if (i < 0 || j < 0 || i >= glyphCellSpan || j >= glyphCellSpan) continue;
                cells[glyphCellSpan * j + i] = GlyphCell{t[0], t[1]};
                placed++;
            }
            // A texel that names a cell outside the table is skipped above and leaves the count
            // short, so the whole read-back is then reported as failed.
            filled = placed == glyphCellCount;
            MemFree(texels);
        }
    }
    // Reached after a failed setup as well, so each handle is released only if it was created.
    if (table.id != 0) rlUnloadFramebuffer(table.id);
    if (table.texture.id != 0) rlUnloadTexture(table.texture.id);
    UnloadShader(hash);
    return filled;
}

void FillGlyphCellTable(const GlyphCell* cells, float time, float* table)
{
    for (int n = 0; n < glyphCellCount; n++) {
        float glyph = cells[n].glyph;
        float cellSeed = cells[n].cellSeed;
        // Cells whose seed is 0.92 or more are alert cells, and the choice never changes while the
        // program runs. Ordinary cells stay at a steady 0.10, while alert cells swing between 0.55
        // and 0.90.
        float alert = cellSeed >= 0.92f ? 1.0f : 0.0f;
        float cellBase = 0.10f + 0.45f * alert;
        // The seed also shifts the phase, so the alert cells do not all pulse in step.
        float alertPulse = alert > 0.0f ? 0.5f + 0.5f * sinf(time * 6.0f + cellSeed * 12.0f) : 0.0f;
        float* entry = table + 4 * n;
        // The atlas is addressed as 8 glyphs per row: glyph 21 is column 5 of row 2.
        entry[0] = glyph - 8.0f * floorf(glyph / 8.0f);  // atlas column
        entry[1] = floorf(glyph / 8.0f);                 // atlas row
        entry[2] = cellBase + 0.35f * alertPulse;
        entry[3] = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// The gate field

GateManager::GateManager() = default;

GateManager::~GateManager()
{
    if (shader.id != 0) UnloadShader(shader);
    if (material.maps != nullptr) {
        // UnloadMaterial would release the map textures; the atlas belongs to the tunnel.
        material.maps[MATERIAL_MAP_DIFFUSE].texture = Texture2D{};
        // The material holds a copy of the shader handle released above; clearing it keeps
        // UnloadMaterial from releasing the same program twice.
        material.shader = Shader{};
        UnloadMaterial(material);
    }
    if (planeMesh.vertices != nullptr) UnloadMesh(planeMesh);
    // The list owns its gates as raw pointers, so whatever is still in it has to be deleted here.
    for (Gate* gate : gates) delete gate;
    gates.clear();
}

void GateManager::Init()
{
    planeMesh = BuildGatePlaneMesh();
    shader = LoadShaderFiles("shaders/gate.vs", "shaders/gate.fs");
    // A uniform that the compiled shader does not use gets location -1, and raylib ignores values
    // set there.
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
    // Starts without a texture; DrawAt puts the atlas in on each frame once there is one.
    material.maps[MATERIAL_MAP_DIFFUSE].texture = Texture2D{};

    glyphCellsLoc = GetShaderLocation(shader, "glyphCells");
    for (int j = 0; j < glyphCellSpan; j++) {
        // The CPU fills the whole table first, so every cell has a value even if the GPU pass
        // below cannot run.
        for (int i = 0; i < glyphCellSpan; i++) glyphCells[glyphCellSpan * j + i] = HashGlyphCellOnCpu(i - 1, j - 1);
    }
    if (!HashGlyphCellsOnGpu(glyphCells)) {
        TraceLog(LOG_WARNING, "GATES: glyph cells hashed on the CPU; a few plate glyphs may differ");
    }
}

void GateManager::SeedRun(uint32_t seed)
{
    // The same seed repeats a course only if SpawnGates makes the same draws in the same order.
    // Reset does not touch the generator, so a run that must repeat has to be seeded again.
    random.Seed(seed);
}

void GateManager::SetSpawnDensity(float density)
{
    spawnDensity = density;
}

void GateManager::SpawnGates(float cameraZ, int sectors)
{
    float s = static_cast<float>(sectors);
    // Gates move closer by 0.3 units per sector passed until the gap reaches 22.
    float spacing = fmaxf(baseSpacing - 0.3f * s, 22.0f);
    // A density of 2 halves the gap. A density near zero would make the step huge, so at 0.01 or
    // below the plain spacing is used.
    float step = spawnDensity > 0.01f ? spacing / spawnDensity : spacing;

    // Fills the tunnel up to 70 units ahead of the camera. With the camera at 0, the next gate at
    // -35 and a step of 30, gates appear at -35 and -65 and the loop ends at -95. Depth only ever
    // decreases here, which is what keeps the list nearest first.
    while (nextSpawnZ + spawnAheadDistance > cameraZ) {
        float z = nextSpawnZ;
        Vector2 c = Tunnel::GetCenter(z);
        // Drawn for every gate, so the random sequence does not depend on the kind.
        float spin = 0.0f;
        // A draw of 30 or less leaves the gate still; otherwise the spin lies between -0.40 and
        // 0.40. Only the circle and standard gates below use it.
        if (random.Range(0, 100) > 30) spin = static_cast<float>(random.Range(-40, 40)) / 100.0f;
        // The hole size shrinks with the score: 2.0 at the start, 1.85 after 10 sectors, and 1.5
        // from 34 sectors on.
        float hs = fmaxf(2.0f - fminf(0.015f * s, 0.5f), 1.3f);
        int r = random.Range(0, 100);

        auto signedDraw = [this](int lo, int hi) {
            // Drawing the size and the sign separately keeps the speed away from zero: 10 to 30
            // gives 0.10 to 0.30 in either direction, so a bar never stands still.
            float v = static_cast<float>(random.Range(lo, hi)) / 100.0f;
            return random.Range(0, 1) == 1 ? -v : v;
        };

        Gate* gate = nullptr;
        // One draw of r picks the kind, and each kind has a score that unlocks it. While a kind is
        // locked its share falls to the next branch: r = 5 gives a shutter at 30 sectors but a
        // dual hole at 10. Up to 3 sectors every gate is a StandardGate. The branches must stay in
        // rising order of r, or a wider range would swallow a narrower one.
        if (sectors > 25 && r <= 9) {
            float phase = static_cast<float>(random.Range(0, 628)) / 100.0f;
            gate = new ShutterGate(c.x, c.y, z, 0.0f, phase);
        } else if (sectors > 20 && r <= 19) {
            float angleOffset = static_cast<float>(random.Range(0, 314)) / 100.0f;
            // Grows from the unlocking score up to 0.8, reached at 40 sectors.
            float thickness = fminf(0.01f * s, 0.4f) + 0.4f;
            float speed = signedDraw(10, 30);
            gate = new CrossGate(c.x, c.y, z, speed, angleOffset, thickness);
        } else if (sectors > 15 && r <= 34) {
            float angleOffset = static_cast<float>(random.Range(0, 628)) / 100.0f;
            float thickness = fminf(0.015f * s, 0.7f) + 0.5f;
            float speed = signedDraw(15, 40);
            gate = new SweeperGate(c.x, c.y, z, speed, angleOffset, thickness);
        } else if (sectors > 8 && r <= 54) {
            // The two holes sit opposite each other across the centre, 1.5 to 3 units out along a
            // random direction. The gate does not spin, so this direction is final.
            float a = static_cast<float>(random.Range(0, 628)) / 100.0f;
            float d = static_cast<float>(random.Range(0, 15)) / 10.0f + 1.5f;
            float size = fmaxf(0.7f * hs, 1.0f);
            gate = new DualHoleGate(c.x, c.y, z, 0.0f, d * ScoreCos(a), d * ScoreSin(a),
                                    -d * ScoreCos(a), -d * ScoreSin(a), size, size);
        } else if (sectors > 3 && r <= 64) {
            float holeX = static_cast<float>(random.Range(-25, 25)) / 10.0f;
            float holeY = static_cast<float>(random.Range(-25, 25)) / 10.0f;
            // The diameter follows the shrinking hole size, from 1.8 times down to 1.35 at the
            // highest scores.
            gate = new CircleHoleGate(c.x, c.y, z, spin, holeX, holeY, fmaxf(0.9f * hs, 1.2f));
        } else {
            float holeX = static_cast<float>(random.Range(-30, 30)) / 10.0f;
            float holeY = static_cast<float>(random.Range(-30, 30)) / 10.0f;
            gate = new StandardGate(c.x, c.y, z, spin, holeX, holeY, hs, hs);
        }
        gates.push_back(gate);
        nextSpawnZ -= step;
    }
}

void GateManager::RemoveOldGates(float cameraZ)
{
    // Gates are kept nearest first, so only the front can have fallen behind.
    size_t removed = 0;
    // A gate goes once it is more than 10 units behind: with the camera at -50, every gate with z
    // above -40 is dropped.
    while (removed < gates.size() && gates[removed]->z > cameraZ + removeBehindDistance) {
        delete gates[removed];
        removed++;
    }
    // One erase after the loop moves the remaining pointers a single time. The range covers
    // exactly the gates deleted above, so no dangling pointer stays in the list.
    gates.erase(gates.begin(), gates.begin() + static_cast<std::ptrdiff_t>(removed));
}

void GateManager::Reset()
{
    for (Gate* gate : gates) delete gate;
    gates.clear();
    // Puts the first gate 35 units ahead of a camera at 0. The shader, mesh and glyph table are
    // kept, so a new run needs no second Init.
    nextSpawnZ = -35.0f;
    spawnDensity = 1.0f;
}

void GateManager::Draw(Camera3D camera)
{
    DrawAt(camera, static_cast<float>(GetTime()));
}

void GateManager::DrawAt(Camera3D camera, float t)
{
    float fogOn = 1.0f;
    SetShaderValue(shader, timeLoc, &t, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, cameraZLoc, &camera.position.z, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, cameraPosLoc, &camera.position, SHADER_UNIFORM_VEC3);
    SetShaderValue(shader, fogEnabledLoc, &fogOn, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, softGlowLoc, &softGlow, SHADER_UNIFORM_FLOAT);
    // The glyph cells, with this frame's alert pulse.
    float cellTable[4 * glyphCellCount];
    // The hashes stay fixed; only the brightness in the third value changes with t, so the table
    // is rebuilt and sent once per frame for all plates.
    FillGlyphCellTable(glyphCells, t, cellTable);
    SetShaderValueV(shader, glyphCellsLoc, cellTable, SHADER_UNIFORM_VEC4, glyphCellCount);

    // The atlas rides in the material's diffuse map, which DrawMesh binds for every
    // plate draw (a sampler set through raylib's batch would be bound too late).
    bool bindAtlas = asciiAtlasLoc >= 0 && atlasTexture.id != 0;
    if (material.maps != nullptr) {
        // An empty texture has id 0, which DrawMesh does not bind.
        material.maps[MATERIAL_MAP_DIFFUSE].texture = bindAtlas ? atlasTexture : Texture2D{};
    }

    // Hands the gates just the locations that change from plate to plate; those set above are
    // shared by the whole frame.
    GateShaderInfo info;
    info.holeRectLoc = holeRectLoc;
    info.holeRect2Loc = holeRect2Loc;
    info.holeShapeLoc = holeShapeLoc;
    info.gateHueLoc = gateHueLoc;
    info.passedLoc = passedLoc;
    info.matModelLoc = matModelLoc;

    // Far to near, so the translucent near gates blend over the far ones.
    for (auto it = gates.rbegin(); it != gates.rend(); ++it) {
        (*it)->Draw(t, info, planeMesh, material);
    }
}

void GateManager::CheckCollisions(float planeZ, float shipX, float shipY, float radius,
                                  GameState& state, int& sectors)
{
    // The clock the gates are drawn with, so a spinning gate is judged as it is shown.
    CheckCollisionsAt(planeZ, shipX, shipY, radius, state, sectors, static_cast<float>(GetTime()));
}

void GateManager::CheckCollisionsAt(float planeZ, float shipX, float shipY, float radius,
                                    GameState& state, int& sectors, float t)
{
    for (Gate* gate : gates) {
        // Each gate is judged once, on the first call that finds it at or behind the plane; later
        // calls skip it.
        if (gate->passed) continue;
        // The gate is still ahead: with the plane at -40, one at -45 waits while one at -39 is
        // judged.
        if (gate->z < planeZ) continue;
        bool hit = gate->CheckCollision(shipX, shipY, radius, t);
        // Set for a hit as well as a miss, so no gate can count twice. It is also the flag
        // GetPlateUniforms sends to the shader.
        gate->passed = true;
        if (hit) {
            // The loop carries on after a hit, so all gates crossed in one long step are judged,
            // and a later miss does not take GAME_OVER back.
            state = GameState::GAME_OVER;
        } else {
            sectors++;
        }
    }
}

void GateManager::GetBracketingHues(float cameraZ, float& behindHue, float& aheadHue,
                                    float& behindZ, float& aheadZ) const
{
    // Depths reported when a side has no gate: 10 units behind and 50 ahead of the camera.
    behindZ = cameraZ + 10.0f;
    aheadZ = cameraZ - 50.0f;
    behindHue = 0.0f;
    aheadHue = 0.0f;
    if (gates.empty()) return;

    // Starting values beyond any expected gate, so the first one found on each side replaces them.
    // The checks at the end recognise an empty side by them, which needs gate depths to stay
    // within 99998 units of zero.
    float nearestAhead = -99999.0f;
    float nearestBehind = 99999.0f;
    for (const Gate* gate : gates) {
        float g = gate->z;
        // A gate exactly at the camera counts as ahead. With the camera at -50 and gates at -40,
        // -60 and -90, the results are -40 behind and -60 ahead.
        if (g <= cameraZ) {
            if (g > nearestAhead) {
                aheadHue = Gate::GetHue(g);
                aheadZ = g;
                nearestAhead = g;
            }
        } else if (g < nearestBehind) {
            behindHue = Gate::GetHue(g);
            behindZ = g;
            nearestBehind = g;
        }
    }
    // A side without a gate borrows the other side's hue but keeps its default depth, so the two
    // hues are then equal. The list is not empty here, so at least one side was found.
    if (nearestAhead < -99998.0f) aheadHue = behindHue;
    if (nearestBehind > 99998.0f) behindHue = aheadHue;
}
