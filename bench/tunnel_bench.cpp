// Frame time of the tunnel plus its dust, as a run draws them, with frame pacing off.
// Prints the median and 95th percentile milliseconds per frame at 800 x 450 and
// 1280 x 720; with the straightforward reference fragment shader under tests/ for
// comparison and a do-nothing fragment stage as the floor. Run under a display
// (xvfb-run for the software renderer).

#include "app/game.h"
#include "raylib.h"
#include "rlgl.h"
#include "render/shader_loader.h"
#include "tube_rig.h"
#include "render/tunnel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int warmupFrames = 10;
constexpr int blockFrames = 40;  // frames per block; the scenes take turns block by block
constexpr int rounds = 6;

// The same tube with a fragment stage that does nothing: the floor under the shading.
constexpr const char* flatFragment =
    "#version 330\nin vec3 fragWorldPos;\nout vec4 finalColor;\n"
    "void main() { finalColor = vec4(0.1, 0.0, 0.2, 1.0); }\n";

double ProcessCpuSeconds()
{
    timespec ts = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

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
    double best;  // the least disturbed frame, a hint when the machine is busy
};

Figures Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    double median = (n % 2 == 1) ? ms[n / 2] : 0.5 * (ms[n / 2 - 1] + ms[n / 2]);
    size_t i95 = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n))) - 1;
    return Figures{median, ms[std::min(i95, n - 1)], ms[0]};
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

struct Samples {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;  // this process's CPU time, the renderer's threads included
};

// Draws frames with `drawScene` from a camera flying the run's path, and times whole
// frames, present included. Each call continues the flight from `z`.
template <typename DrawScene>
void MeasureBlock(DrawScene drawScene, float& z, int frames, Samples* samples)
{
    double lastWall = GetTime();
    double lastCpu = ProcessCpuSeconds();
    for (int frame = 0; frame < frames; frame++) {
        Camera3D camera = RunCamera(z);
        BeginDrawing();
        ClearBackground(BLACK);
        BeginMode3D(camera);
        drawScene(camera);
        EndMode3D();
        EndDrawing();
        double wall = GetTime();
        double cpu = ProcessCpuSeconds();
        if (samples != nullptr) {
            samples->wallMs.push_back(1000.0 * (wall - lastWall));
            samples->cpuMs.push_back(1000.0 * (cpu - lastCpu));
        }
        lastWall = wall;
        lastCpu = cpu;
        z -= 0.2f;  // a run's starting pace
    }
}

// Everything on the GPU is released before the window closes.
void RunBenchmarks(const char* variantPath, bool smallOnly)
{
    Tunnel tunnel;
    tunnel.Init();

    std::string referencePath = std::string(DAZO_SOURCE_DIR) + "/tests/reference/tunnel.fs";
    if (variantPath != nullptr) referencePath = variantPath;
    char* referenceSource = LoadFileText(referencePath.c_str());
    const char* secondName = variantPath != nullptr ? "tunnel only (variant .fs)" : "tunnel only (reference .fs)";

    const int sizes[2][2] = {{800, 450}, {1280, 720}};
    std::printf("%-30s %9s %10s %10s %10s %10s %10s\n", "scene", "size", "median ms", "p95 ms", "best ms",
                "cpu med ms", "cpu p95 ms");
    for (const auto& size : sizes) {
        if (smallOnly && size[0] != 800) continue;
        ResizeTo(size[0], size[1]);
        char sizeText[32];
        std::snprintf(sizeText, sizeof(sizeText), "%dx%d", GetRenderWidth(), GetRenderHeight());

        auto drawGame = [&tunnel](Camera3D camera) {
            float now = static_cast<float>(GetTime());
            tunnel.Draw(camera, 200.0f, 300.0f, camera.position.z + 10.0f, camera.position.z - 25.0f, now);
            tunnel.DrawDust(camera, now);
        };
        TubeRig reference(referenceSource != nullptr ? referenceSource : flatFragment, tunnel.GetAtlasTexture());
        TubeRig flat(flatFragment, tunnel.GetAtlasTexture());
        auto drawReference = [&reference](Camera3D camera) {
            reference.Draw(UniformsFor(camera, static_cast<float>(GetTime())));
        };
        auto drawFlat = [&flat](Camera3D camera) { flat.Draw(UniformsFor(camera, static_cast<float>(GetTime()))); };

        // Taking turns block by block spreads the machine's other load evenly.
        Samples game, ref, floor;
        float zGame = 9.8f, zRef = 9.8f, zFlat = 9.8f;
        MeasureBlock(drawGame, zGame, warmupFrames, nullptr);
        MeasureBlock(drawReference, zRef, warmupFrames, nullptr);
        MeasureBlock(drawFlat, zFlat, warmupFrames, nullptr);
        for (int round = 0; round < rounds; round++) {
            MeasureBlock(drawGame, zGame, blockFrames, &game);
            if (referenceSource != nullptr) MeasureBlock(drawReference, zRef, blockFrames, &ref);
            MeasureBlock(drawFlat, zFlat, blockFrames, &floor);
        }
        auto print = [&sizeText](const char* name, const Samples& s) {
            if (s.wallMs.empty()) return;
            Figures wall = Summarise(s.wallMs);
            Figures cpu = Summarise(s.cpuMs);
            std::printf("%-30s %9s %10.2f %10.2f %10.2f %10.2f %10.2f\n", name, sizeText, wall.median, wall.p95,
                        wall.best, cpu.median, cpu.p95);
        };
        print("tunnel + dust (game)", game);
        print(secondName, ref);
        print("tunnel only (flat .fs)", floor);
        std::fflush(stdout);
    }

    if (referenceSource != nullptr) UnloadFileText(referenceSource);
}

}  // namespace

// Arguments: [--small] [fragment shader file to measure in place of the reference]
int main(int argc, char** argv)
{
    const char* variantPath = nullptr;
    bool smallOnly = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--small") == 0) smallOnly = true;
        else variantPath = argv[i];
    }
    SetTraceLogLevel(LOG_WARNING);
    KeepFreedMemory();  // as Game::Init does
    InitWindow(800, 450, "tunnel bench");
    rlSetClipPlanes(0.01, 1000.0);
    RunBenchmarks(variantPath, smallOnly);
    CloseWindow();
    return 0;
}
