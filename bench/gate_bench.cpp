// What the gate field costs per frame at 800 x 450: the gates alone, drawn into a
// scene-sized target and waited for on the GPU, with an empty frame's cost taken off.
// Prints median and 95th percentile in milliseconds for four cases: a late run's
// field as the game spawns it, the same inside the tunnel (its walls drawn first and
// untimed, so plate corners behind them fail the depth test as in the game), a field
// of nine plates, and the worst single frame, a plate filling the view just before
// the ship reaches it. Both wall-clock time and the process's CPU time (llvmpipe's
// threads included) are given: on a busy shared machine the second is the steadier
// figure, and on two free cores the wall time is about half of it.
// Usage: gate_bench [frames per case, default 300] [run|tunnel|plates|fill]

#include "app/game.h"
#include "render/gate_renderer.h"
#include "render/tunnel.h"

#include "raylib.h"
#include "rlgl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

extern "C" void glFinish(void);

namespace {

int frameCount = 300;  // per case; `gate_bench <frames> [case]` changes it

// The late run rolls its gates with this seed, so runs and both late-run cases
// meet the same field.
constexpr unsigned int lateRunSeed = 2026;

constexpr int screenWidth = 800;
constexpr int screenHeight = 450;

struct Figures {
    double median;
    double p95;
    double worst;
};

Figures Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<size_t>(q * static_cast<double>(ms.size() - 1))]; };
    return {at(0.5), at(0.95), ms.back()};
}

