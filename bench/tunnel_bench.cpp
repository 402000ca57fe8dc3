// Frame time of the tunnel plus its dust, as a run draws them, with frame pacing off.
// Prints the median and 95th percentile milliseconds per frame at 800 x 450 and
// 1280 x 720; with the straightforward reference fragment shader under tests/ for
// comparison. Run under a display (xvfb-run for the software renderer).

#include "raylib.h"
#include "rlgl.h"
#include "shader_loader.h"
#include "tunnel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int warmupFrames = 30;
constexpr int measuredFrames = 20;

// The camera as a run places it: on the tunnel axis, looking 10 units ahead.
Camera3D RunCamera(float z)
{
    Camera3D camera = {};
    Vector2 c = Tunnel::GetCenter(z);
    Vector2 c2 = Tunnel::GetCenter(z - 10.0f);
    float r = Tunnel::GetRoll(z);
    camera.position = Vector3{c.x, c.y, z};
    camera.target = Vector3{c2.x, c2.y, z - 10.0f};
    camera.up = Vector3{-sinf(r), cosf(r), 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    return camera;
}

struct Figures {
    double median;
    double p95;
};

Figures Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    double median = (n % 2 == 1) ? ms[n / 2] : 0.5 * (ms[n / 2 - 1] + ms[n / 2]);
    size_t i95 = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n))) - 1;
    return Figures{median, ms[std::min(i95, n - 1)]};
}

void ResizeTo(int width, int height)
{
    if (GetScreenWidth() == width && GetScreenHeight() == height) return;
    SetWindowSize(width, height);
    // Let the window system settle on the new size before measuring.
    for (int i = 0; i < 10; i++) {
        BeginDrawing();
        ClearBackground(BLACK);
        EndDrawing();
    }
}

// Draws one frame per call of `drawScene` and times whole frames, present included.
template <typename DrawScene>
Figures MeasureFrames(DrawScene drawScene)
{
    std::vector<double> ms;
    ms.reserve(measuredFrames);
    float z = 9.8f;
    double last = GetTime();
    for (int frame = 0; frame < warmupFrames + measuredFrames; frame++) {
        Camera3D camera = RunCamera(z);
        BeginDrawing();
        ClearBackground(BLACK);
        BeginMode3D(camera);
        drawScene(camera);
        EndMode3D();
        EndDrawing();
        double now = GetTime();
        if (frame >= warmupFrames) ms.push_back(1000.0 * (now - last));
        last = now;
        z -= 0.2f;  // a run's starting pace
    }
    return Summarise(ms);
}

// The tube drawn with an arbitrary fragment shader and the uniforms Tunnel::Draw sets.
class ReferenceTube {
public:
    ReferenceTube(const char* fragmentSource, Texture2D atlas)
    {
        mesh = Tunnel::GenTubeMesh(6.0f, 200.0f, 20.0f, 300, 32);
        shader = LoadShaderFromMemory(FindShaderSource("shaders/tunnel.vs"), fragmentSource);
        material = LoadMaterialDefault();
        material.shader = shader;
        material.maps[MATERIAL_MAP_DIFFUSE].texture = atlas;
        shader.locs[SHADER_LOC_MAP_DIFFUSE] = GetShaderLocation(shader, "asciiAtlas");
    }
    ~ReferenceTube()
    {
        UnloadShader(shader);
        material.shader = Shader{};
        material.maps[MATERIAL_MAP_DIFFUSE].texture.id = rlGetTextureIdDefault();
        UnloadMaterial(material);
        UnloadMesh(mesh);
    }
    ReferenceTube(const ReferenceTube&) = delete;
    ReferenceTube& operator=(const ReferenceTube&) = delete;

    void Draw(Camera3D camera)
    {
        float t = static_cast<float>(GetTime());
        Vector3 d = {camera.target.x - camera.position.x, camera.target.y - camera.position.y,
                     camera.target.z - camera.position.z};
        float len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        d = Vector3{d.x / len, d.y / len, d.z / len};
        float one = 1.0f;
        float behindHue = 200.0f;
        float aheadHue = 300.0f;
        float behindZ = camera.position.z + 10.0f;
        float aheadZ = camera.position.z - 25.0f;
        Set("cameraZ", &camera.position.z, SHADER_UNIFORM_FLOAT);
        Set("time", &t, SHADER_UNIFORM_FLOAT);
        Set("cameraPos", &camera.position, SHADER_UNIFORM_VEC3);
        Set("cameraDir", &d, SHADER_UNIFORM_VEC3);
        Set("fogEnabled", &one, SHADER_UNIFORM_FLOAT);
        Set("behindHue", &behindHue, SHADER_UNIFORM_FLOAT);
        Set("aheadHue", &aheadHue, SHADER_UNIFORM_FLOAT);
        Set("behindGateZ", &behindZ, SHADER_UNIFORM_FLOAT);
        Set("aheadGateZ", &aheadZ, SHADER_UNIFORM_FLOAT);
        rlDisableBackfaceCulling();
        DrawMesh(mesh, material, Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        rlEnableBackfaceCulling();
    }

private:
    void Set(const char* name, const void* value, int type)
    {
        SetShaderValue(shader, GetShaderLocation(shader, name), value, type);
    }

    Mesh mesh = {};
    Shader shader = {};
    Material material = {};
};

}  // namespace

int main()
{
    SetTraceLogLevel(LOG_WARNING);
    InitWindow(800, 450, "tunnel bench");
    rlSetClipPlanes(0.01, 1000.0);

    Tunnel tunnel;
    tunnel.Init();

    std::string referencePath = std::string(DAZO_SOURCE_DIR) + "/tests/reference/tunnel.fs";
    char* referenceSource = LoadFileText(referencePath.c_str());

    const int sizes[2][2] = {{800, 450}, {1280, 720}};
    std::printf("%-34s %10s %10s %10s\n", "scene", "size", "median ms", "p95 ms");
    for (const auto& size : sizes) {
        ResizeTo(size[0], size[1]);
        char sizeText[32];
        std::snprintf(sizeText, sizeof(sizeText), "%dx%d", GetRenderWidth(), GetRenderHeight());

        Figures game = MeasureFrames([&tunnel](Camera3D camera) {
            tunnel.Draw(camera, 200.0f, 300.0f, camera.position.z + 10.0f, camera.position.z - 25.0f);
            tunnel.DrawDust(camera);
        });
        std::printf("%-34s %10s %10.2f %10.2f\n", "tunnel + dust (game shaders)", sizeText, game.median, game.p95);

        if (referenceSource != nullptr) {
            ReferenceTube reference(referenceSource, tunnel.GetAtlasTexture());
            Figures ref = MeasureFrames([&reference](Camera3D camera) { reference.Draw(camera); });
            std::printf("%-34s %10s %10.2f %10.2f\n", "tunnel only (reference .fs)", sizeText, ref.median,
                        ref.p95);
        }
        std::fflush(stdout);
    }

    if (referenceSource != nullptr) UnloadFileText(referenceSource);
    CloseWindow();
    return 0;
}
