// The game's gate shaders are written for speed: per-layer values in the vertex stage,
// glyph-cell hashes out of a table, patterns summed as plain numbers. Here the same
// gate scenes are drawn with them and with the straightforward shaders kept under
// tests/reference, which work everything out per fragment as the design states it,
// and the two frames must agree to within one 8-bit step in every channel of every
// pixel. Needs a display; the frames are saved under screenshots/ in the build dir.

#include "sim/gate.h"
#include "gate_rig.h"
#include "gate_shader_set.h"
#include "render/tunnel.h"

#include "raymath.h"
#include "rlgl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int screenWidth = 800;
constexpr int screenHeight = 450;
constexpr Color background = {12, 8, 20, 255};

std::string ScreenshotPath(const std::string& name)
{
    std::string dir = std::string(DAZO_BINARY_DIR) + "/screenshots";
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

std::string ReadSource(const char* relative)
{
    std::string path = std::string(DAZO_SOURCE_DIR) + "/" + relative;
    char* text = LoadFileText(path.c_str());
    if (text == nullptr) return {};
    std::string source = text;
    UnloadFileText(text);
    return source;
}

Camera3D LookingDownTheTunnel(float z)
{
    Vector2 c = Tunnel::GetCenter(z);
    Vector2 ahead = Tunnel::GetCenter(z - 10.0f);
    float roll = Tunnel::GetRoll(z);
    Camera3D camera = {};
    camera.position = {c.x, c.y, z};
    camera.target = {ahead.x, ahead.y, z - 10.0f};
    camera.up = {-std::sin(roll), std::cos(roll), 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    return camera;
}

Camera3D HeadOn(const Gate& gate, float distance)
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

template <typename Kind, typename... Args>
std::unique_ptr<Gate> OnPath(float z, float rotationSpeed, Args... args)
{
    Vector2 c = Tunnel::GetCenter(z);
    return std::make_unique<Kind>(c.x, c.y, z, rotationSpeed, args...);
}

// A hole shape the game never sets: the shader then cuts no hole at all.
PlateUniforms NoHole(float z)
{
    PlateUniforms plate;
    plate.holeShape = 3;
    plate.holeRect = {0.5f, 0.5f, 1.0f, 1.0f};
    plate.gateHue = Gate::GetHue(z);
    plate.passed = 0.0f;
    return plate;
}

// A field of gates, the camera and the clock to draw them at.
struct Scene {
    std::string name;
    std::function<void(GateManager&)> fill;
    std::function<Camera3D(const GateManager&)> camera;
    float time;
    bool noHole = false;  // the first gate drawn as a plate with NoHole's uniforms
};

std::vector<Scene> Scenes()
{
    std::vector<Scene> scenes;
    auto headOn = [](float distance) {
        return [distance](const GateManager& m) { return HeadOn(*m.gates[0], distance); };
    };
    auto one = [](std::function<std::unique_ptr<Gate>()> make) {
        return [make](GateManager& m) { m.gates.push_back(make()); };
    };
    const float z = -100.0f;
    // Every kind head-on; the bars and the ring do not use the plate shader, but
    // the frame they share with it must not change either.
    scenes.push_back({"standard", one([=] { return OnPath<StandardGate>(z, 0.0f, 1.2f, -0.8f, 2.0f, 2.0f); }),
                      headOn(14.0f), 3.0f});
    scenes.push_back({"standard_spinning",
                      one([=] { return OnPath<StandardGate>(z, 0.4f, 2.0f, 0.5f, 2.2f, 1.6f); }), headOn(12.0f), 2.5f});
    scenes.push_back({"circle_spinning", one([=] { return OnPath<CircleHoleGate>(z, -0.3f, -1.5f, 1.0f, 1.8f); }),
                      headOn(12.0f), 4.0f});
    scenes.push_back({"dual", one([=] { return OnPath<DualHoleGate>(z, 0.0f, 1.8f, 1.2f, -1.8f, -1.2f, 1.4f, 1.4f); }),
                      headOn(13.0f), 1.0f});
    scenes.push_back({"sweeper", one([=] { return OnPath<SweeperGate>(z, 0.35f, 0.3f, 0.5f); }), headOn(12.0f), 2.0f});
    scenes.push_back({"cross", one([=] { return OnPath<CrossGate>(z, -0.25f, 0.2f, 0.6f); }), headOn(12.0f), 3.0f});
    scenes.push_back({"shutter", one([=] { return OnPath<ShutterGate>(z, 0.0f, 0.0f); }), headOn(12.0f), 0.5f});
    scenes.push_back({"no_hole", one([=] { return OnPath<StandardGate>(z, 0.0f, 0.5f, 0.5f, 2.0f, 2.0f); }),
                      headOn(12.0f), 0.9f, true});
    // A passed plate flashes whiter.
    scenes.push_back({"passed", [=](GateManager& m) {
                          m.gates.push_back(OnPath<CircleHoleGate>(z, 0.2f, 1.0f, -1.0f, 1.5f));
                          m.gates[0]->passed = true;
                      },
                      headOn(11.0f), 5.2f});
    // The worst frame: the ship 3 ahead of the camera, just short of the plate.
    for (float t : {0.3f, 2.9f}) {
        scenes.push_back({"filling_the_view_t" + std::to_string(static_cast<int>(t * 10.0f)),
                          one([=] { return OnPath<StandardGate>(-1500.0f, 0.0f, 2.5f, 2.5f, 1.5f, 1.5f); }),
                          [](const GateManager& m) { return LookingDownTheTunnel(m.gates[0]->z + 3.2f); }, t});
    }
    // Deeper and deeper into the fog, out to the spawn distance.
    for (float distance : {5.0f, 25.0f, 45.0f, 69.0f}) {
        scenes.push_back({"fog_" + std::to_string(static_cast<int>(distance)),
                          one([=] { return OnPath<DualHoleGate>(z, 0.0f, 2.0f, 1.0f, -2.0f, -1.0f, 1.2f, 1.2f); }),
                          headOn(distance), 1.7f});
    }
    // A long session: the clock far from zero, where the beam's angle is coarse.
    scenes.push_back({"late_clock", one([=] { return OnPath<StandardGate>(z, 0.3f, -1.0f, 1.0f, 1.8f, 1.8f); }),
                      headOn(10.0f), 3671.37f});
    // The busiest field a late run spawns, at a few moments of the beam and the pulses.
    for (float t : {0.8f, 2.2f, 4.45f}) {
        scenes.push_back({"late_field_t" + std::to_string(static_cast<int>(t * 100.0f)), [t](GateManager& m) {
                              // A fixed roll of the dice per scene, so a failure can be replayed.
                              SetRandomSeed(static_cast<unsigned int>(t * 100.0f));
                              m.SetSpawnDensity(2.2f);
                              m.nextSpawnZ = -1203.0f;
                              m.SpawnGates(-1200.0f, 150);
                          },
                          [](const GateManager&) { return LookingDownTheTunnel(-1200.0f); }, t});
    }
    return scenes;
}

class GateReferenceGui : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        rig = new GateRig(screenWidth, screenHeight, "Dazo gate shader against its reference");
        tunnel = rig->tunnel.get();
        manager = rig->manager.get();
        renderer = rig->renderer.get();
        game = TakeFrom(*renderer);
        std::string vs = ReadSource("tests/reference/gate_reference.vs");
        std::string fs = ReadSource("tests/reference/gate_reference.fs");
        if (!vs.empty() && !fs.empty()) {
            Shader shader = LoadShaderFromMemory(vs.c_str(), fs.c_str());
            if (shader.id != 0 && shader.id != rlGetShaderIdDefault()) reference = Locate(shader);
        }
    }

    static void TearDownTestSuite()
    {
        Apply(*renderer, game);
        if (reference.shader.id != 0) UnloadShader(reference.shader);
        delete rig;
        rig = nullptr;
    }

    void TearDown() override
    {
        Apply(*renderer, game);
        manager->Reset();
    }

    static Image Render(const GateShaderSet& set, Camera3D camera, float time, const PlateUniforms* plate = nullptr)
    {
        Apply(*renderer, set);
        return rig->Render(camera, time, background, false, plate);
    }

    static GateRig* rig;
    static Tunnel* tunnel;
    static GateManager* manager;
    static GateRenderer* renderer;
    static GateShaderSet game;
    static GateShaderSet reference;
};

