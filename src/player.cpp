#include "player.h"

#include "raymath.h"
#include "rlgl.h"
#include "score_math.h"
#include "shader_loader.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr float maxFrameTime = 0.05f;      // longer frames count as this for motion
constexpr float mouseDeltaLimit = 80.0f;   // pixels per frame
constexpr float boundRadius = 5.4f;        // collision centre stays this close to the axis
constexpr float collisionDrop = 0.5f;      // collision centre lies this far below the offset
constexpr float mouseTiltGain = 0.12f;     // per pixel of mouse motion
constexpr float tiltLimit = 0.28f;         // radians at full tilt input
constexpr float tiltRate = 10.0f;          // per second
constexpr float rollArrivedEpsilon = 0.05f;
constexpr float rollRetriggerEpsilon = 0.1f;
constexpr float fullTurn = 6.2831855f;

constexpr float shipAheadDistance = 3.0f;
constexpr float shipDropBelowCamera = 0.5f;
constexpr float shipHue = 45.0f;  // degrees: amber gold
constexpr float ghostHue = 190.0f;  // degrees: a pale cyan, apart from the gold and the gates
constexpr float ghostLight = 0.35f;  // share of its own light the ghost adds to the scene
// The blend that scales what the ghost adds: source times a constant colour, plus the scene.
constexpr int glConstantColor = 0x8001;
constexpr int glOne = 1;
constexpr int glFuncAdd = 0x8006;

// glBlendColor is past what every system's OpenGL library exports (Windows' has
// OpenGL 1.1 only), so it is asked of the context, as raylib asks for its own calls.
void SetBlendColor(float r, float g, float b, float a)
{
    using BlendColorFn = void (*)(float, float, float, float);
    static const auto blendColor = reinterpret_cast<BlendColorFn>(glfwGetProcAddress("glBlendColor"));
    if (blendColor != nullptr) blendColor(r, g, b, a);
}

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

float Clamp1(float v, float limit) { return fminf(fmaxf(v, -limit), limit); }

}  // namespace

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

ExhaustLook ExhaustParticleLook(const ExhaustParticle& particle) {
    float r = particle.life / particle.maxLife;
    ExhaustLook look = {};
    look.edge = (r * 0.5f + 0.5f) * particle.size;
    unsigned char alpha = static_cast<unsigned char>(static_cast<int>(r * 200.0f));
    if (r > 0.7f) {
        look.color = {240, 230, 210, alpha};
    } else if (r > 0.4f) {
        look.color = {210, 195, 170, alpha};
    } else {
        look.color = {180, 165, 145, alpha};
    }
    return look;
}

