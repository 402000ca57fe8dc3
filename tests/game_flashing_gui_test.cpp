// Reduced flashing, measured on the real game: a run at 800 x 450 is recorded
// frame by frame from its start up to and including a second of the detection
// screen, once with REDUCED FLASHING off and once with it on, and the flashes are
// counted by the general-flash rule (flash_count.h). Both counts are printed; the
// limit of three flashes in any one second holds for the mode that is on.
//
// Each game runs in a child process of its own, because raylib opens one window
// per process.

#include "flash_count.h"
#include "game_probe.h"
#include "steering_keys.h"

#include "rlgl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr int maxFrames = 3600;        // the run is given a minute to end in detection
constexpr int framesAfterDetection = 60;
constexpr unsigned int seed = 2121;

// raylib's automation event types (its enumeration is private to rcore).
constexpr unsigned int keyUpEvent = 1;
constexpr unsigned int keyDownEvent = 2;
constexpr unsigned int mousePositionEvent = 7;

constexpr int sectorsBeforeCrash = 4;  // passes to record before the run is steered into a rim
constexpr float shipAhead = 3.0f;      // the ship's collision plane ahead of the camera
constexpr float collisionDrop = 0.5f;  // its collision centre below the camera's offset
constexpr int steeringKeys[4] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};

// Where the next gate's hole (the first, on a two-hole plate; the middle for the
// other kinds) will stand when the ship's plane reaches it, in the ship's frame.
Vector2 NextHole(const GameProbe& probe)
{
    const Gate* next = nullptr;
    for (const auto& owned : probe.Gates().gates) {
        const Gate* gate = owned.get();
        if (!gate->passed) {
            next = gate;
            break;
        }
    }
    if (next == nullptr) return Vector2{0.0f, collisionDrop};
    float z = probe.Camera().position.z;
    float t = probe.RunClock();
    float speed = RunSpeed(probe.Sectors());
    while (next->z < z - shipAhead) {
        z -= speed;
        t += frameTime;
    }
    Vector2 hole = {0.0f, 0.0f};
    if (auto* g = dynamic_cast<const StandardGate*>(next)) hole = {g->holeX, g->holeY};
    if (auto* g = dynamic_cast<const CircleHoleGate*>(next)) hole = {g->holeX, g->holeY};
    if (auto* g = dynamic_cast<const DualHoleGate*>(next)) hole = {g->hole1X, g->hole1Y};
    float a = next->rotationSpeed * t;
    return Vector2{hole.x * cosf(a) - hole.y * sinf(a), hole.x * sinf(a) + hole.y * cosf(a) + collisionDrop};
}

void PlayKey(unsigned int type, int key)
{
    AutomationEvent event = {};
    event.type = type;
    event.params[0] = key;
    PlayAutomationEvent(event);
}

struct Count {
    int flashes = -1;
    int mostInOneSecond = -1;
    int transitions = -1;
    int frames = 0;
    int sectors = 0;
    bool detected = false;
};