GateRig* GateReferenceGui::rig = nullptr;
Tunnel* GateReferenceGui::tunnel = nullptr;
GateManager* GateReferenceGui::manager = nullptr;
GateRenderer* GateReferenceGui::renderer = nullptr;
GateShaderSet GateReferenceGui::game;
GateShaderSet GateReferenceGui::reference;

TEST_F(GateReferenceGui, BothShadersAreBuilt)
{
    ASSERT_NE(reference.shader.id, 0u) << "tests/reference/gate_reference.{vs,fs} missing or not compiled";
    EXPECT_NE(game.shader.id, reference.shader.id);
    // The reference takes all its inputs as the design's uniforms.
    for (int loc : {reference.holeRectLoc, reference.holeRect2Loc, reference.holeShapeLoc, reference.gateHueLoc,
                    reference.passedLoc, reference.timeLoc, reference.cameraZLoc, reference.cameraPosLoc,
                    reference.fogEnabledLoc, reference.matModelLoc, reference.asciiAtlasLoc}) {
        EXPECT_GE(loc, 0);
    }
    EXPECT_EQ(reference.glyphCellsLoc, -1);
    EXPECT_GE(game.glyphCellsLoc, 0);
}

// The hashes the plate shows come from the GPU's own sine, as the reference's do; the
// CPU's sine lands on the same glyph in nearly every cell, which shows the table is
// the hash and not noise.
TEST_F(GateReferenceGui, GlyphCellsHoldThePlateHash)
{
    int same = 0;
    for (int j = 0; j < glyphCellSpan; j++) {
        for (int i = 0; i < glyphCellSpan; i++) {
            const GlyphCell& gpu = renderer->glyphCells[glyphCellSpan * j + i];
            GlyphCell cpu = HashGlyphCellOnCpu(i - 1, j - 1);
            EXPECT_GE(gpu.glyph, 0.0f);
            EXPECT_LE(gpu.glyph, 63.0f);
            EXPECT_EQ(gpu.glyph, std::floor(gpu.glyph));
            EXPECT_GE(gpu.cellSeed, 0.0f);
            EXPECT_LT(gpu.cellSeed, 1.0f);
            if (gpu.glyph == cpu.glyph && std::fabs(gpu.cellSeed - cpu.cellSeed) < 1e-3f) same++;
        }
    }
    EXPECT_GT(same, glyphCellCount * 9 / 10);
}