// A camera on the tunnel path at depth z, looking 10 ahead, banked with the tunnel.
Camera3D PathCamera(float z)
{
    Vector2 c = Tunnel::GetCenter(z);
    Vector2 ahead = Tunnel::GetCenter(z - 10.0f);
    float roll = Tunnel::GetRoll(z);
    Camera3D camera = {};
    camera.position = {c.x, c.y, z};
    camera.target = {ahead.x, ahead.y, z - 10.0f};
    camera.up = {-sinf(roll), cosf(roll), 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    return camera;
}

// One frame into the target, waited for; the gates are drawn only if asked.
// A gate field with its drawing, as the game holds the two.
struct BenchField : GateManager {
    GateRenderer renderer;
    void DrawAt(Camera3D camera, float time) { renderer.Draw(*this, camera, time); }
};

// CPU time of the whole process, llvmpipe's threads included: steadier than the wall
// clock on a shared machine, and about what the frame costs when the cores are free.
double ProcessCpuMs()
{
    timespec ts = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// One frame into the target, waited for; the gates are drawn only if asked.
void TimeFrame(RenderTexture2D target, BenchField& gates, Camera3D camera, float time, bool drawGates,
               Samples* into)
{
    double cpuStart = ProcessCpuMs();
    auto start = std::chrono::steady_clock::now();
    BeginTextureMode(target);
    ClearBackground(Color{15, 10, 18, 255});
    BeginMode3D(camera);
    if (drawGates) gates.DrawAt(camera, time);
    EndMode3D();
    EndTextureMode();
    glFinish();
    auto end = std::chrono::steady_clock::now();
    if (into == nullptr) return;
    into->wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    into->cpu.push_back(ProcessCpuMs() - cpuStart);
}

// The gates alone over the tunnel's walls: the walls are drawn and finished first,
// then only the gates are timed.
void TimeGatesInTunnel(RenderTexture2D target, Tunnel& tunnel, BenchField& gates, Camera3D camera, float time,
                       Samples* into)
{
    float behindHue = 0.0f, aheadHue = 0.0f, behindZ = 0.0f, aheadZ = 0.0f;
    gates.GetBracketingHues(camera.position.z, behindHue, aheadHue, behindZ, aheadZ);
    BeginTextureMode(target);
    ClearBackground(Color{15, 10, 18, 255});
    BeginMode3D(camera);
    tunnel.Draw(camera, behindHue, aheadHue, behindZ, aheadZ, static_cast<float>(GetTime()));
    rlDrawRenderBatchActive();
    glFinish();
    double cpuStart = ProcessCpuMs();
    auto start = std::chrono::steady_clock::now();
    gates.DrawAt(camera, time);
    rlDrawRenderBatchActive();
    glFinish();
    auto end = std::chrono::steady_clock::now();
    double cpu = ProcessCpuMs() - cpuStart;
    EndMode3D();
    EndTextureMode();
    into->wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    into->cpu.push_back(cpu);
}

void ReportAlone(const char* what, const Samples& gatesOnly)
{
    Figures wall = Summarise(gatesOnly.wall);
    Figures cpu = Summarise(gatesOnly.cpu);
    std::printf("%s\n", what);
    std::printf("  gates alone, wall ms: median %6.2f  p95 %6.2f  worst %6.2f\n", wall.median, wall.p95, wall.worst);
    std::printf("  gates alone, cpu ms, all threads: median %6.2f  p95 %6.2f  worst %6.2f\n", cpu.median, cpu.p95,
                cpu.worst);
}

void Report(const char* what, const Samples& withGates, const Samples& empty)
{
    Figures wall = Summarise(withGates.wall);
    Figures cpu = Summarise(withGates.cpu);
    Figures emptyWall = Summarise(empty.wall);
    Figures emptyCpu = Summarise(empty.cpu);
    std::printf("%s\n", what);
    std::printf("  wall ms: median %6.2f  p95 %6.2f  worst %6.2f   empty frame median %5.2f\n", wall.median,
                wall.p95, wall.worst, emptyWall.median);
    std::printf("  cpu ms, all threads: median %6.2f  p95 %6.2f  worst %6.2f   empty frame median %5.2f\n",
                cpu.median, cpu.p95, cpu.worst, emptyCpu.median);
    std::printf("  gates alone, wall ms: median %6.2f  p95 %6.2f\n", wall.median - emptyWall.median,
                wall.p95 - emptyWall.median);
}

// A late run: 150 sectors and more, the camera at full speed, the field kept up
// by the manager every frame.
void LateRunField(RenderTexture2D target, BenchField& gates)
{
    SetRandomSeed(lateRunSeed);
    gates.Reset();
    float cameraZ = -3000.0f;
    gates.nextSpawnZ = cameraZ - 35.0f;
    Samples withGates, empty;
    size_t most = 0;
    for (int frame = 0; frame < 3 * frameCount; frame++) {
        gates.SetSpawnDensity(2.2f);
        cameraZ -= 0.55f;
        gates.SpawnGates(cameraZ, 150);
        gates.RemoveOldGates(cameraZ);
        most = std::max(most, gates.gates.size());
        float time = static_cast<float>(frame) / 60.0f;
        Camera3D camera = PathCamera(cameraZ);
        TimeFrame(target, gates, camera, time, true, &withGates);
        if (frame % 3 == 0) TimeFrame(target, gates, camera, time, false, &empty);
    }
    char label[64];
    std::snprintf(label, sizeof(label), "late run, spawned mix (up to %zu gates)", most);
    Report(label, withGates, empty);
}

// The same late run inside the tunnel.
void LateRunInTunnel(RenderTexture2D target, Tunnel& tunnel, BenchField& gates)
{
    SetRandomSeed(lateRunSeed);
    gates.Reset();
    float cameraZ = -3000.0f;
    gates.nextSpawnZ = cameraZ - 35.0f;
    Samples gatesOnly;
    for (int frame = 0; frame < 3 * frameCount; frame++) {
        gates.SetSpawnDensity(2.2f);
        cameraZ -= 0.55f;
        gates.SpawnGates(cameraZ, 150);
        gates.RemoveOldGates(cameraZ);
        TimeGatesInTunnel(target, tunnel, gates, PathCamera(cameraZ), static_cast<float>(frame) / 60.0f, &gatesOnly);
    }
    ReportAlone("late run inside the tunnel, walls drawn first", gatesOnly);
}

// Nine plates 10 apart ahead of the camera, the costliest field the mix can roll.
void NinePlates(RenderTexture2D target, BenchField& gates)
{
    gates.Reset();
    float cameraZ = -2000.0f;
    for (int i = 0; i < 9; i++) {
        float z = cameraZ + 8.0f - 10.0f * static_cast<float>(i);
        Vector2 c = Tunnel::GetCenter(z);
        if (i % 3 == 0) gates.gates.push_back(std::make_unique<StandardGate>(c.x, c.y, z, 0.3f, 1.0f, -1.0f, 1.5f, 1.5f));
        if (i % 3 == 1) gates.gates.push_back(std::make_unique<CircleHoleGate>(c.x, c.y, z, -0.2f, -1.0f, 0.5f, 1.35f));
        if (i % 3 == 2) gates.gates.push_back(std::make_unique<DualHoleGate>(c.x, c.y, z, 0.0f, 2.0f, 1.0f, -2.0f, -1.0f, 1.05f, 1.05f));
    }
    Samples withGates, empty;
    for (int frame = 0; frame < frameCount; frame++) {
        float z = cameraZ - 0.02f * static_cast<float>(frame);
        Camera3D camera = PathCamera(z);
        float time = static_cast<float>(frame) / 60.0f;
        TimeFrame(target, gates, camera, time, true, &withGates);
        if (frame % 3 == 0) TimeFrame(target, gates, camera, time, false, &empty);
    }
    Report("nine plates ahead", withGates, empty);
}

// The ship is 3 ahead of the camera: at 3.2 the plate covers the whole view, and
// both of its layers run the plate shader over every pixel.
void PlateFillingTheView(RenderTexture2D target, BenchField& gates)
{
    gates.Reset();
    float gateZ = -1500.0f;
    Vector2 c = Tunnel::GetCenter(gateZ);
    gates.gates.push_back(std::make_unique<StandardGate>(c.x, c.y, gateZ, 0.0f, 2.5f, 2.5f, 1.5f, 1.5f));
    Samples withGates, empty;
    for (int frame = 0; frame < frameCount; frame++) {
        Camera3D camera = PathCamera(gateZ + 3.2f);
        float time = static_cast<float>(frame) / 60.0f;
        TimeFrame(target, gates, camera, time, true, &withGates);
        if (frame % 3 == 0) TimeFrame(target, gates, camera, time, false, &empty);
    }
    Report("plate filling the view (3.2 ahead)", withGates, empty);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1) frameCount = std::max(10, std::atoi(argv[1]));
    const char* only = argc > 2 ? argv[2] : "";
    auto wanted = [only](const char* name) { return only[0] == '\0' || std::strcmp(only, name) == 0; };
    SetTraceLogLevel(LOG_WARNING);
    KeepFreedMemory();  // as Game::Init does
    InitWindow(screenWidth, screenHeight, "Dazo gate benchmark");
    rlSetClipPlanes(0.01, 1000.0);
    RenderTexture2D target = LoadRenderTexture(screenWidth, screenHeight);
    {
        Tunnel tunnel;
        tunnel.Init();
        BenchField gates;
        gates.renderer.Init();
        gates.renderer.atlasTexture = tunnel.GetAtlasTexture();

        std::printf("gate field at %d x %d, renderer %s\n", screenWidth, screenHeight,
                    rlGetVersion() == RL_OPENGL_33 ? "OpenGL 3.3" : "other than OpenGL 3.3");
        // Draw a plate untimed first, so shader compilation is not counted.
        Vector2 c = Tunnel::GetCenter(-40.0f);
        gates.gates.push_back(std::make_unique<StandardGate>(c.x, c.y, -40.0f, 0.0f, 0.0f, 0.0f, 1.5f, 1.5f));
        for (int i = 0; i < 20; i++) TimeFrame(target, gates, PathCamera(-30.0f), 0.0f, true, nullptr);

        if (wanted("run")) LateRunField(target, gates);
        if (wanted("tunnel")) LateRunInTunnel(target, tunnel, gates);
        if (wanted("plates")) NinePlates(target, gates);
        if (wanted("fill")) PlateFillingTheView(target, gates);
    }
    UnloadRenderTexture(target);
    CloseWindow();
    return 0;
}
