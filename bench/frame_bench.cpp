// Whole-game benchmark: plays a scripted run of the real Game under a display
// (xvfb-run gives Mesa's software renderer) with frame pacing off and prints
// medians and 95th percentiles.
//
//   frame_bench frames [WIDTH HEIGHT [SCALE]]
//                                      whole frames during a run with a late-run gate
//                                      field, side by side with a reference frame, and
//                                      the split of a frame by step; the scene at SCALE
//                                      of the window, or at its size
//   frame_bench paced [WIDTH HEIGHT [SECONDS [full]]]
//                                      frames drawn per second with the game's own
//                                      pacing on, over a late run (default 30 s), with
//                                      dynamic resolution as the game runs it, or with
//                                      "full" as --full-resolution runs it
//   frame_bench quality [WIDTH HEIGHT [DIR [SCALE]]]
//                                      the frame the player sees against the exact frame
//                                      at a few moments of a late seeded run, after the
//                                      resolution scaler has settled (or at SCALE): PSNR
//                                      and SSIM on luma, the worst moment's; DIR (or -)
//                                      keeps the pictures
//   frame_bench idle [WIDTH HEIGHT [SECONDS]]
//                                      the share of one core the boot menu, the setup
//                                      screen and a paused run take, paced as the game is
//   frame_bench startup                process start to the first presented frame, by step
//   frame_bench soak [MINUTES]         resident memory over a paced run (default 10 minutes)
//
// Run it from a scratch directory: a detected run may write campaign_save.cfg.

#include "game_probe.h"
#include "gate_shader_set.h"
#include "image_quality.h"
#include "read_back.h"
#include "rlgl.h"
#include "render/shader_loader.h"
#include "render/tunnel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <sys/resource.h>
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

// Page faults the process has taken so far without reading a disk: memory handed
// back to the kernel and touched again is what they count, every one a trip into it.
long MinorFaults()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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

// The game's own steps, reached through its public interface for timing.
struct BenchProbe : GameProbe {
    // Frames as fast as they are drawn, without waiting for their 60 Hz slot.
    void Unpace() { game.SetFramePacing(false); }
    // The screens drawn by parts presented by their boxes where the window can, or swapped whole.
    void PresentByBoxes(bool on) { game.SetBoxPresents(on); }
    bool PresentedByBoxes() const { return !game.PresentedBoxes().empty(); }
    // A run already well under way: the late-run gate kinds and spacing.
    void StartLateRun(int sectors) { StartRun(sectors); }

    // The ship is kept flying: a hit is scored as a pass so the field stays busy.
    void KeepFlying()
    {
        if (State() == GameState::GAME_OVER) {
            Show(GameState::PLAYING);
            game.GameSession().Run().detected = false;
            DisableCursor();
        }
    }

    // A late run on the session's seed: the same gates every time.
    void StartSeededLateRun(uint32_t seed, int sectors)
    {
        game.SetSessionSeed(seed);
        // The run alone: an earlier attempt's ghost would differ from one start to the next.
        ChangeSettings([](Settings& s) { s.ghost = GhostMode::OFF; });
        game.StartRunOfKind(Session::RunKind::SEEDED);
        Sectors() = sectors;
    }
    // Every Update runs exactly one step of the run.
    void OneStepPerUpdate() { game.FixFrameTime(stepSeconds); }
    // Stops the scene's clock at `time` (the walls' shimmer, the dust, the ship) while
    // the run itself goes on being drawn as a run; Thaw gives it back the program clock.
    void FreezeSceneAt(float time) { game.FreezeSceneAt(time); }
    void ThawScene() { game.ThawScene(); }
    float SceneTime() const { return game.SceneTime(); }
    ResolutionScaler Scaler() const { return game.Frames().Scaler(); }
    void SetScaler(const ResolutionScaler& scaler)
    {
        game.Frames().SetScaler(scaler, GetScreenWidth(), GetScreenHeight());
    }

