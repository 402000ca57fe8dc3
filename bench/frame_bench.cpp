// Whole-game benchmark: plays a scripted run of the real Game under a display
// (xvfb-run gives Mesa's software renderer) with frame pacing off and prints
// medians and 95th percentiles.
//
//   frame_bench frames [WIDTH HEIGHT]  whole frames during a run with a late-run gate
//                                      field, and the split of a frame by step
//   frame_bench startup                process start to the first presented frame, by step
//   frame_bench soak [MINUTES]         resident memory over a paced run (default 10 minutes)
//
// Run it from a scratch directory: a detected run may write campaign_save.cfg.

#include "game.h"
#include "rlgl.h"
#include "shader_loader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" void glFinish(void);

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of every thread of the process (the renderer's own threads included).
double ProcessCpuMs()
{
    timespec ts = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return 1000.0 * static_cast<double>(ts.tv_sec) + 1e-6 * static_cast<double>(ts.tv_nsec);
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0.0;
    double p95 = 0.0;
};

Figures Summarise(std::vector<double> ms)
{
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

// Milliseconds since this process was started, from the kernel's own record.
double MsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22 (starttime, clock ticks since boot) comes after the command in parentheses.
    size_t close = text.rfind(')');
    const char* p = text.c_str() + close + 2;
    for (int field = 3; field < 22; field++) p = std::strchr(p, ' ') + 1;
    double startTicks = std::strtod(p, nullptr);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0.0;
    uptimeFile >> uptime;
    return (uptime - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
}

long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    }
    return -1;
}

// Makes the GPU finish what was issued, so a step's time includes its rendering.
void Finish()
{
    rlDrawRenderBatchActive();
    glFinish();
}

}  // namespace

// The game's own steps, reached from outside for timing.
struct GameProbe {
    Game& game;

    void Init() { game.Init(); }
    void Update() { game.Update(); }
    void Draw() { game.Draw(); }

    // A run already well under way: the late-run gate kinds and spacing.
    void StartLateRun(int sectors)
    {
        game.ResetGame();
        game.sectors = sectors;
    }

    // The ship is kept flying: a hit is scored as a pass so the field stays busy.
    void KeepFlying()
    {
        if (game.state == GameState::GAME_OVER) {
            game.state = GameState::PLAYING;
            DisableCursor();
        }
    }

    int GateCount() const { return static_cast<int>(game.gateManager.gates.size()); }

    // Game::Draw for a run, step by step, each step finished on the GPU and timed.
    void DrawSplit(std::vector<double>* steps)
    {
        int w = GetScreenWidth();
        int h = GetScreenHeight();
        float scale = static_cast<float>(h) / 450.0f;
        float behindHue = 0.0f, aheadHue = 0.0f, behindZ = 0.0f, aheadZ = 0.0f;
        Clock::time_point t = Clock::now();
        auto lap = [&](int step) {
            Finish();
            steps[step].push_back(MsSince(t));
            t = Clock::now();
        };

        game.gateManager.GetBracketingHues(game.camera.position.z, behindHue, aheadHue, behindZ, aheadZ);
        BeginTextureMode(game.sceneTarget);
        ClearBackground(BLACK);
        BeginMode3D(game.camera);
        lap(0);
        game.tunnel.Draw(game.camera, behindHue, aheadHue, behindZ, aheadZ);
        lap(1);
        game.tunnel.DrawDust(game.camera);
        lap(2);
        game.gateManager.Draw(game.camera);
        lap(3);
        game.player.Draw(game.camera);
        lap(4);
        EndMode3D();
        EndTextureMode();

        // Game::ComposeFrame's one-pass composition, step by step.
        game.RunBrightPass(w, h);
        lap(5);
        game.DrawSceneWithBloom(w, h);
        lap(6);
        game.DrawHUD(scale, w, h);
        lap(7);
        EndDrawing();
        lap(8);
    }

    // Game::Init's steps in its order, each timed.
    void InitSplit(std::vector<std::pair<const char*, double>>& steps)
    {
        Clock::time_point t = Clock::now();
        auto lap = [&](const char* name) {
            Finish();
            steps.emplace_back(name, MsSince(t));
            t = Clock::now();
        };
        InitWindow(800, 450, "Dazo - Riruvu Derude");
        SetExitKey(KEY_NULL);
        rlSetClipPlanes(0.01, 1000.0);
        game.settings.Load("settings.cfg");
        lap("window");
        game.audio.Init();
        lap("audio device and synthesis");
        game.tunnel.Init();
        lap("tunnel: atlas, tube mesh, shader");
        game.gateManager.Init();
        game.gateManager.atlasTexture = game.tunnel.GetAtlasTexture();
        lap("gates: plane mesh, shader");
        game.player.Init();
        lap("ship: mesh, shader");
        game.LoadBestScore();
        game.audio.PlayMenuMusic();
        lap("best score, menu music");
        game.RecreateRenderTextures(GetScreenWidth(), GetScreenHeight());
        lap("render targets");
        game.bloomShader = LoadShaderFiles(nullptr, "shaders/bloom.fs");
        game.resolutionLoc = GetShaderLocation(game.bloomShader, "resolution");
        lap("bloom shader");
        SetTargetFPS(60);
        game.Update();
        game.Draw();
        lap("first frame (update, draw, present)");
    }
};

