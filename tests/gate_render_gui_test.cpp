// Gates as drawn on the GPU: the plane mesh, the plate shader's colours, the glyph
// atlas really bound, and, above all, that what each kind draws is what its
// collision test judges at the same moment. Every scene is saved as a picture under
// screenshots/ in the build directory, to be looked at.

#include "sim/gate.h"
#include "gate_rig.h"
#include "render/shader_loader.h"
#include "render/tunnel.h"

#include "raymath.h"
#include "rlgl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int screenWidth = 800;
constexpr int screenHeight = 450;
// Nothing a gate draws comes near this colour, so a free point shows it exactly.
constexpr Color background = {255, 0, 40, 255};

Color Pixel(const Image& image, int x, int y)
{
    const auto* p = static_cast<const unsigned char*>(image.data) + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

int Difference(Color a, Color b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

std::string ScreenshotPath(const std::string& name)
{
    std::string dir = std::string(DAZO_BINARY_DIR) + "/screenshots";
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

// The shaders' HSV conversion, written from its definition, to check the GPU's against.
Vector3 ReferenceHsvToRgb(float h, float s, float v)
{
    float h6 = (h - 360.0f * std::floor(h / 360.0f)) / 60.0f;
    float c = v * s;
    float x = c * (1.0f - std::fabs(h6 - 2.0f * std::floor(h6 / 2.0f) - 1.0f));
    float m = v - c;
    Vector3 rgb;
    if (h6 < 1.0f) rgb = {c, x, 0.0f};
    else if (h6 < 2.0f) rgb = {x, c, 0.0f};
    else if (h6 < 3.0f) rgb = {0.0f, c, x};
    else if (h6 < 4.0f) rgb = {0.0f, x, c};
    else if (h6 < 5.0f) rgb = {x, 0.0f, c};
    else rgb = {c, 0.0f, x};
    return {rgb.x + m, rgb.y + m, rgb.z + m};
}

// One gate posed at a chosen moment, looked at head-on from 15 units in front.
struct Scene {
    const char* name;
    std::unique_ptr<Gate> (*make)();
    float time;
};

constexpr float gateZ = -100.0f;  // the tunnel is banked by about 0.24 there

Camera3D HeadOn(const Gate& gate, float distance = 15.0f)
{
    float roll = Tunnel::GetRoll(gate.z);
    Camera3D camera = {};
    camera.position = {gate.x, gate.y, gate.z + distance};
    camera.target = {gate.x, gate.y, gate.z};
    camera.up = {-std::sin(roll), std::cos(roll), 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    return camera;
}

// The first bar's angle of a sweeper or cross at time t, before the tunnel's roll.
float BarAngleAt(const Gate& gate, float t)
{
    float offset = gate.type == GateType::SWEEPER ? static_cast<const SweeperGate&>(gate).angleOffset
                                                  : static_cast<const CrossGate&>(gate).angleOffset;
    return offset + gate.rotationSpeed * t;
}

template <typename Kind, typename... Args>
std::unique_ptr<Gate> OnPath(float rotationSpeed, Args... args)
{
    Vector2 c = Tunnel::GetCenter(gateZ);
    return std::make_unique<Kind>(c.x, c.y, gateZ, rotationSpeed, args...);
}

const Scene scenes[] = {
    {"standard", [] { return OnPath<StandardGate>(0.0f, 1.2f, -0.8f, 2.0f, 2.0f); }, 3.0f},
    // Spinning at 0.4 rad/s: a whole radian turned at time 2.5.
    {"standard_spinning", [] { return OnPath<StandardGate>(0.4f, 2.0f, 0.5f, 2.2f, 1.6f); }, 2.5f},
    {"circle_spinning", [] { return OnPath<CircleHoleGate>(-0.3f, -1.5f, 1.0f, 1.8f); }, 4.0f},
    {"dual", [] { return OnPath<DualHoleGate>(0.0f, 1.8f, 1.2f, -1.8f, -1.2f, 1.4f, 1.4f); }, 1.0f},
    // Mid-turn: 0.3 + 0.35 * 2 = 1.0 radian.
    {"sweeper_midturn", [] { return OnPath<SweeperGate>(0.35f, 0.3f, 0.5f); }, 2.0f},
    {"cross_turning", [] { return OnPath<CrossGate>(-0.25f, 0.2f, 0.6f); }, 3.0f},
    // Opening radius about 2.25, then at its floor of 0.5.
    {"shutter_open", [] { return OnPath<ShutterGate>(0.0f, 0.0f); }, 0.5f},
    {"shutter_floor", [] { return OnPath<ShutterGate>(0.0f, -1.5707964f); }, 0.0f},
};

class GateRenderGui : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        rig = new GateRig(screenWidth, screenHeight, "Dazo gate drawing");
        tunnel = rig->tunnel.get();
        manager = rig->manager.get();
        renderer = rig->renderer.get();
        target = rig->target;
    }

    static void TearDownTestSuite()
    {
        delete rig;
        rig = nullptr;
    }

    void TearDown() override { manager->Reset(); }

    static Image Render(Camera3D camera, float time, bool withTunnel = false)
    {
        return rig->Render(camera, time, background, withTunnel);
    }

    static GateRig* rig;
    static Tunnel* tunnel;
    static GateManager* manager;
    static GateRenderer* renderer;
    static RenderTexture2D target;
};

GateRig* GateRenderGui::rig = nullptr;
Tunnel* GateRenderGui::tunnel = nullptr;
GateManager* GateRenderGui::manager = nullptr;
GateRenderer* GateRenderGui::renderer = nullptr;
RenderTexture2D GateRenderGui::target = {};

TEST_F(GateRenderGui, PlaneMeshShaderAndMaterialAreReady)
{
    const Mesh& mesh = renderer->planeMesh;
    EXPECT_NE(mesh.vaoId, 0u);
    ASSERT_EQ(mesh.vertexCount, 25);
    ASSERT_EQ(mesh.triangleCount, 32);
    EXPECT_EQ(mesh.colors, nullptr);
    EXPECT_EQ(mesh.tangents, nullptr);
    EXPECT_EQ(mesh.texcoords2, nullptr);
    for (int j = 0; j < 5; j++) {
        for (int i = 0; i < 5; i++) {
            int n = 5 * j + i;
            EXPECT_FLOAT_EQ(mesh.vertices[3 * n], -6.5f + 3.25f * i);
            EXPECT_FLOAT_EQ(mesh.vertices[3 * n + 1], -6.5f + 3.25f * j);
            EXPECT_EQ(mesh.vertices[3 * n + 2], 0.0f);
            EXPECT_FLOAT_EQ(mesh.texcoords[2 * n], 0.25f * i);
            EXPECT_FLOAT_EQ(mesh.texcoords[2 * n + 1], 0.25f * j);
            EXPECT_EQ(mesh.normals[3 * n + 2], 1.0f);
        }
    }
    // Every triangle faces +z, towards the approaching camera.
    for (int t = 0; t < 32; t++) {
        const unsigned short* idx = mesh.indices + 3 * t;
        Vector3 a = {mesh.vertices[3 * idx[0]], mesh.vertices[3 * idx[0] + 1], 0.0f};
        Vector3 b = {mesh.vertices[3 * idx[1]], mesh.vertices[3 * idx[1] + 1], 0.0f};
        Vector3 c = {mesh.vertices[3 * idx[2]], mesh.vertices[3 * idx[2] + 1], 0.0f};
        EXPECT_GT(Vector3CrossProduct(Vector3Subtract(b, a), Vector3Subtract(c, a)).z, 0.0f) << "triangle " << t;
    }
    EXPECT_EQ(mesh.indices[0], 0);
    EXPECT_EQ(mesh.indices[1], 1);
    EXPECT_EQ(mesh.indices[2], 5);
    EXPECT_EQ(mesh.indices[3], 1);
    EXPECT_EQ(mesh.indices[4], 6);
    EXPECT_EQ(mesh.indices[5], 5);

    EXPECT_NE(renderer->shader.id, rlGetShaderIdDefault());
    EXPECT_EQ(renderer->material.shader.id, renderer->shader.id);
    const int locations[] = {renderer->holeRectLoc, renderer->holeRect2Loc, renderer->holeShapeLoc,
                             renderer->gateHueLoc, renderer->passedLoc, renderer->timeLoc,
                             renderer->cameraZLoc, renderer->cameraPosLoc, renderer->fogEnabledLoc,
                             renderer->matModelLoc, renderer->asciiAtlasLoc};
    for (int loc : locations) EXPECT_GE(loc, 0);
    EXPECT_NE(renderer->atlasTexture.id, 0u);
}

// The gate shader's own hsvToRgb, lifted out of its source and run on the GPU over a
// sweep of hues, against the reference.
TEST_F(GateRenderGui, ShaderHsvToRgbMatchesTheReference)
{
    struct Known {
        float h, s, v;
        Vector3 rgb;
    };
    const Known known[] = {
        {180.0f, 0.9f, 1.0f, {0.1f, 1.0f, 1.0f}},
        {120.0f, 0.6f, 0.03f, {0.012f, 0.03f, 0.012f}},
        {-60.0f, 1.0f, 1.0f, {1.0f, 0.0f, 1.0f}},
        {300.0f, 1.0f, 1.0f, {1.0f, 0.0f, 1.0f}},
        {30.0f, 1.0f, 1.0f, {1.0f, 0.5f, 0.0f}},
        {765.0f, 1.0f, 1.0f, {1.0f, 0.75f, 0.0f}},
    };
    for (const Known& k : known) {
        Vector3 got = ReferenceHsvToRgb(k.h, k.s, k.v);
        EXPECT_NEAR(got.x, k.rgb.x, 1e-5f) << k.h;
        EXPECT_NEAR(got.y, k.rgb.y, 1e-5f) << k.h;
        EXPECT_NEAR(got.z, k.rgb.z, 1e-5f) << k.h;
    }

    // The plate works out its layer colours in the vertex stage, so that is where it lives.
    std::string source = FindShaderSource("shaders/gate.vs");
    size_t begin = source.find("vec3 hsvToRgb(");
    ASSERT_NE(begin, std::string::npos);
    size_t end = source.find("\n}\n", begin);
    ASSERT_NE(end, std::string::npos);
    std::string probe =
        "#version 330\n"
        "in vec2 fragTexCoord;\nin vec4 fragColor;\nout vec4 finalColor;\n"
        "uniform float hueStart;\nuniform float hueStep;\nuniform vec2 sv[9];\n" +
        source.substr(begin, end + 3 - begin) +
        "void main() {\n"
        "    int band = int(gl_FragCoord.y) / 50;\n"
        "    float h = hueStart + floor(gl_FragCoord.x) * hueStep;\n"
        "    finalColor = vec4(hsvToRgb(h, sv[band].x, sv[band].y), 1.0);\n"
        "}\n";
    Shader shader = LoadShaderFromMemory(nullptr, probe.c_str());
    ASSERT_NE(shader.id, rlGetShaderIdDefault()) << probe;
    const float hueStart = -360.0f;
    const float hueStep = 1.35f;  // 800 columns cover -360 to 720
    const Vector2 sv[9] = {{0.9f, 1.0f}, {0.6f, 0.03f}, {1.0f, 1.0f}, {0.55f, 0.08f}, {0.95f, 1.0f},
                           {0.0f, 0.5f}, {0.7f, 0.04f}, {0.3f, 0.8f}, {1.0f, 0.5f}};
    SetShaderValue(shader, GetShaderLocation(shader, "hueStart"), &hueStart, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, GetShaderLocation(shader, "hueStep"), &hueStep, SHADER_UNIFORM_FLOAT);
    SetShaderValueV(shader, GetShaderLocation(shader, "sv"), sv, SHADER_UNIFORM_VEC2, 9);

    BeginDrawing();
    BeginTextureMode(target);
    ClearBackground(BLACK);
    BeginShaderMode(shader);
    DrawRectangle(0, 0, screenWidth, screenHeight, WHITE);
    EndShaderMode();
    EndTextureMode();
    EndDrawing();
    // Unflipped: image row r is the fragment row with gl_FragCoord.y = r + 0.5.
    Image image = LoadImageFromTexture(target.texture);
    ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    int worst = 0;
    for (int y = 0; y < 450; y += 7) {
        for (int x = 0; x < screenWidth; x++) {
            Vector2 bandSv = sv[y / 50];
            Vector3 ref = ReferenceHsvToRgb(hueStart + static_cast<float>(x) * hueStep, bandSv.x, bandSv.y);
            Color want = {static_cast<unsigned char>(std::lround(ref.x * 255.0f)),
                          static_cast<unsigned char>(std::lround(ref.y * 255.0f)),
                          static_cast<unsigned char>(std::lround(ref.z * 255.0f)), 255};
            Color got = Pixel(image, x, y);
            int diff = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
            worst = std::max(worst, diff);
            if (diff > 1) {
                ADD_FAILURE() << "hue " << hueStart + x * hueStep << " s " << bandSv.x << " v " << bandSv.y
                              << " got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << " want "
                              << int(want.r) << "," << int(want.g) << "," << int(want.b);
                y = 450;
                break;
            }
        }
    }
    EXPECT_LE(worst, 1);
    UnloadImage(image);
    UnloadShader(shader);
}

// Points the collision test calls free show what lies behind the gate; points it calls
// solid show the plate, bar or ring. Points within 0.12 of a boundary are left out:
// the two plate layers and the boxes' depth shift edges by a few hundredths on screen.
TEST_F(GateRenderGui, DrawingAgreesWithCollision)
{
    constexpr float margin = 0.12f;
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        std::unique_ptr<Gate> owned = scene.make();
        const Gate& gate = *owned;
        manager->gates.push_back(std::move(owned));
        Camera3D camera = HeadOn(gate);
        Image image = Render(camera, scene.time);

        bool bar = gate.type == GateType::SWEEPER || gate.type == GateType::CROSS;
        bool plate = gate.type == GateType::STANDARD || gate.type == GateType::CIRCLE_HOLE ||
                     gate.type == GateType::DUAL_HOLE;
        // Plates fade out from radius 5.5 and the ring ends at 5.8; bars may be checked
        // past their ends, where they are free.
        float reach = plate ? 5.3f : (bar ? 6.4f : 5.6f);
        int free = 0, solid = 0;
        Image marked = ImageCopy(image);
        for (float a = -reach; a <= reach; a += 0.2f) {
            for (float b = -reach; b <= reach; b += 0.2f) {
                if (a * a + b * b > reach * reach) continue;
                bool hit = gate.CheckCollision(a, b, 0.0f, scene.time);
                bool settled = true;
                for (int k = 0; k < 8 && settled; k++) {
                    float phi = 0.785398f * k;
                    settled = gate.CheckCollision(a + margin * std::cos(phi), b + margin * std::sin(phi), 0.0f,
                                                  scene.time) == hit;
                }
                if (!settled) continue;
                // The bars' outer glow is 0.425 high either side; the solid band of a
                // thick bar may reach past it, where it cannot be seen.
                if (bar && hit) {
                    bool inGlow = false;
                    float theta = BarAngleAt(gate, scene.time);
                    for (float turn : {0.0f, 1.5707964f}) {
                        if (turn > 0.0f && gate.type == GateType::SWEEPER) break;
                        float v = -a * std::sin(theta + turn) + b * std::cos(theta + turn);
                        float u = a * std::cos(theta + turn) + b * std::sin(theta + turn);
                        if (std::fabs(v) < 0.425f - margin && std::fabs(u) < 5.8f - margin) inGlow = true;
                    }
                    if (!inGlow) continue;
                }
                Vector3 world = Tunnel::PlaceInCrossSection(a, b, gate.z);
                Vector2 px = GetWorldToScreenEx(world, camera, screenWidth, screenHeight);
                int x = static_cast<int>(px.x);
                int y = static_cast<int>(px.y);
                if (x < 1 || y < 1 || x >= screenWidth - 1 || y >= screenHeight - 1) continue;
                int diff = Difference(Pixel(image, x, y), background);
                if (hit) {
                    solid++;
                    EXPECT_GT(diff, 20) << "solid point (" << a << ", " << b << ") shows the background";
                } else {
                    free++;
                    EXPECT_LE(diff, 6) << "free point (" << a << ", " << b << ") is covered";
                }
                ImageDrawRectangle(&marked, x - 1, y - 1, 3, 3, hit ? BLACK : WHITE);
            }
        }
        // The shutter at its floor leaves only a handful of settled free points.
        EXPECT_GT(free, 5);
        EXPECT_GT(solid, 40);
        ExportImage(image, ScreenshotPath(std::string("gate_") + scene.name + ".png").c_str());
        ExportImage(marked, ScreenshotPath(std::string("gate_") + scene.name + "_points.png").c_str());
        UnloadImage(marked);
        UnloadImage(image);
        manager->Reset();
    }
}

// The glyph layer is there only if the atlas is really bound when the plates are
// drawn: the same plate over a blank atlas differs exactly by the glyphs.
TEST_F(GateRenderGui, PlatesShowTheAtlasGlyphs)
{
    RenderTexture2D blank = LoadRenderTexture(256, 256);
    BeginTextureMode(blank);
    ClearBackground(Color{0, 0, 0, 0});
    EndTextureMode();

    Vector2 c = Tunnel::GetCenter(gateZ);
    manager->gates.push_back(std::make_unique<StandardGate>(c.x, c.y, gateZ, 0.0f, 0.0f, 0.0f, 1.5f, 1.5f));
    Camera3D camera = HeadOn(*manager->gates[0], 9.0f);
    const float time = 1.0f;
    Image withGlyphs = Render(camera, time);
    Texture2D atlas = renderer->atlasTexture;
    renderer->atlasTexture = blank.texture;
    Image without = Render(camera, time);
    renderer->atlasTexture = atlas;

    Image mask = GenImageColor(screenWidth, screenHeight, BLACK);
    int glyphPixels = 0;
    for (int y = 0; y < screenHeight; y++) {
        for (int x = 0; x < screenWidth; x++) {
            if (Difference(Pixel(withGlyphs, x, y), Pixel(without, x, y)) > 12) {
                glyphPixels++;
                ImageDrawPixel(&mask, x, y, WHITE);
            }
        }
    }
    // The plate's neon saturates its main channel, so the glyphs show mostly where the
    // sweep beam lights them up: a few per cent of the view, never the whole plate.
    EXPECT_GT(glyphPixels, screenWidth * screenHeight / 100);
    EXPECT_LT(glyphPixels, screenWidth * screenHeight / 4);
    ExportImage(withGlyphs, ScreenshotPath("gate_glyphs.png").c_str());
    ExportImage(mask, ScreenshotPath("gate_glyph_mask.png").c_str());
    UnloadImage(mask);
    UnloadImage(withGlyphs);
    UnloadImage(without);
    UnloadRenderTexture(blank);
}

// Before the hand-over the manager binds no atlas, and draws all the same.
TEST_F(GateRenderGui, DrawsBeforeTheAtlasHandOver)
{
    Vector2 c = Tunnel::GetCenter(gateZ);
    manager->gates.push_back(std::make_unique<StandardGate>(c.x, c.y, gateZ, 0.0f, 0.0f, 0.0f, 1.5f, 1.5f));
    Texture2D atlas = renderer->atlasTexture;
    renderer->atlasTexture = Texture2D{};
    Camera3D camera = HeadOn(*manager->gates[0]);
    Image image = Render(camera, 0.5f);
    renderer->atlasTexture = atlas;
    EXPECT_EQ(renderer->material.maps[MATERIAL_MAP_DIFFUSE].texture.id, 0u);
    Vector2 solid = GetWorldToScreenEx(Tunnel::PlaceInCrossSection(3.0f, 0.0f, gateZ), camera, screenWidth, screenHeight);
    Vector2 hole = GetWorldToScreenEx(Tunnel::PlaceInCrossSection(0.0f, 0.0f, gateZ), camera, screenWidth, screenHeight);
    EXPECT_GT(Difference(Pixel(image, static_cast<int>(solid.x), static_cast<int>(solid.y)), background), 20);
    EXPECT_LE(Difference(Pixel(image, static_cast<int>(hole.x), static_cast<int>(hole.y)), background), 6);
    UnloadImage(image);
}

// Once passed, a plate's neon flashes towards white: for a green or cyan gate red rises.
TEST_F(GateRenderGui, APassedPlateTurnsWhiter)
{
    Vector2 c = Tunnel::GetCenter(gateZ);
    manager->gates.push_back(std::make_unique<StandardGate>(c.x, c.y, gateZ, 0.0f, 0.0f, 0.0f, 1.5f, 1.5f));
    Camera3D camera = HeadOn(*manager->gates[0]);
    double red[2] = {0.0, 0.0};
    for (int passed = 0; passed < 2; passed++) {
        manager->gates[0]->passed = passed == 1;
        Image image = Render(camera, 0.7f);
        for (int y = 0; y < screenHeight; y += 3) {
            for (int x = 0; x < screenWidth; x += 3) {
                Color p = Pixel(image, x, y);
                if (Difference(p, background) > 20) red[passed] += p.r;
            }
        }
        if (passed == 1) ExportImage(image, ScreenshotPath("gate_passed.png").c_str());
        UnloadImage(image);
    }
    EXPECT_GT(red[1], red[0] * 1.5);
}

// The plate shader written out on the CPU from its definition, glyphs left out (the
// test draws over a blank atlas). Returns false where the fragment is discarded.
struct PlateInputs {
    int holeShape;
    Vector4 holeRect;
    Vector4 holeRect2;
    float gateHue;
    float passed;
    float time;
    float cameraZ;
    Vector3 cameraPos;
};

float Ramp(float a, float b, float t)
{
    float u = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

float RectDistance(Vector2 p, Vector4 r)
{
    return std::min(std::min(std::fabs(p.x - (r.x - r.z)), std::fabs(p.x - (r.x + r.z))),
                    std::min(std::fabs(p.y - (r.y - r.w)), std::fabs(p.y - (r.y + r.w))));
}

bool InsideRect(Vector2 p, Vector4 r)
{
    return r.x - r.z < p.x && p.x < r.x + r.z && r.y - r.w < p.y && p.y < r.y + r.w;
}

// Also says whether the fragment sits so near an edge of the pattern (disc, hole,
// sweep head) that the GPU's rounding may put it on the other side.
bool ReferencePlate(Vector2 p, Vector3 world, const PlateInputs& in, Vector3& colour, float& alpha, bool& borderline)
{
    const float pi = 3.14159265f;
    float r = std::sqrt(p.x * p.x + p.y * p.y);
    borderline = std::fabs(r - 6.0f) < 0.03f;
    if (r > 6.0f) return false;
    float edgeFade = 1.0f - Ramp(5.5f, 6.0f, r);
    bool inside = false;
    float dHole = 999.0f;
    if (in.holeShape == 0) {
        inside = InsideRect(p, in.holeRect);
        dHole = RectDistance(p, in.holeRect);
    } else if (in.holeShape == 1) {
        float d = std::hypot(p.x - in.holeRect.x, p.y - in.holeRect.y);
        inside = d < in.holeRect.z;
        dHole = std::fabs(d - in.holeRect.z);
    } else if (in.holeShape == 2) {
        inside = InsideRect(p, in.holeRect) || InsideRect(p, in.holeRect2);
        dHole = std::min(RectDistance(p, in.holeRect), RectDistance(p, in.holeRect2));
    }
    borderline = borderline || dHole < 0.03f;
    if (inside) return false;

    Vector3 neon = ReferenceHsvToRgb(in.gateHue, 0.9f, 1.0f);
    Vector3 col = ReferenceHsvToRgb(in.gateHue, 0.6f, 0.03f);
    if (in.passed > 0.5f) neon = Vector3Add(neon, Vector3Scale(Vector3Subtract({1.0f, 1.0f, 1.0f}, neon), 0.35f));
    float angle = std::atan2(p.y, p.x);
    auto fract = [](float t) { return t - std::floor(t); };
    float ringMajor = std::fabs(fract(r + 0.5f) - 0.5f);
    float ringMinor = std::fabs(fract(2.0f * r + 0.5f) - 0.5f) * 0.5f;
    float rings = Ramp(0.04f, 0.0f, ringMajor) + 0.35f * Ramp(0.02f, 0.0f, ringMinor);
    col = Vector3Add(col, Vector3Scale(neon, rings * 0.35f));
    float sf = std::fabs(fract(angle * 12.0f / (2.0f * pi) + 0.5f) - 0.5f);
    float spokes = Ramp(0.03f, 0.0f, sf) * Ramp(0.3f, 1.5f, r);
    col = Vector3Add(col, Vector3Scale(neon, spokes * 0.3f));
    float shifted = in.time * 1.2f - angle + pi;
    float delta = shifted - 2.0f * pi * std::floor(shifted / (2.0f * pi)) - pi;
    borderline = borderline || std::fabs(delta) < 0.02f || std::fabs(delta - 2.0f) < 0.02f;
    float sweep = (delta >= 0.0f && delta < 2.0f) ? std::pow(1.0f - delta / 2.0f, 2.5f) : 0.0f;
    sweep *= Ramp(0.2f, 1.0f, r / 6.0f);
    col = Vector3Add(col, Vector3Scale(neon, sweep * 0.55f));
    // 9: the glyph term is zero over a blank atlas.
    float glowPulse = (0.6f + 0.4f * std::sin(in.time * 1.8f)) * (0.9f + 0.1f * std::sin(in.time * 7.0f + world.z * 0.3f));
    float gd = std::max(dHole, 0.01f);
    float glow = std::exp(-0.55f * gd) * 1.4f;
    col = Vector3Add(col, Vector3Scale(neon, glow * glowPulse));
    float lockRing = gd > 0.03f ? Ramp(0.25f, 0.05f, gd) : 0.0f;
    col = Vector3Add(col, Vector3Scale(neon, lockRing * glowPulse * 0.8f));
    float rim = std::exp(-1.3f * (6.0f - r)) * 0.7f;
    col = Vector3Add(col, Vector3Scale(neon, rim * glowPulse));
    float dist = Vector3Distance(world, in.cameraPos);
    float atten = 1.0f / (1.0f + 0.04f * dist + 0.003f * dist * dist);
    col = Vector3Scale(col, 0.5f + 1.5f * atten);
    col = Vector3Add(col, Vector3Scale(neon, (0.45f * glow + 0.35f * rim + 0.4f * sweep + 0.3f * lockRing) * glowPulse));
    alpha = 0.9f * edgeFade;
    float dz = std::fabs(world.z - in.cameraZ);
    float fog = std::clamp(1.0f - std::exp(-0.0009f * dz * dz), 0.0f, 1.0f);
    Vector3 fogColour = Vector3Add({0.015f, 0.01f, 0.03f}, ReferenceHsvToRgb(in.gateHue, 0.55f, 0.08f));
    col = Vector3Add(col, Vector3Scale(Vector3Subtract(fogColour, col), fog));
    alpha *= 1.0f - 0.5f * fog;
    colour = col;
    return true;
}

// Alpha blending into an 8-bit target, one layer at a time, as the GPU does it.
Vector3 BlendOver(Vector3 dst, Vector3 src, float alpha)
{
    auto channel = [alpha](float d, float s) {
        float v = std::clamp(s, 0.0f, 1.0f) * alpha + d * (1.0f - alpha);
        return std::round(v * 255.0f) / 255.0f;
    };
    return {channel(dst.x, src.x), channel(dst.y, src.y), channel(dst.z, src.z)};
}

// The whole plate, both layers blended, against the reference at pixels across it:
// colours, hole halo, rings, spokes, beam, lighting, fog and the passed flash.
TEST_F(GateRenderGui, PlateMatchesItsReference)
{
    RenderTexture2D blank = LoadRenderTexture(256, 256);
    BeginTextureMode(blank);
    ClearBackground(Color{0, 0, 0, 0});
    EndTextureMode();
    Texture2D atlas = renderer->atlasTexture;
    renderer->atlasTexture = blank.texture;

    struct PlateScene {
        const char* name;
        Gate* gate;
        PlateUniforms uniforms;
        float time;
        float distance;
    };
    Vector2 c = Tunnel::GetCenter(gateZ);
    auto* standard = new StandardGate(c.x, c.y, gateZ, 0.3f, 1.0f, -0.5f, 1.8f, 1.8f);
    auto* circle = new CircleHoleGate(c.x, c.y, gateZ, -0.2f, -1.0f, 1.5f, 1.6f);
    circle->passed = true;
    auto* dual = new DualHoleGate(c.x, c.y, gateZ, 0.0f, 2.0f, 1.0f, -2.0f, -1.0f, 1.2f, 1.2f);
    PlateScene plateScenes[] = {
        {"standard", standard, PlateUniformsOf(*standard), 2.3f, 12.0f},
        {"circle passed, farther in the fog", circle, PlateUniformsOf(*circle), 4.1f, 25.0f},
        {"dual, deep in the fog", dual, PlateUniformsOf(*dual), 0.7f, 45.0f},
    };
    const Vector3 bg = {background.r / 255.0f, background.g / 255.0f, background.b / 255.0f};
    for (const PlateScene& scene : plateScenes) {
        SCOPED_TRACE(scene.name);
        manager->gates.push_back(std::unique_ptr<Gate>(scene.gate));  // the field owns it from here
        const Gate& gate = *scene.gate;
        Camera3D camera = HeadOn(gate, scene.distance);
        Image image = Render(camera, scene.time);
        float turn = gate.rotationSpeed * scene.time + Tunnel::GetRoll(gate.z);
        PlateInputs in = {scene.uniforms.holeShape, scene.uniforms.holeRect, scene.uniforms.holeRect2,
                          scene.uniforms.gateHue, scene.uniforms.passed, scene.time,
                          camera.position.z, camera.position};
        // The reference at the pixel centre and a sixth of a pixel around it: the thin
        // rings and spokes are steep enough that the GPU's own rounding of the position
        // moves their colour by a few steps.
        auto expectedAt = [&](float sx, float sy, bool& borderline) {
            Ray ray = GetScreenToWorldRayEx({sx, sy}, camera, screenWidth, screenHeight);
            Vector3 expected = bg;
            for (float layerZ : {gate.z - 0.2f, gate.z + 0.2f}) {
                float t = (layerZ - ray.position.z) / ray.direction.z;
                Vector3 world = Vector3Add(ray.position, Vector3Scale(ray.direction, t));
                float dx = world.x - gate.x;
                float dy = world.y - gate.y;
                Vector2 local = {dx * std::cos(turn) + dy * std::sin(turn), -dx * std::sin(turn) + dy * std::cos(turn)};
                Vector3 colour;
                float alpha = 0.0f;
                bool edge = false;
                if (ReferencePlate(local, world, in, colour, alpha, edge)) expected = BlendOver(expected, colour, alpha);
                borderline = borderline || edge;
            }
            return expected;
        };
        int compared = 0;
        for (int y = 5; y < screenHeight; y += 23) {
            for (int x = 5; x < screenWidth; x += 23) {
                bool borderline = false;
                Vector3 low = {1.0f, 1.0f, 1.0f};
                Vector3 high = {0.0f, 0.0f, 0.0f};
                const float offsets[5][2] = {{0.0f, 0.0f}, {-0.17f, 0.0f}, {0.17f, 0.0f}, {0.0f, -0.17f}, {0.0f, 0.17f}};
                for (const auto& o : offsets) {
                    Vector3 e = expectedAt(x + 0.5f + o[0], y + 0.5f + o[1], borderline);
                    low = Vector3Min(low, e);
                    high = Vector3Max(high, e);
                }
                if (borderline) continue;
                Color got = Pixel(image, x, y);
                auto outside = [](int value, float lo, float hi) {
                    return value < std::lround(lo * 255.0f) - 2 || value > std::lround(hi * 255.0f) + 2;
                };
                compared++;
                EXPECT_FALSE(outside(got.r, low.x, high.x) || outside(got.g, low.y, high.y) ||
                             outside(got.b, low.z, high.z))
                    << "pixel " << x << ", " << y << " got " << int(got.r) << "," << int(got.g) << ","
                    << int(got.b) << " want " << low.x * 255.0f << "-" << high.x * 255.0f << ", "
                    << low.y * 255.0f << "-" << high.y * 255.0f << ", " << low.z * 255.0f << "-" << high.z * 255.0f;
            }
        }
        EXPECT_GT(compared, 200);
        UnloadImage(image);
        manager->Reset();
    }
    renderer->atlasTexture = atlas;
    UnloadRenderTexture(blank);
}

// The gates in the tunnel as a player sees them, one picture per kind, plus a whole
// field drawn far to near: for looking at.
TEST_F(GateRenderGui, GalleryInTheTunnel)
{
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        std::unique_ptr<Gate> gate = scene.make();
        float cameraZ = gate->z + 12.0f;
        manager->gates.push_back(std::move(gate));
        Vector2 c = Tunnel::GetCenter(cameraZ);
        Vector2 ahead = Tunnel::GetCenter(cameraZ - 10.0f);
        float roll = Tunnel::GetRoll(cameraZ);
        Camera3D camera = {};
        camera.position = {c.x, c.y, cameraZ};
        camera.target = {ahead.x, ahead.y, cameraZ - 10.0f};
        camera.up = {-std::sin(roll), std::cos(roll), 0.0f};
        camera.fovy = 45.0f;
        camera.projection = CAMERA_PERSPECTIVE;
        Image image = Render(camera, scene.time, true);
        // The middle of the view shows the gate, not only the clear colour.
        int covered = 0;
        for (int y = 100; y < 350; y += 5) {
            for (int x = 200; x < 600; x += 5) {
                if (Difference(Pixel(image, x, y), background) > 20) covered++;
            }
        }
        EXPECT_GT(covered, 100);
        ExportImage(image, ScreenshotPath(std::string("tunnel_") + scene.name + ".png").c_str());
        UnloadImage(image);
        manager->Reset();
    }

    // The densest field of a late run, spawned ahead of the camera.
    manager->Reset();
    manager->SetSpawnDensity(2.2f);
    float cameraZ = -1200.0f;
    manager->nextSpawnZ = cameraZ - 8.0f;
    manager->SpawnGates(cameraZ, 150);
    EXPECT_GE(manager->gates.size(), 7u);
    Vector2 c = Tunnel::GetCenter(cameraZ);
    Vector2 ahead = Tunnel::GetCenter(cameraZ - 10.0f);
    float roll = Tunnel::GetRoll(cameraZ);
    Camera3D camera = {};
    camera.position = {c.x, c.y, cameraZ};
    camera.target = {ahead.x, ahead.y, cameraZ - 10.0f};
    camera.up = {-std::sin(roll), std::cos(roll), 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    Image field = Render(camera, 2.0f, true);
    ExportImage(field, ScreenshotPath("tunnel_field.png").c_str());
    UnloadImage(field);
}

}  // namespace