TEST_F(GateReferenceGui, EveryFrameWithinOneStepOfTheReference)
{
    ASSERT_NE(reference.shader.id, 0u);
    for (const Scene& scene : Scenes()) {
        SCOPED_TRACE(scene.name);
        manager->Reset();
        scene.fill(*manager);
        ASSERT_FALSE(manager->gates.empty());
        Camera3D camera = scene.camera(*manager);
        const PlateUniforms noHole = NoHole(manager->gates[0]->z);
        const PlateUniforms* plate = scene.noHole ? &noHole : nullptr;
        Image want = Render(reference, camera, scene.time, plate);
        Image got = Render(game, camera, scene.time, plate);

        const auto* a = static_cast<const unsigned char*>(want.data);
        const auto* b = static_cast<const unsigned char*>(got.data);
        int worst = 0;
        int worstAt = 0;
        int drawn = 0;
        Image diff = GenImageColor(screenWidth, screenHeight, BLACK);
        for (int n = 0; n < screenWidth * screenHeight; n++) {
            int d = 0;
            for (int c = 0; c < 4; c++) d = std::max(d, std::abs(a[4 * n + c] - b[4 * n + c]));
            if (d > worst) {
                worst = d;
                worstAt = n;
            }
            if (d > 0) {
                auto level = static_cast<unsigned char>(std::min(255, 60 * d));
                ImageDrawPixel(&diff, n % screenWidth, n / screenWidth, Color{level, level, level, 255});
            }
            if (a[4 * n] != background.r || a[4 * n + 1] != background.g || a[4 * n + 2] != background.b) drawn++;
        }
        // The comparison means something only where the gate covers the frame.
        EXPECT_GT(drawn, screenWidth * screenHeight / 100);
        EXPECT_LE(worst, 1) << "at pixel " << worstAt % screenWidth << ", " << worstAt / screenWidth;
        ExportImage(got, ScreenshotPath("gate_shader_" + scene.name + ".png").c_str());
        if (worst > 1) {
            ExportImage(want, ScreenshotPath("gate_shader_" + scene.name + "_reference.png").c_str());
            ExportImage(diff, ScreenshotPath("gate_shader_" + scene.name + "_diff.png").c_str());
        }
        UnloadImage(diff);
        UnloadImage(want);
        UnloadImage(got);
    }
}

}  // namespace