// Plays one run and counts its flashes; called in a child.
void RecordRun(bool reducedFlashing, const std::string& outPath)
{
    char pattern[] = "/tmp/dazo_flashing_XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) _exit(3);
    // The scene at the window's size, so both modes are drawn alike whatever the load.
    FILE* cfg = std::fopen("settings.cfg", "w");
    if (cfg == nullptr) _exit(4);
    std::fprintf(cfg, "reducedFlashing=%d\nrenderScale=1\n", reducedFlashing ? 1 : 0);
    std::fclose(cfg);
    SetTraceLogLevel(LOG_ERROR);

    Count count;
    {
        Game game;
        GameProbe probe{game};
        probe.Init();
        if (!IsWindowReady()) _exit(8);
        SetTargetFPS(0);
        probe.FixClock(frameTime);
        probe.SeedRuns(seed);
        FlashCounter counter(60);
        int detectedAt = -1;
        bool held[4] = {};
        int recordedAtDetection = -1;  // frames recorded up to and including detection
        std::string shots = std::string(DAZO_BINARY_DIR) + "/screenshots";
        if (std::system(("mkdir -p '" + shots + "'").c_str()) != 0) _exit(5);
        std::string mode = reducedFlashing ? "on" : "off";
        for (int frame = 0; frame < maxFrames; frame++) {
            // Enter on the boot menu's first entry starts the run. The ship flies
            // through the holes of the first gates, whose plates come close and
            // light up as they are passed, then climbs into a rim.
            if (frame == 3) PlayKey(keyDownEvent, KEY_ENTER);
            if (frame == 4) PlayKey(keyUpEvent, KEY_ENTER);
            if (probe.State() == GameState::PLAYING) {
                bool want[4] = {false, false, true, false};
                if (probe.Sectors() < sectorsBeforeCrash) KeysTowards(probe.Ship(), NextHole(probe), frameTime, want);
                for (int i = 0; i < 4; i++) {
                    if (want[i] != held[i]) PlayKey(want[i] ? keyDownEvent : keyUpEvent, steeringKeys[i]);
                    held[i] = want[i];
                }
            }
            AutomationEvent pin = {};
            pin.type = mousePositionEvent;
            pin.params[0] = 400;
            pin.params[1] = 225;
            PlayAutomationEvent(pin);
            probe.Update();
            if (probe.State() == GameState::MENU) {
                probe.Draw();
                continue;
            }
            probe.DrawFrame();
            rlDrawRenderBatchActive();
            Image image = LoadImageFromScreen();
            counter.AddFrame(LuminanceOf(image));
            count.frames++;
            if (probe.State() == GameState::GAME_OVER && detectedAt < 0) {
                detectedAt = frame;
                recordedAtDetection = count.frames;
            }
            if (detectedAt >= 0 && (frame == detectedAt || frame == detectedAt + framesAfterDetection)) {
                std::string when = frame == detectedAt ? "_first" : "";
                ExportImage(image, (shots + "/flashing_detected" + when + "_" + mode + ".png").c_str());
            }
            UnloadImage(image);
            EndDrawing();
            if (detectedAt >= 0 && frame >= detectedAt + framesAfterDetection) break;
        }
        count.flashes = counter.Flashes();
        count.mostInOneSecond = counter.MostFlashesInOneSecond();
        count.transitions = counter.Transitions();
        // Where the large changes came (negative: a darkening), for a look at those frames.
        std::printf("reduced flashing %s: detection in recorded frame %d; large changes at frames:", mode.c_str(),
                    recordedAtDetection);
        for (int f : counter.TransitionFrames()) std::printf(" %d", f);
        std::printf("\n");
        std::fflush(stdout);
        count.sectors = probe.Sectors();
        count.detected = detectedAt >= 0;
    }
    std::string cmd = std::string("rm -rf '") + pattern + "'";
    if (std::system(cmd.c_str()) != 0) _exit(6);
    FILE* out = std::fopen(outPath.c_str(), "w");
    if (out == nullptr) _exit(7);
    std::fprintf(out, "%d %d %d %d %d %d\n", count.flashes, count.mostInOneSecond, count.transitions, count.frames,
                 count.sectors, count.detected ? 1 : 0);
    std::fclose(out);
}

Count RunInChild(bool reducedFlashing)
{
    std::string outPath = std::string(DAZO_BINARY_DIR) + "/flashing_" + std::to_string(getpid()) +
                          (reducedFlashing ? "_on" : "_off") + ".txt";
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        RecordRun(reducedFlashing, outPath);
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game's process failed, status " << status;
    Count count;
    int detected = 0;
    std::string text = ReadFile(outPath);
    std::remove(outPath.c_str());
    EXPECT_EQ(std::sscanf(text.c_str(), "%d %d %d %d %d %d", &count.flashes, &count.mostInOneSecond,
                          &count.transitions, &count.frames, &count.sectors, &detected),
              6)
        << "no count written";
    count.detected = detected != 0;
    return count;
}

}  // namespace

TEST(ReducedFlashing, ARunUpToDetectionStaysWithinThreeFlashesASecond)
{
    SetTraceLogLevel(LOG_WARNING);
    Count off = RunInChild(false);
    Count on = RunInChild(true);
    for (const Count* c : {&off, &on}) {
        std::printf("reduced flashing %s: %d frames, %d sectors, %d large changes, %d flashes, at most %d in one "
                    "second\n",
                    c == &on ? "on " : "off", c->frames, c->sectors, c->transitions, c->flashes, c->mostInOneSecond);
    }
    ASSERT_TRUE(off.detected) << "the run with flashing as designed never reached detection";
    ASSERT_TRUE(on.detected) << "the run with reduced flashing never reached detection";
    EXPECT_LE(on.mostInOneSecond, 3);
}
