#include "render/ship.h"

#include "platform/platform.h"
#include "render/gate_renderer.h"
#include "render/shader_loader.h"

#include "raymath.h"
#include "rlgl.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float shipHue = 45.0f;  // degrees: amber gold
constexpr float ghostLight = 0.35f;  // share of its own light the ghost adds to the scene
// The blend that scales what the ghost adds: source times a constant colour, plus the scene.
constexpr int glConstantColor = 0x8001;
constexpr int glOne = 1;
constexpr int glFuncAdd = 0x8006;

// The hull's corner points and which of them carry the glowing edge lines.
constexpr Vector3 hullPoints[11] = {
    {0.0f, 0.0f, 0.7f},      {0.0f, 0.03f, 0.1f},     {0.0f, -0.02f, 0.1f},
    {0.0f, 0.12f, -0.45f},   {0.0f, 0.0f, -0.45f},    {-0.08f, 0.03f, 0.05f},
    {0.08f, 0.03f, 0.05f},   {-0.55f, -0.04f, -0.15f}, {0.55f, -0.04f, -0.15f},
    {-0.25f, 0.0f, -0.4f},   {0.25f, 0.0f, -0.4f},
};
constexpr bool hullEdgeMarker[11] = {true, false, false, true, true, false,
                                     false, true, true, true, true};
// The wings are listed twice with opposite windings so both sides light alike.
constexpr int hullTriangles[14][3] = {
    {0, 5, 1}, {0, 1, 6}, {0, 2, 5},  {0, 6, 2}, {5, 7, 9}, {5, 9, 1}, {6, 10, 8},
    {6, 1, 10}, {5, 9, 7}, {5, 2, 9}, {6, 8, 10}, {6, 10, 2}, {1, 3, 4}, {1, 4, 2},
};

}  // namespace

Color GhostColour()
{
    Color c = {0, 0, 0, 255};
    GetNeonRGB(ghostHue, c.r, c.g, c.b);
    return c;
}

Mesh BuildShipMesh() {
    constexpr int triangleCount = 14;
    constexpr int vertexCount = triangleCount * 3;
    Mesh mesh = {};
    mesh.vertexCount = vertexCount;
    mesh.triangleCount = triangleCount;
    mesh.vertices = static_cast<float*>(malloc(vertexCount * 3 * sizeof(float)));
    mesh.texcoords = static_cast<float*>(calloc(vertexCount * 2, sizeof(float)));
    mesh.normals = static_cast<float*>(malloc(vertexCount * 3 * sizeof(float)));
    mesh.colors = static_cast<unsigned char*>(malloc(vertexCount * 4));

    int v = 0;
    for (const auto& tri : hullTriangles) {
        Vector3 a = hullPoints[tri[0]];
        Vector3 b = hullPoints[tri[1]];
        Vector3 c = hullPoints[tri[2]];
        Vector3 n = Vector3CrossProduct(Vector3Subtract(b, a), Vector3Subtract(c, a));
        float length = Vector3Length(n);
        if (length > 0.0001f) n = Vector3Scale(n, 1.0f / length);
        for (int corner = 0; corner < 3; corner++, v++) {
            Vector3 p = hullPoints[tri[corner]];
            mesh.vertices[v * 3 + 0] = p.x;
            mesh.vertices[v * 3 + 1] = p.y;
            mesh.vertices[v * 3 + 2] = p.z;
            mesh.normals[v * 3 + 0] = n.x;
            mesh.normals[v * 3 + 1] = n.y;
            mesh.normals[v * 3 + 2] = n.z;
            mesh.colors[v * 4 + 0] = 255;
            mesh.colors[v * 4 + 1] = 255;
            mesh.colors[v * 4 + 2] = 255;
            // The shader reads 1 - alpha as the edge glow.
            mesh.colors[v * 4 + 3] = hullEdgeMarker[tri[corner]] ? 0 : 255;
        }
    }
    return mesh;
}

Mesh GenShipMesh() {
    Mesh mesh = BuildShipMesh();
    UploadMesh(&mesh, false);
    return mesh;
}

float TrailIntensity(float bankTilt, float pitchTilt) {
    return fminf(fmaxf(fabsf(pitchTilt) * 4.0f * 0.5f, fabsf(bankTilt) * 4.0f), 1.0f);
}

TrailSegment WingTrailSegment(Vector3 tip, float side, float intensity, int i) {
    float halfHeight = 0.02f * intensity + 0.015f;
    float length = 1.2f * intensity + 0.8f;
    float u0 = static_cast<float>(i) / trailSegmentCount;
    float u1 = static_cast<float>(i + 1) / trailSegmentCount;
    // The ribbon drifts inward, narrows and fades toward its far end.
    auto x = [&](float u) { return tip.x - 0.05f * side * u; };
    auto h = [&](float u) { return (1.0f - 0.7f * u) * halfHeight; };
    auto z = [&](float u) { return tip.z - length * u; };
    TrailSegment segment = {};
    segment.a = {x(u0), tip.y + h(u0), z(u0)};
    segment.b = {x(u0), tip.y - h(u0), z(u0)};
    segment.c = {x(u1), tip.y + h(u1), z(u1)};
    segment.d = {x(u1), tip.y - h(u1), z(u1)};
    int a0 = static_cast<int>((1.0f - u0) * intensity * 0.6f * 255.0f);
    int a1 = static_cast<int>((1.0f - u1) * intensity * 0.6f * 255.0f);
    segment.color = {255, 255, 255, static_cast<unsigned char>((a0 + a1) / 2)};
    return segment;
}