    // The world of the run as Draw3DScene has it, apart from the tunnel, which the
    // caller draws: the dust, the gates with the given shader set, and the ship
    // without new exhaust. Inside BeginMode3D.
    void DrawRunWorldBesideTunnel(const GateShaderSet& gates, float sceneTime)
    {
        World& world = game.GameWorld();
        const RunState& run = game.GameSession().Run();
        world.tunnel.DrawDust(run.camera, sceneTime);
        GateShaderSet own = TakeFrom(world.gates);
        Apply(world.gates, gates);
        world.gates.Draw(run.gates, run.camera, game.ClockTime());
        Apply(world.gates, own);
        world.exhaust.Draw();
        world.ship.Draw(run.player, run.camera, sceneTime);
    }
    // This frame with the floor's tube and gate shaders (FloorFrame), and the dust, the
    // ship, the bright pass, the composition, the HUD and the present as the game has them.
    void DrawFloor(Mesh tube, Material tubeMaterial, const GateShaderSet& gates)
    {
        int w = GetScreenWidth();
        int h = GetScreenHeight();
        float scale = static_cast<float>(h) / 450.0f;
        float t = game.SceneTime();
        Shader tubeShader = tubeMaterial.shader;
        Camera3D camera = game.GameSession().Run().camera;
        SetShaderValue(tubeShader, GetShaderLocation(tubeShader, "cameraZ"), &camera.position.z, SHADER_UNIFORM_FLOAT);
        SetShaderValue(tubeShader, GetShaderLocation(tubeShader, "time"), &t, SHADER_UNIFORM_FLOAT);
        FramePipeline& frames = game.Frames();
        SceneTargets targets = frames.ActiveTargets();
        BeginTextureMode(targets.scene);
        ClearBackground(sceneClear);
        BeginMode3D(camera);
        rlDisableBackfaceCulling();
        DrawMesh(tube, tubeMaterial, Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        rlEnableBackfaceCulling();
        DrawRunWorldBesideTunnel(gates, t);
        EndMode3D();
        EndTextureMode();
        frames.ComposeFrame(w, h);
        DrawHUD(game.Hud(), scale, w, h);
        EndDrawing();
    }
    void DrawHud()
    {
        float scale = static_cast<float>(GetScreenHeight()) / 450.0f;
        DrawHUD(game.Hud(), scale, GetScreenWidth(), GetScreenHeight());
    }

    // Screens without a run in motion.
    // P, as the player pauses a run.
    void PauseRun()
    {
        ShellInput pause;
        pause.pause = true;
        game.UpdateState(pause, GetScreenWidth(), GetScreenHeight());
    }
    bool InMenu() const { return State() == GameState::MENU; }

    int GateCount() const { return static_cast<int>(Gates().gates.size()); }
    Texture2D AtlasTexture() const { return game.GameWorld().tunnel.GetAtlasTexture(); }
    int ScaleStep() const { return game.Frames().Scaler().Step(); }
    float Scale() const { return game.Frames().Scaler().Scale(); }
    Camera3D CameraNow() const { return Camera(); }
    void Bracketing(float* hues)
    {
        Gates().GetBracketingHues(Camera().position.z, hues[0], hues[1], hues[2], hues[3]);
    }

    // Game::Draw for a run, step by step, each step finished on the GPU and timed.
    void DrawSplit(std::vector<double>* steps, std::vector<double>* stepsCpu)
    {
        int w = GetScreenWidth();
        int h = GetScreenHeight();
        float scale = static_cast<float>(h) / 450.0f;
        World& world = game.GameWorld();
        RunState& run = game.GameSession().Run();
        FramePipeline& frames = game.Frames();
        float behindHue = 0.0f, aheadHue = 0.0f, behindZ = 0.0f, aheadZ = 0.0f;
        Clock::time_point t = Clock::now();
        double cpu = ProcessCpuMs();
        auto lap = [&](int step) {
            Finish();
            steps[step].push_back(MsSince(t));
            stepsCpu[step].push_back(ProcessCpuMs() - cpu);
            t = Clock::now();
            cpu = ProcessCpuMs();
        };

        run.gates.GetBracketingHues(run.camera.position.z, behindHue, aheadHue, behindZ, aheadZ);
        SceneTargets targets = frames.ActiveTargets();
        BeginTextureMode(targets.scene);
        ClearBackground(BLACK);
        BeginMode3D(run.camera);
        lap(0);
        float now = static_cast<float>(GetTime());
        world.tunnel.Draw(run.camera, behindHue, aheadHue, behindZ, aheadZ, now);
        lap(1);
        world.tunnel.DrawDust(run.camera, now);
        lap(2);
        world.gates.Draw(run.gates, run.camera, static_cast<float>(GetTime()));
        lap(3);
        world.exhaust.EmitAt(run.camera);
        world.exhaust.Draw();
        world.ship.Draw(run.player, run.camera, static_cast<float>(GetTime()));
        lap(4);
        EndMode3D();
        EndTextureMode();

        // The pipeline's one-pass composition, step by step: a scaled scene is composed
        // at its own size and stretched over the window, also by a filtered framebuffer
        // blit to compare, which the quad's stretch then draws over.
        frames.RunBrightPass(targets);
        lap(5);
        bool scaled = targets.width != w || targets.height != h;
        if (scaled) {
            RenderTexture2D composed = frames.ScaledComposed();
            BeginTextureMode(composed);
            frames.DrawSceneWithBloom(targets, targets.width, targets.height);
            EndTextureMode();
            lap(6);
            BeginDrawing();
            BlitStretch(composed, targets, w, h, true);
            lap(8);
            BlitStretch(composed, targets, w, h, false);
            lap(11);
            Rectangle source = {0.0f, 0.0f, static_cast<float>(targets.width), -static_cast<float>(targets.height)};
            Rectangle window = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
            rlDisableColorBlend();
            DrawTexturePro(composed.texture, source, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
            rlDrawRenderBatchActive();
            rlEnableColorBlend();
            lap(7);
        } else {
            BeginDrawing();
            frames.DrawSceneWithBloom(targets, w, h);
            lap(6);
        }
        DrawHUD(game.Hud(), scale, w, h);
        lap(9);
        EndDrawing();
        lap(10);
    }

    // The composed scaled scene stretched over the window by glBlitFramebuffer with
    // linear filtering, the alternative to the game's textured quad.
    void BlitStretch(RenderTexture2D composed, const SceneTargets& targets, int w, int h, bool filtered)
    {
        using BlitFn = void (*)(int, int, int, int, int, int, int, int, unsigned int, unsigned int);
        static const auto blit = reinterpret_cast<BlitFn>(glfwGetProcAddress("glBlitFramebuffer"));
        constexpr unsigned int colourBufferBit = 0x00004000;
        constexpr unsigned int linear = 0x2601;
        rlDrawRenderBatchActive();
        rlBindFramebuffer(RL_READ_FRAMEBUFFER, composed.id);
        blit(0, 0, targets.width, targets.height, 0, 0, w, h, colourBufferBit, filtered ? linear : 0x2600);
        rlBindFramebuffer(RL_READ_FRAMEBUFFER, 0);
    }

    // Game::Init's steps in its order, each timed, then the first frame.
    void InitSplit(std::vector<std::pair<const char*, double>>& steps)
    {
        Clock::time_point t = Clock::now();
        auto lap = [&](const char* name) {
            Finish();
            steps.emplace_back(name, MsSince(t));
            t = Clock::now();
        };
        game.Init(lap);
        game.Update();
        game.Draw();
        lap("first frame (update, draw, present)");
    }
};

namespace {

void PrintFigures(const char* name, const std::vector<double>& ms)
{
    Figures f = Summarise(ms);
    std::printf("  %-36s median %7.2f ms   p95 %7.2f ms\n", name, f.median, f.p95);
}

std::string ReadSource(const char* relativePath)
{
    std::ifstream file(std::string(DAZO_SOURCE_DIR) + "/" + relativePath);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A yardstick drawn beside the game in the same process, so that the machine's drift
// cancels out of the ratio: the straightforward tunnel shader of tests/reference on
// the full tube, the 81-tap bright pass and the two-pass composition (a copy of the
// scene onto the window, then the bloom added over it), no gates, no ship, no HUD.
// The same pieces, with the gates, dust, ship and HUD added, make the exact frame.
class ReferenceFrame {
public:
    ReferenceFrame(Texture2D atlas, int width, int height) : w(width), h(height)
    {
        std::string tunnelSource = ReadSource("tests/reference/tunnel.fs");
        std::string bloomSource = ReadSource("tests/reference/bloom.fs");
        tube = Tunnel::GenTubeMesh(6.0f, 200.0f, 20.0f, 300, 32);
        tunnelShader = LoadShaderFromMemory(FindShaderSource("shaders/tunnel.vs"), tunnelSource.c_str());
        bloomShader = LoadShaderFromMemory(nullptr, bloomSource.c_str());
        ready = !tunnelSource.empty() && !bloomSource.empty() &&
                tunnelShader.id != rlGetShaderIdDefault() && bloomShader.id != rlGetShaderIdDefault();
        material = LoadMaterialDefault();
        material.shader = tunnelShader;
        material.maps[MATERIAL_MAP_DIFFUSE].texture = atlas;
        tunnelShader.locs[SHADER_LOC_MAP_DIFFUSE] = GetShaderLocation(tunnelShader, "asciiAtlas");
        scene = LoadRenderTexture(w, h);
        bloom = LoadRenderTexture(std::max(1, w / 4), std::max(1, h / 4));
        float resolution[2] = {static_cast<float>(w / 4), static_cast<float>(h / 4)};
        SetShaderValue(bloomShader, GetShaderLocation(bloomShader, "resolution"), resolution,
                       SHADER_UNIFORM_VEC2);
    }
    ~ReferenceFrame()
    {
        UnloadRenderTexture(scene);
        UnloadRenderTexture(bloom);
        UnloadShader(bloomShader);
        UnloadShader(tunnelShader);
        material.shader = Shader{};
        material.maps[MATERIAL_MAP_DIFFUSE].texture.id = rlGetTextureIdDefault();
        UnloadMaterial(material);
        UnloadMesh(tube);
    }
    ReferenceFrame(const ReferenceFrame&) = delete;
    ReferenceFrame& operator=(const ReferenceFrame&) = delete;

    bool Ready() const { return ready; }

    // One frame from the game's camera, with gates at the given depths and hues.
    void Draw(Camera3D camera, float behindHue, float aheadHue, float behindZ, float aheadZ)
    {
        BeginScene(camera);
        DrawTube(camera, behindHue, aheadHue, behindZ, aheadZ, static_cast<float>(GetTime()));
        EndScene();
        BrightPass();
        BeginDrawing();
        Compose();
        EndDrawing();
    }

    // The scene target, cleared as the game clears it, in the camera's 3D mode.
    void BeginScene(Camera3D camera)
    {
        BeginTextureMode(scene);
        ClearBackground(Color{15, 10, 18, 255});
        BeginMode3D(camera);
    }
    void EndScene()
    {
        EndMode3D();
        EndTextureMode();
    }

    // The whole tube with the reference shader, inside BeginScene.
    void DrawTube(Camera3D camera, float behindHue, float aheadHue, float behindZ, float aheadZ, float time)
    {
        Vector3 dir = {camera.target.x - camera.position.x, camera.target.y - camera.position.y,
                       camera.target.z - camera.position.z};
        float len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        dir = Vector3{dir.x / len, dir.y / len, dir.z / len};
        float fogEnabled = 1.0f;
        Set("cameraZ", &camera.position.z, SHADER_UNIFORM_FLOAT);
        Set("time", &time, SHADER_UNIFORM_FLOAT);
        Set("cameraPos", &camera.position, SHADER_UNIFORM_VEC3);
        Set("cameraDir", &dir, SHADER_UNIFORM_VEC3);
        Set("fogEnabled", &fogEnabled, SHADER_UNIFORM_FLOAT);
        Set("behindHue", &behindHue, SHADER_UNIFORM_FLOAT);
        Set("aheadHue", &aheadHue, SHADER_UNIFORM_FLOAT);
        Set("behindGateZ", &behindZ, SHADER_UNIFORM_FLOAT);
        Set("aheadGateZ", &aheadZ, SHADER_UNIFORM_FLOAT);
        rlDisableBackfaceCulling();
        DrawMesh(tube, material, Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        rlEnableBackfaceCulling();
    }

    // The 81-tap bright pass of the scene into the bloom target.
    void BrightPass()
    {
        Rectangle sceneSource = {0.0f, 0.0f, static_cast<float>(w), -static_cast<float>(h)};
        Rectangle bloomArea = {0.0f, 0.0f, static_cast<float>(w / 4), static_cast<float>(h / 4)};
        BeginTextureMode(bloom);
        ClearBackground(BLACK);
        BeginShaderMode(bloomShader);
        DrawTexturePro(scene.texture, sceneSource, bloomArea, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
        EndShaderMode();
        EndTextureMode();
    }

    // The scene onto black, then the bloom added, into whatever is being drawn.
    void Compose()
    {
        Rectangle sceneSource = {0.0f, 0.0f, static_cast<float>(w), -static_cast<float>(h)};
        Rectangle bloomSource = {0.0f, 0.0f, static_cast<float>(w / 4), -static_cast<float>(h / 4)};
        Rectangle window = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
        ClearBackground(BLACK);
        DrawTextureRec(scene.texture, sceneSource, Vector2{0.0f, 0.0f}, WHITE);
        BeginBlendMode(BLEND_ADDITIVE);
        DrawTexturePro(bloom.texture, bloomSource, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
        EndBlendMode();
    }

private:
    void Set(const char* name, const void* value, int type)
    {
        SetShaderValue(tunnelShader, GetShaderLocation(tunnelShader, name), value, type);
    }

    int w;
    int h;
    bool ready = false;
    Mesh tube = {};
    Shader tunnelShader = {};
    Shader bloomShader = {};
    Material material = {};
    RenderTexture2D scene = {};
    RenderTexture2D bloom = {};
};

// The floor of a frame's cost: the same frame drawn with the cheapest shaders that
// still show the scene (bench/floor: the tube in a flat tint thinned by the fog, the
// gates' discs with their holes cut in flat neon), with the game's own dust, ship,
// bright pass, composition, HUD and present. What the game's frame costs above it is
// what its shaders' detail costs; the floor itself is what no shader work can remove.
class FloorFrame {
public:
    FloorFrame()
    {
        std::string tubeSource = ReadSource("bench/floor/tunnel_floor.fs");
        std::string gateSource = ReadSource("bench/floor/gate_floor.fs");
        tube = Tunnel::GenTubeMesh(6.0f, 200.0f, 20.0f, 300, 32);
        tubeShader = LoadShaderFromMemory(FindShaderSource("shaders/tunnel.vs"), tubeSource.c_str());
        gateShader = LoadShaderFromMemory(FindShaderSource("shaders/gate.vs"), gateSource.c_str());
        ready = !tubeSource.empty() && !gateSource.empty() && tubeShader.id != rlGetShaderIdDefault() &&
                gateShader.id != rlGetShaderIdDefault();
        material = LoadMaterialDefault();
        material.shader = tubeShader;
        gates = Locate(gateShader);
    }
    ~FloorFrame()
    {
        UnloadShader(gateShader);
        UnloadShader(tubeShader);
        material.shader = Shader{};
        UnloadMaterial(material);
        UnloadMesh(tube);
    }
    FloorFrame(const FloorFrame&) = delete;
    FloorFrame& operator=(const FloorFrame&) = delete;

    bool Ready() const { return ready; }
    void Draw(BenchProbe& probe) { probe.DrawFloor(tube, material, gates); }

private:
    bool ready = false;
    Mesh tube = {};
    Shader tubeShader = {};
    Shader gateShader = {};
    Material material = {};
    GateShaderSet gates;
};

// A scaler at the step nearest `scale`, brought there as frames that slow would.
ResolutionScaler ScalerAt(float scale)
{
    int step = 0;
    for (int i = 1; i < ResolutionScaler::stepCount; i++) {
        if (std::fabs(ResolutionScaler::steps[i] - scale) < std::fabs(ResolutionScaler::steps[step] - scale)) step = i;
    }
    ResolutionScaler scaler;
    float s = ResolutionScaler::steps[step];
    float slow = ResolutionScaler::roomBelow * ResolutionScaler::frameBudget / (s * s) * 0.999f;
    for (int i = 0; i < ResolutionScaler::windowFrames; i++) scaler.AddFrame(slow);
    return scaler;
}

// With scale above 0, the scene is drawn at that scale; otherwise at the window's size.
int BenchFrames(int width, int height, float scale)
{
    Game game;
    BenchProbe probe{{game}};
    // The exact path: the figures are for the scene at the window's own size.
    game.SetFullResolution(scale <= 0.0f);
    auto holdScale = [&]() {
        if (scale > 0.0f) probe.SetScaler(ScalerAt(scale));
    };
    probe.Init();
    SetWindowSize(width, height);
    probe.Unpace();
    probe.StartLateRun(30);

    // Fill the field ahead before measuring.
    for (int i = 0; i < 320; i++) {
        probe.Update();
        probe.KeepFlying();
        holdScale();
        probe.Draw();
    }

    ReferenceFrame reference(probe.AtlasTexture(), GetScreenWidth(), GetScreenHeight());
    if (!reference.Ready()) std::fprintf(stderr, "the reference shaders did not build\n");
    FloorFrame floor;
    if (!floor.Ready()) std::fprintf(stderr, "the floor shaders did not build\n");

    // Each game frame is followed by a reference frame from the same camera, so both
    // see the same load; the ratio is taken frame by frame.
    constexpr int frames = 240;
    std::vector<double> whole, update, draw, cpu, faults, referenceMs, ratio, floorMs, floorCpu, floorRatio;
    int mostGates = 0;
    for (int i = 0; i < frames; i++) {
        Clock::time_point start = Clock::now();
        double cpuStart = ProcessCpuMs();
        long faultsStart = MinorFaults();
        probe.Update();
        update.push_back(MsSince(start));
        probe.KeepFlying();
        holdScale();
        Clock::time_point drawStart = Clock::now();
        probe.Draw();
        Finish();
        draw.push_back(MsSince(drawStart));
        whole.push_back(MsSince(start));
        cpu.push_back(ProcessCpuMs() - cpuStart);
        faults.push_back(static_cast<double>(MinorFaults() - faultsStart));
        mostGates = std::max(mostGates, probe.GateCount());

        float hues[4];
        probe.Bracketing(hues);
        Clock::time_point referenceStart = Clock::now();
        reference.Draw(probe.CameraNow(), hues[0], hues[1], hues[2], hues[3]);
        Finish();
        referenceMs.push_back(MsSince(referenceStart));
        ratio.push_back(whole.back() / referenceMs.back());

        Clock::time_point floorStart = Clock::now();
        double floorCpuStart = ProcessCpuMs();
        floor.Draw(probe);
        Finish();
        floorMs.push_back(MsSince(floorStart));
        floorCpu.push_back(ProcessCpuMs() - floorCpuStart);
        floorRatio.push_back(whole.back() / floorMs.back());
    }

    const char* names[] = {"begin scene",
                           "tunnel",
                           "dust",
                           "gates",
                           "ship",
                           "bloom bright pass",
                           "scene + bloom (scaled: at its size)",
                           "stretch over the window (quad)",
                           "  the same by a linear blit",
                           "overlays (HUD)",
                           "present",
                           "  the same by a nearest blit"};
    constexpr int stepCount = sizeof names / sizeof names[0];
    std::vector<double> steps[stepCount];
    std::vector<double> stepsCpu[stepCount];
    for (int i = 0; i < frames / 2; i++) {
        probe.Update();
        probe.KeepFlying();
        holdScale();
        probe.DrawSplit(steps, stepsCpu);
    }

    std::printf("frame at %d x %d, scene at %.3f of it, during a run at 30 sectors (up to %d gates), pacing off:\n",
                GetScreenWidth(), GetScreenHeight(), scale > 0.0f ? static_cast<double>(probe.Scale()) : 1.0,
                mostGates);
    PrintFigures("whole frame", whole);
    PrintFigures("reference frame", referenceMs);
    Figures r = Summarise(ratio);
    std::printf("  %-36s median %7.3f      p95 %7.3f\n", "ratio whole / reference", r.median, r.p95);
    PrintFigures("floor frame", floorMs);
    Figures fr = Summarise(floorRatio);
    std::printf("  %-36s median %7.3f      p95 %7.3f\n", "ratio whole / floor", fr.median, fr.p95);
    PrintFigures("CPU time, all threads", cpu);
    PrintFigures("CPU time of the floor frame", floorCpu);
    Figures f = Summarise(faults);
    std::printf("  %-36s median %7.0f      p95 %7.0f\n", "page faults", f.median, f.p95);
    PrintFigures("Update", update);
    PrintFigures("Draw (incl. present)", draw);
    std::printf(" split, each step finished on the GPU before the next (wall time; CPU time of all threads):\n");
    for (int s = 0; s < stepCount; s++) {
        if (steps[s].empty()) continue;
        Figures f = Summarise(steps[s]);
        Figures c = Summarise(stepsCpu[s]);
        std::printf("  %-36s median %7.2f ms   p95 %7.2f ms;  CPU median %7.2f ms\n", names[s], f.median, f.p95,
                    c.median);
    }
    std::printf("floor %dx%d: scene at %.3f, whole frame %.1f ms, floor %.1f ms (median)\n", GetScreenWidth(),
                GetScreenHeight(), scale > 0.0f ? static_cast<double>(probe.Scale()) : 1.0, Summarise(whole).median,
                Summarise(floorMs).median);
    return 0;
}

// The scaler's settling time in a paced run, left out of its smoothness figure.
constexpr double pacedSettleSeconds = 10.0;

// Frames the game draws per second with its own pacing (60 per second), as a player
// gets them, over a late run; also how many frames missed their 16.7 ms slot.
int BenchPaced(int width, int height, double seconds, bool fullResolution)
{
    Game game;
    BenchProbe probe{{game}};
    game.SetFullResolution(fullResolution);
    probe.Init();
    SetWindowSize(width, height);
    probe.StartLateRun(30);
    for (int i = 0; i < 120; i++) {
        probe.Update();
        probe.KeepFlying();
        probe.Draw();
    }
    std::vector<double> intervals;
    double cpuStart = ProcessCpuMs();
    Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    long frames = 0;
    long framesAt[ResolutionScaler::stepCount] = {};
    int changes = 0;
    int step = probe.ScaleStep();
    while (MsSince(start) < seconds * 1000.0) {
        probe.Update();
        probe.KeepFlying();
        probe.Draw();
        frames++;
        framesAt[probe.ScaleStep()]++;
        if (probe.ScaleStep() != step) changes++;
        step = probe.ScaleStep();
        Clock::time_point now = Clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    double elapsed = MsSince(start) / 1000.0;
    double cpuPerFrame = (ProcessCpuMs() - cpuStart) / static_cast<double>(frames);
    // Smoothness once the scaler has settled: the frames after the first part of the run.
    std::vector<double> settledIntervals;
    double settling = std::min(pacedSettleSeconds, seconds / 2.0) * 1000.0;
    double at = 0.0;
    for (double ms : intervals) {
        at += ms;
        if (at > settling) settledIntervals.push_back(ms);
    }
    std::sort(settledIntervals.begin(), settledIntervals.end());
    double p99 = settledIntervals.empty()
                     ? 0.0
                     : settledIntervals[std::min(settledIntervals.size() - 1, settledIntervals.size() * 99 / 100)];
    long late = std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 18.0; });
    Figures f = Summarise(intervals);
    std::printf("paced at %d x %d, %s, over %.0f s of a run at 30 sectors: %.1f frames per second\n",
                GetScreenWidth(), GetScreenHeight(), fullResolution ? "full resolution" : "dynamic resolution",
                elapsed, static_cast<double>(frames) / elapsed);
    std::printf("  frame interval median %.2f ms, p95 %.2f ms; %ld of %ld frames over 18 ms; CPU time %.1f ms "
                "a frame, all threads\n",
                f.median, f.p95, late, frames, cpuPerFrame);
    if (!fullResolution) {
        std::printf("  scene scale at the end %.3f, %d changes; frames at each scale:", probe.Scale(), changes);
        for (int i = 0; i < ResolutionScaler::stepCount; i++) {
            if (framesAt[i] > 0) std::printf(" %.3f: %ld", ResolutionScaler::steps[i], framesAt[i]);
        }
        std::printf("\n");
    }
    std::printf("  once settled (after %.0f s): frame interval p99 %.2f ms, worst %.2f ms\n", settling / 1000.0, p99,
                settledIntervals.empty() ? 0.0 : settledIntervals.back());
    std::printf("paced %dx%d: %.1f fps, settled at %.3f, p99 %.1f ms\n", GetScreenWidth(), GetScreenHeight(),
                static_cast<double>(frames) / elapsed, fullResolution ? 1.0 : static_cast<double>(probe.Scale()), p99);
    return 0;
}

// The frame the player sees against the exact frame of the same moment.
//
// The scaler first settles as in a player's run: a late run, paced at 60 per second,
// for settleSeconds. Then the seeded run starts again and moves one step per update,
// so each moment is the same run, step for step, whatever the machine. At each moment
// every clock that drawing reads stands still (the run's own clock does between steps;
// the scene's is frozen at the run's time), and the frame is drawn twice: as the game
// shows it, with the settled scale, and exactly (the straightforward shaders of
// tests/reference on the whole tube and the gates, the 81-tap bright pass, the
// two-pass composition, at the window's size), both with the same dust, ship and HUD.
// The exact frame is drawn a second time to check that the moment redraws the same.
constexpr uint32_t qualitySeed = 20260101;
constexpr int qualitySectors = 30;
constexpr double settleSeconds = 12.0;
constexpr int qualityMoments[] = {420, 600, 780, 960, 1140};  // steps into the run

std::vector<float> LumaOfImage(const Image& image)
{
    return LumaOf(static_cast<const uint8_t*>(image.data), image.width, image.height);
}

// With atScale above 0, the frame is shown at that scale instead of the settled one.
int BenchQuality(int width, int height, const char* pictureDir, float atScale)
{
    Game game;
    BenchProbe probe{{game}};
    probe.Init();
    SetWindowSize(width, height);
    int w = GetScreenWidth();
    int h = GetScreenHeight();

    probe.StartSeededLateRun(qualitySeed, qualitySectors);
    Clock::time_point start = Clock::now();
    // At a given scale, a second is enough for the window to take its new size.
    while (MsSince(start) < (atScale > 0.0f ? 1.0 : settleSeconds) * 1000.0) {
        probe.Update();
        probe.KeepFlying();
        probe.Draw();
    }
    ResolutionScaler settled = probe.Scaler();
    if (atScale > 0.0f) settled = ScalerAt(atScale);

    ReferenceFrame exact(probe.AtlasTexture(), w, h);
    Shader referenceGates = LoadShaderFromMemory(ReadSource("tests/reference/gate_reference.vs").c_str(),
                                                 ReadSource("tests/reference/gate_reference.fs").c_str());
    if (!exact.Ready() || referenceGates.id == rlGetShaderIdDefault()) {
        std::fprintf(stderr, "the reference shaders did not build\n");
        return 1;
    }
    GateShaderSet referenceSet = Locate(referenceGates);
    RenderTexture2D frame = LoadRenderTexture(w, h);
    auto drawExact = [&]() {
        float hues[4];
        probe.Bracketing(hues);
        Camera3D camera = probe.CameraNow();
        float t = probe.SceneTime();
        exact.BeginScene(camera);
        exact.DrawTube(camera, hues[0], hues[1], hues[2], hues[3], t);
        probe.DrawRunWorldBesideTunnel(referenceSet, t);
        exact.EndScene();
        exact.BrightPass();
        BeginTextureMode(frame);
        exact.Compose();
        probe.DrawHud();
        EndTextureMode();
        return ReadUpright(frame.texture);
    };

    SetRandomSeed(qualitySeed);  // the dust
    probe.StartSeededLateRun(qualitySeed, qualitySectors);
    probe.OneStepPerUpdate();
    double worstPsnr = std::numeric_limits<double>::infinity();
    double worstSsim = 1.0;
    double leastRepeat = std::numeric_limits<double>::infinity();
    for (int moment : qualityMoments) {
        while (probe.RunSteps() < moment) {
            probe.Update();
            probe.KeepFlying();
        }
        probe.FreezeSceneAt(probe.RunClock());
        // The game's frame emits exhaust; the exact frames draw what it left.
        probe.SetScaler(settled);
        probe.Draw();
        Image shown = LoadImageFromScreen();
        ImageFormat(&shown, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
        Image want = drawExact();
        Image again = drawExact();
        std::vector<float> shownLuma = LumaOfImage(shown);
        std::vector<float> wantLuma = LumaOfImage(want);
        double psnr = LumaPsnr(wantLuma, shownLuma);
        double ssim = LumaSsim(wantLuma, shownLuma, w, h);
        leastRepeat = std::min(leastRepeat, LumaPsnr(wantLuma, LumaOfImage(again)));
        std::printf("  step %4d, %d gates: PSNR %.2f dB, SSIM %.4f\n", moment, probe.GateCount(), psnr, ssim);
        worstPsnr = std::min(worstPsnr, psnr);
        worstSsim = std::min(worstSsim, ssim);
        if (pictureDir != nullptr) {
            std::string stem = std::string(pictureDir) + "/quality_" + std::to_string(w) + "x" + std::to_string(h) +
                               "_step" + std::to_string(moment);
            ExportImage(shown, (stem + "_shown.png").c_str());
            ExportImage(want, (stem + "_exact.png").c_str());
        }
        UnloadImage(shown);
        UnloadImage(want);
        UnloadImage(again);
        probe.ThawScene();
    }
    UnloadRenderTexture(frame);
    UnloadShader(referenceGates);
    if (std::isinf(leastRepeat)) {
        std::printf("  every exact frame redrew identically\n");
    } else {
        std::printf("  an exact frame redrew differently: PSNR %.2f dB between two draws\n", leastRepeat);
    }
    std::printf("quality %dx%d: scale %.3f, PSNR %.1f dB, SSIM %.3f\n", w, h, static_cast<double>(settled.Scale()),
                worstPsnr, worstSsim);
    return 0;
}

// The share of one core (CPU time of every thread per second of wall time) that the
// game takes, paced as it runs, on the screens where no run moves: the boot menu, the
// setup screen and a paused run.
int BenchIdle(int width, int height, double seconds)
{
    Game game;
    BenchProbe probe{{game}};
    probe.Init();
    SetWindowSize(width, height);
    long boxPresents = 0;
    auto share = [&]() {
        for (int i = 0; i < 60; i++) {
            probe.Update();
            probe.Draw();
        }
        double cpuStart = ProcessCpuMs();
        Clock::time_point start = Clock::now();
        long frames = 0;
        while (MsSince(start) < seconds * 1000.0) {
            probe.Update();
            probe.Draw();
            if (probe.PresentedByBoxes()) boxPresents++;
            frames++;
        }
        double wall = MsSince(start);
        return std::make_pair(100.0 * (ProcessCpuMs() - cpuStart) / wall, 1000.0 * frames / wall);
    };
    // The boot menu swapped whole on every move, as where the window cannot present
    // boxes, then as the game runs.
    probe.PresentByBoxes(false);
    auto menuSwapped = share();
    probe.PresentByBoxes(true);
    boxPresents = 0;
    auto menu = share();
    long menuBoxPresents = boxPresents;
    probe.ChooseMenuEntry(1);
    auto setup = share();
    probe.StartLateRun(qualitySectors);
    for (int i = 0; i < 120; i++) {
        probe.Update();
        probe.KeepFlying();
        probe.Draw();
    }
    probe.PauseRun();
    auto paused = share();
    for (auto [name, figures] : {std::make_pair("boot menu", menu), std::make_pair("setup screen", setup),
                                 std::make_pair("paused run", paused)}) {
        std::printf("  %-14s %5.1f %% of a core at %.1f frames per second\n", name, figures.first, figures.second);
    }
    std::printf("  %-14s %5.1f %% of a core at %.1f frames per second, every move swapped whole\n", "boot menu",
                menuSwapped.first, menuSwapped.second);
    std::printf("  boot menu: %ld presents by boxes in %.0f s%s\n", menuBoxPresents, seconds,
                menuBoxPresents == 0 ? " (the window cannot present boxes: every frame swapped)" : "");
    std::printf("  at %d x %d:\n", GetScreenWidth(), GetScreenHeight());
    std::printf("idle boot menu: %.1f %% of a core\n", menu.first);
    std::printf("idle setup screen: %.1f %% of a core\n", setup.first);
    std::printf("idle paused run: %.1f %% of a core\n", paused.first);
    return 0;
}

int BenchStartup()
{
    Game game;
    BenchProbe probe{{game}};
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
    BenchProbe probe{{game}};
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
        return BenchFrames(w, h, argc > 4 ? static_cast<float>(std::atof(argv[4])) : 0.0f);
    }
    if (mode == "paced") {
        int w = argc > 3 ? std::atoi(argv[2]) : 800;
        int h = argc > 3 ? std::atoi(argv[3]) : 450;
        bool full = argc > 5 && std::strcmp(argv[5], "full") == 0;
        return BenchPaced(w, h, argc > 4 ? std::atof(argv[4]) : 30.0, full);
    }
    if (mode == "quality") {
        int w = argc > 3 ? std::atoi(argv[2]) : 800;
        int h = argc > 3 ? std::atoi(argv[3]) : 450;
        const char* dir = argc > 4 && std::strcmp(argv[4], "-") != 0 ? argv[4] : nullptr;
        return BenchQuality(w, h, dir, argc > 5 ? static_cast<float>(std::atof(argv[5])) : 0.0f);
    }
    if (mode == "idle") {
        int w = argc > 3 ? std::atoi(argv[2]) : 800;
        int h = argc > 3 ? std::atoi(argv[3]) : 450;
        return BenchIdle(w, h, argc > 4 ? std::atof(argv[4]) : 10.0);
    }
    if (mode == "startup") return BenchStartup();
    if (mode == "soak") return BenchSoak(argc > 2 ? std::atof(argv[2]) : 10.0);
    std::fprintf(stderr, "usage: %s frames [W H [SCALE]] | paced [W H [SECONDS [full]]] | quality [W H [DIR [SCALE]]] | idle [W H [SECONDS]] | "
                 "startup | soak [MINUTES]\n",
                 argv[0]);
    return 2;
}