namespace {

void PrintFigures(const char* name, const std::vector<double>& ms)
{
    Figures f = Summarise(ms);
    std::printf("  %-28s median %7.2f ms   p95 %7.2f ms\n", name, f.median, f.p95);
}

int BenchFrames(int width, int height)
{
    Game game;
    GameProbe probe{game};
    probe.Init();
    SetWindowSize(width, height);
    SetTargetFPS(0);
    probe.StartLateRun(30);

    // Fill the field ahead before measuring.
    for (int i = 0; i < 320; i++) {
        probe.Update();
        probe.KeepFlying();
        probe.Draw();
    }

    constexpr int frames = 240;
    std::vector<double> whole, update, draw, cpu;
    int mostGates = 0;
    for (int i = 0; i < frames; i++) {
        Clock::time_point start = Clock::now();
        double cpuStart = ProcessCpuMs();
        probe.Update();
        update.push_back(MsSince(start));
        probe.KeepFlying();
        Clock::time_point drawStart = Clock::now();
        probe.Draw();
        draw.push_back(MsSince(drawStart));
        whole.push_back(MsSince(start));
        cpu.push_back(ProcessCpuMs() - cpuStart);
        mostGates = std::max(mostGates, probe.GateCount());
    }

    const char* names[] = {"begin scene", "tunnel", "dust", "gates", "ship", "bloom bright pass",
                           "scene + bloom to window", "overlays (HUD)", "present"};
    constexpr int stepCount = sizeof names / sizeof names[0];
    std::vector<double> steps[stepCount];
    for (int i = 0; i < frames / 2; i++) {
        probe.Update();
        probe.KeepFlying();
        probe.DrawSplit(steps);
    }

    std::printf("frame at %d x %d during a run at 30 sectors (up to %d gates), pacing off:\n",
                GetScreenWidth(), GetScreenHeight(), mostGates);
    PrintFigures("whole frame", whole);
    PrintFigures("CPU time, all threads", cpu);
    PrintFigures("Update", update);
    PrintFigures("Draw (incl. present)", draw);
    std::printf(" split, each step finished on the GPU before the next:\n");
    for (int s = 0; s < stepCount; s++) PrintFigures(names[s], steps[s]);
    return 0;
}

int BenchStartup()
{
    Game game;
    GameProbe probe{game};
    std::vector<std::pair<const char*, double>> steps;
    double before = MsSinceProcessStart();
    probe.InitSplit(steps);
    double total = MsSinceProcessStart();
    std::printf("start-up, process start to the first presented frame: %.1f ms\n", total);
    std::printf("  %-40s %7.1f ms\n", "before main (loading, static init)", before);
    for (const auto& step : steps) std::printf("  %-40s %7.1f ms\n", step.first, step.second);
    return 0;
}

int BenchSoak(double minutes)
{
    Game game;
    GameProbe probe{game};
    probe.Init();
    probe.StartLateRun(30);
    Clock::time_point start = Clock::now();
    long startRss = -1;
    double nextReport = 0.0;
    long frames = 0;
    while (MsSince(start) < minutes * 60000.0) {
        probe.Update();
        probe.KeepFlying();
        probe.Draw();
        frames++;
        double elapsed = MsSince(start) / 60000.0;
        if (frames == 600) startRss = StatusKb("VmRSS:");
        if (elapsed >= nextReport) {
            std::printf("  %5.1f min  frame %7ld  resident %ld kB  peak %ld kB\n", elapsed, frames,
                        StatusKb("VmRSS:"), StatusKb("VmHWM:"));
            std::fflush(stdout);
            nextReport += 1.0;
        }
    }
    long endRss = StatusKb("VmRSS:");
    std::printf("soak: %ld frames in %.1f min; resident after warm-up %ld kB, at the end %ld kB "
                "(growth %ld kB), peak %ld kB\n",
                frames, minutes, startRss, endRss, endRss - startRss, StatusKb("VmHWM:"));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SetTraceLogLevel(LOG_WARNING);
    std::string mode = argc > 1 ? argv[1] : "frames";
    if (mode == "frames") {
        int w = argc > 3 ? std::atoi(argv[2]) : 800;
        int h = argc > 3 ? std::atoi(argv[3]) : 450;
        return BenchFrames(w, h);
    }
    if (mode == "startup") return BenchStartup();
    if (mode == "soak") return BenchSoak(argc > 2 ? std::atof(argv[2]) : 10.0);
    std::fprintf(stderr, "usage: %s frames [W H] | startup | soak [MINUTES]\n", argv[0]);
    return 2;
}