Vector3 ShipWorldPosition(Camera3D camera) {
    Vector3 forward = Vector3Normalize(Vector3Subtract(camera.target, camera.position));
    Vector3 ship = Vector3Add(camera.position, Vector3Scale(forward, shipAheadDistance));
    // Down in world y, not along the camera's rolled up vector.
    ship.y -= shipDropBelowCamera;
    return ship;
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

Player::~Player() {
    // Only what Init created is released; a ship that never flew owns nothing.
    if (shipShader.id != 0) UnloadShader(shipShader);
    if (shipMaterial.maps != nullptr) {
        // The shader is already gone: keep the material from releasing it again.
        shipMaterial.shader = Shader{};
        UnloadMaterial(shipMaterial);
    }
    if (shipMesh.vertices != nullptr) UnloadMesh(shipMesh);
}

void Player::Init() {
    shipMesh = GenShipMesh();
    shipShader = LoadShaderFiles("shaders/ship.vs", "shaders/ship.fs");
    timeLoc = GetShaderLocation(shipShader, "time");
    viewDirLoc = GetShaderLocation(shipShader, "viewDir");
    shipHueLoc = GetShaderLocation(shipShader, "shipHue");
    shipMaterial = LoadMaterialDefault();
    shipMaterial.shader = shipShader;
    // About 50 cubes live at a time and never more than ~75 at 60 fps, so the
    // stream does not allocate during play.
    exhaust.reserve(256);
}

void Player::ResetPosition() {
    position = {0.0f, 0.0f};
    velocity = {0.0f, 0.0f};
    bankTilt = 0.0f;
    pitchTilt = 0.0f;
    rollAngle = 0.0f;
    rollTarget = 0.0f;
}

void Player::Update(bool invertY, float sensitivity) {
    Update(invertY, sensitivity, GetFrameTime());
}

FlightKeys ReadFlightKeys() {
    FlightKeys keys;
    keys.left = IsKeyDown(KEY_LEFT);
    keys.right = IsKeyDown(KEY_RIGHT);
    keys.up = IsKeyDown(KEY_UP);
    keys.down = IsKeyDown(KEY_DOWN);
    keys.a = IsKeyDown(KEY_A);
    keys.d = IsKeyDown(KEY_D);
    keys.w = IsKeyDown(KEY_W);
    keys.s = IsKeyDown(KEY_S);
    return keys;
}

void Player::Update(bool invertY, float sensitivity, float frameTime) {
    Fly(frameTime, ReadFlightKeys(), GetMouseDelta(), invertY, sensitivity);
}

void Player::Fly(float frameTime, FlightKeys keys, Vector2 mouseDelta, bool invertY,
                 float sensitivity) {
    float dt = fminf(frameTime, maxFrameTime);

    // Arrows and letters add up; the sum is then kept within unit length.
    float ix = 0.0f;
    float iy = 0.0f;
    if (keys.left) ix -= 1.0f;
    if (keys.a) ix -= 1.0f;
    if (keys.right) ix += 1.0f;
    if (keys.d) ix += 1.0f;
    if (keys.up) iy += 1.0f;
    if (keys.w) iy += 1.0f;
    if (keys.down) iy -= 1.0f;
    if (keys.s) iy -= 1.0f;
    ix += keys.pad.x;
    iy += keys.pad.y;
    float inputLength = sqrtf(ix * ix + iy * iy);
    if (inputLength > 1.0f) {
        ix /= inputLength;
        iy /= inputLength;
    }

    float mx = Clamp1(mouseDelta.x, mouseDeltaLimit);
    float my = Clamp1(mouseDelta.y, mouseDeltaLimit);
    // Screen y grows downward, so by default a downward move lowers the ship.
    float ySign = invertY ? 1.0f : -1.0f;

    float k = 1.0f - ScoreExp(-responsiveness * dt);
    velocity.x += (ix * maxSpeed - velocity.x) * k;
    velocity.y += (iy * maxSpeed - velocity.y) * k;

    // The mouse moves the ship by a distance per frame, whatever the frame time.
    float m = sensitivity * mouseScale;
    position.x += velocity.x * dt + mx * m;
    position.y += velocity.y * dt + my * m * ySign;

    float dx = position.x;
    float dy = position.y - collisionDrop;
    float d = sqrtf(dx * dx + dy * dy);
    if (d > boundRadius) {
        Vector2 n = {dx / d, dy / d};
        position = {n.x * boundRadius, n.y * boundRadius + collisionDrop};
        // Only the outward speed is taken: the ship slides along the wall.
        float outward = velocity.x * n.x + velocity.y * n.y;
        if (outward > 0.0f) {
            velocity.x -= n.x * outward;
            velocity.y -= n.y * outward;
        }
    }

    float bankInput = Clamp1(mx * mouseTiltGain + velocity.x / maxSpeed, 1.0f);
    float pitchInput = -Clamp1(my * ySign * mouseTiltGain + velocity.y / maxSpeed, 1.0f);
    float k2 = 1.0f - ScoreExp(-tiltRate * dt);
    bankTilt += (bankInput * tiltLimit - bankTilt) * k2;
    pitchTilt += (pitchInput * tiltLimit - pitchTilt) * k2;

    if (fabsf(rollTarget - rollAngle) > rollArrivedEpsilon) {
        float step = rollSpeed * dt;
        if (rollTarget > rollAngle) {
            rollAngle += step;
            if (rollAngle >= rollTarget) rollAngle = rollTarget;
        } else {
            rollAngle -= step;
            if (rollAngle <= rollTarget) rollAngle = rollTarget;
        }
    } else {
        // A full turn looks like none, so snapping back to idle is invisible.
        rollAngle = 0.0f;
        rollTarget = 0.0f;
    }

    UpdateParticles(dt);
}

void Player::TriggerBarrelRoll() {
    if (!(fabsf(rollTarget - rollAngle) < rollRetriggerEpsilon)) return;
    rollAngle = 0.0f;
    rollTarget = GetRandomValue(0, 1) == 0 ? fullTurn : -fullTurn;
}

void Player::UpdateParticles(float dt) {
    // Backward walk, so the last element swapped into a dead slot was already aged.
    for (int i = static_cast<int>(exhaust.size()) - 1; i >= 0; i--) {
        ExhaustParticle& p = exhaust[i];
        p.position = Vector3Add(p.position, Vector3Scale(p.velocity, dt));
        p.life -= dt;
        if (p.life <= 0.0f) {
            exhaust[i] = exhaust.back();
            exhaust.pop_back();
        }
    }
}

void Player::SpawnExhaustParticles(Vector3 origin, Vector3 direction) {
    for (int n = 0; n < 3; n++) {
        // Seven draws per particle, always in this order.
        float ox = GetRandomValue(-5, 5) / 100.0f;
        float oy = GetRandomValue(-5, 5) / 100.0f;
        float speed = GetRandomValue(20, 50) / 10.0f;
        float jx = GetRandomValue(-15, 15) / 10.0f;
        float jy = GetRandomValue(-15, 15) / 10.0f;
        float life = GetRandomValue(15, 40) / 100.0f;
        float size = GetRandomValue(2, 6) / 100.0f;
        ExhaustParticle p = {};
        p.position = {origin.x + ox, origin.y + oy, origin.z};
        p.velocity = {jx - speed * direction.x, jy - speed * direction.y, -speed * direction.z};
        p.life = life;
        p.maxLife = life;
        p.size = size;
        exhaust.push_back(p);
    }
}

void Player::Draw(Camera3D camera) {
    DrawAt(camera, static_cast<float>(GetTime()), true);
}

void Player::DrawAt(Camera3D camera, float time, bool emitExhaust) {
    Vector3 forward = Vector3Normalize(Vector3Subtract(camera.target, camera.position));
    Vector3 ship = ShipWorldPosition(camera);

    if (emitExhaust) SpawnExhaustParticles(ship, forward);
    for (const ExhaustParticle& p : exhaust) {
        ExhaustLook look = ExhaustParticleLook(p);
        DrawCube(p.position, look.edge, look.edge, look.edge, look.color);
    }

    Vector3 viewDir = Vector3Negate(forward);
    float hue = shipHue;
    SetShaderValue(shipShader, timeLoc, &time, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shipShader, viewDirLoc, &viewDir, SHADER_UNIFORM_VEC3);
    SetShaderValue(shipShader, shipHueLoc, &hue, SHADER_UNIFORM_FLOAT);

    Matrix model = ShipTransform(forward, ship, rollAngle, pitchTilt, bankTilt);

    // Wing triangles are seen from both sides.
    rlDisableBackfaceCulling();
    DrawMesh(shipMesh, shipMaterial, model);
    rlEnableBackfaceCulling();

    // The ribbons ride in the ship's own frame, so they lean and roll with it.
    rlPushMatrix();
    rlMultMatrixf(MatrixToFloatV(model).v);
    float intensity = TrailIntensity(bankTilt, pitchTilt);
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

void Player::DrawGhostAt(Camera3D ghostCamera, const Player& ghost, float time) {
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
    SetBlendColor(ghostLight, ghostLight, ghostLight, 1.0f);
    rlSetBlendFactors(glConstantColor, glOne, glFuncAdd);
    BeginBlendMode(BLEND_CUSTOM);
    DrawMesh(shipMesh, shipMaterial, model);
    EndBlendMode();
    rlEnableBackfaceCulling();
    rlEnableDepthMask();
}