Matrix ShipTransform(Vector3 forward, Vector3 shipPosition, float rollAngle, float pitchTilt,
                     float bankTilt) {
    float yaw = atan2f(forward.x, forward.z);
    float lookPitch = asinf(forward.y);
    Matrix m = MatrixRotateZ(rollAngle);
    m = MatrixMultiply(m, MatrixRotateX(pitchTilt));
    m = MatrixMultiply(m, MatrixRotateZ(bankTilt));
    m = MatrixMultiply(m, MatrixRotateX(-lookPitch));
    m = MatrixMultiply(m, MatrixRotateY(yaw));
    m = MatrixMultiply(m, MatrixTranslate(shipPosition.x, shipPosition.y, shipPosition.z));
    return m;
}

ShipRenderer::~ShipRenderer() {
    // Only what Init created is released; a ship that never flew owns nothing.
    if (shipShader.id != 0) UnloadShader(shipShader);
    if (shipMaterial.maps != nullptr) {
        // The shader is already gone: keep the material from releasing it again.
        shipMaterial.shader = Shader{};
        UnloadMaterial(shipMaterial);
    }
    if (shipMesh.vertices != nullptr) UnloadMesh(shipMesh);
}

void ShipRenderer::Init() {
    shipMesh = GenShipMesh();
    shipShader = LoadShaderFiles("shaders/ship.vs", "shaders/ship.fs");
    timeLoc = GetShaderLocation(shipShader, "time");
    viewDirLoc = GetShaderLocation(shipShader, "viewDir");
    shipHueLoc = GetShaderLocation(shipShader, "shipHue");
    shipMaterial = LoadMaterialDefault();
    shipMaterial.shader = shipShader;
}


void ShipRenderer::Draw(const Player& ship, Camera3D camera, float time) {
    Vector3 forward = Vector3Normalize(Vector3Subtract(camera.target, camera.position));
    Vector3 shipPosition = ShipWorldPosition(camera);

    Vector3 viewDir = Vector3Negate(forward);
    float hue = shipHue;
    SetShaderValue(shipShader, timeLoc, &time, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shipShader, viewDirLoc, &viewDir, SHADER_UNIFORM_VEC3);
    SetShaderValue(shipShader, shipHueLoc, &hue, SHADER_UNIFORM_FLOAT);

    Matrix model = ShipTransform(forward, shipPosition, ship.rollAngle, ship.pitchTilt, ship.bankTilt);

    // Wing triangles are seen from both sides.
    rlDisableBackfaceCulling();
    DrawMesh(shipMesh, shipMaterial, model);
    rlEnableBackfaceCulling();

    // The ribbons ride in the ship's own frame, so they lean and roll with it.
    rlPushMatrix();
    rlMultMatrixf(MatrixToFloatV(model).v);
    float intensity = TrailIntensity(ship.bankTilt, ship.pitchTilt);
    if (intensity > 0.05f) {
        const Vector3 tips[2] = {leftWingtip, rightWingtip};
        const float sides[2] = {-1.0f, 1.0f};
        for (int t = 0; t < 2; t++) {
            for (int i = 0; i < trailSegmentCount; i++) {
                TrailSegment s = WingTrailSegment(tips[t], sides[t], intensity, i);
                // Both windings, so the ribbon shows from either side with culling on.
                DrawTriangle3D(s.a, s.b, s.c, s.color);
                DrawTriangle3D(s.b, s.d, s.c, s.color);
                DrawTriangle3D(s.c, s.b, s.a, s.color);
                DrawTriangle3D(s.c, s.d, s.b, s.color);
            }
        }
    }
    rlPopMatrix();
}

void ShipRenderer::DrawGhost(Camera3D ghostCamera, const Player& ghost, float time) {
    Vector3 forward = Vector3Normalize(Vector3Subtract(ghostCamera.target, ghostCamera.position));
    Vector3 ship = ShipWorldPosition(ghostCamera);
    Vector3 viewDir = Vector3Negate(forward);
    float hue = ghostHue;
    SetShaderValue(shipShader, timeLoc, &time, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shipShader, viewDirLoc, &viewDir, SHADER_UNIFORM_VEC3);
    SetShaderValue(shipShader, shipHueLoc, &hue, SHADER_UNIFORM_FLOAT);
    Matrix model = ShipTransform(forward, ship, ghost.rollAngle, ghost.pitchTilt, ghost.bankTilt);

    // Added onto the scene at a fraction of its light, the dark hull vanishes and only
    // a dim trace of its rim and edges remains: a see-through ship that hides nothing.
    rlDrawRenderBatchActive();
    rlDisableDepthMask();
    rlDisableBackfaceCulling();
    SetGlBlendColor(ghostLight, ghostLight, ghostLight, 1.0f);
    rlSetBlendFactors(glConstantColor, glOne, glFuncAdd);
    BeginBlendMode(BLEND_CUSTOM);
    DrawMesh(shipMesh, shipMaterial, model);
    EndBlendMode();
    rlEnableBackfaceCulling();
    rlEnableDepthMask();
}
