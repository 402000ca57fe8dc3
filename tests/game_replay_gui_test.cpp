// Deterministic replay: a run flown live is recorded as raylib automation events,
// then played back into fresh games with the frame time held fixed. Every replay of
// the same recording with the same seed ends in exactly the same state, frame by
// frame; another seed or an input moved by one frame ends elsewhere.
//
// Each game runs in a child process of its own, because raylib opens one window
// per process and keeps its input and random state across games.

#include "game_probe.h"
#include "steering_keys.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// One line per frame: enough to see where two games part.
std::string TraceLine(const GameProbe& probe, int frame)
{
    const Player& p = probe.Ship();
    const Vector3& c = probe.Camera().position;
    char line[256];
    std::snprintf(line, sizeof line, "%d %d %d %a %a %a %a %a %a %a %a", frame, static_cast<int>(probe.State()),
                  probe.Sectors(), c.x, c.y, c.z, p.position.x, p.position.y, p.velocity.x, p.velocity.y, p.rollTarget);
    return line;
}

// The state a run leaves behind, in hex floats so that equal text means equal bits.
std::string Snapshot(const GameProbe& probe)
{
    std::ostringstream out;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "state %d sectors %d best %d clock %a speed %a\n",
                  static_cast<int>(probe.State()), probe.Sectors(), probe.BestSectors(), probe.RunClock(), probe.Speed());
    out << buffer;
    const Camera3D& c = probe.Camera();
    std::snprintf(buffer, sizeof buffer, "camera %a %a %a target %a %a %a up %a %a %a\n", c.position.x,
                  c.position.y, c.position.z, c.target.x, c.target.y, c.target.z, c.up.x, c.up.y, c.up.z);
    out << buffer;
    const Player& p = probe.Ship();
    std::snprintf(buffer, sizeof buffer, "ship %a %a velocity %a %a bank %a pitch %a roll %a of %a exhaust %zu\n",
                  p.position.x, p.position.y, p.velocity.x, p.velocity.y, p.bankTilt, p.pitchTilt, p.rollAngle,
                  p.rollTarget, probe.Exhaust().particles.size());
    out << buffer;
    const GateManager& f = probe.Gates();
    std::snprintf(buffer, sizeof buffer, "field next %a density %a gates %zu\n", f.nextSpawnZ, f.spawnDensity,
                  f.gates.size());
    out << buffer;
    for (const auto& owned : f.gates) {
        const Gate* gate = owned.get();
        std::snprintf(buffer, sizeof buffer, "gate %d at %a %a %a spin %a passed %d", static_cast<int>(gate->type),
                      gate->x, gate->y, gate->z, gate->rotationSpeed, gate->passed ? 1 : 0);
        out << buffer;
        buffer[0] = '\0';
        if (auto* g = dynamic_cast<const StandardGate*>(gate)) {
            std::snprintf(buffer, sizeof buffer, " hole %a %a %a %a", g->holeX, g->holeY, g->holeWidth, g->holeHeight);
        } else if (auto* g = dynamic_cast<const CircleHoleGate*>(gate)) {
            std::snprintf(buffer, sizeof buffer, " hole %a %a %a", g->holeX, g->holeY, g->holeDiameter);
        } else if (auto* g = dynamic_cast<const DualHoleGate*>(gate)) {
            std::snprintf(buffer, sizeof buffer, " holes %a %a %a %a %a %a", g->hole1X, g->hole1Y, g->hole2X,
                          g->hole2Y, g->holeWidth, g->holeHeight);
        } else if (auto* g = dynamic_cast<const SweeperGate*>(gate)) {
            std::snprintf(buffer, sizeof buffer, " bar %a %a", g->angleOffset, g->thickness);
        } else if (auto* g = dynamic_cast<const CrossGate*>(gate)) {
            std::snprintf(buffer, sizeof buffer, " bars %a %a", g->angleOffset, g->thickness);
        } else if (auto* g = dynamic_cast<const ShutterGate*>(gate)) {
            std::snprintf(buffer, sizeof buffer, " phase %a", g->phase);
        }
        out << buffer << "\n";
    }
    return out.str();
}

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr int windowWidth = 800;
constexpr int windowHeight = 450;
constexpr int runFrames = 1500;  // 25 seconds of play at 60 frames per second
constexpr int drawEvery = 25;    // drawing is slow in software; it is skipped on the rest
constexpr float shipAhead = 3.0f;
constexpr float collisionDrop = 0.5f;

// raylib's automation event types (its enumeration is private to rcore).
constexpr unsigned int keyUpEvent = 1;
constexpr unsigned int keyDownEvent = 2;
constexpr unsigned int mousePositionEvent = 7;

constexpr int steeringKeys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Steers the recording run: for the gate's hole as it will stand when the ship's
// plane reaches it, with the keys that bring the ship to rest there.
class HolePilot {
public:
    // Sets the four steering keys: left, right, up, down.
    void ChooseKeys(const GameProbe& probe, bool held[4])
    {
        const Player& ship = probe.Ship();
        const GateManager& field = probe.Gates();
        const Gate* next = nullptr;
        for (const auto& owned : field.gates) {
            const Gate* gate = owned.get();
            if (!gate->passed) {
                next = gate;
                break;
            }
        }
        if (next != nullptr && next != planned) {
            planned = next;
            float t = JudgementTime(probe, next->z);
            target = HoleCentre(*next, t);
            target.y += collisionDrop;
        }
        KeysTowards(ship, target, frameTime, held);
    }

private:
    static float JudgementTime(const GameProbe& probe, float gateZ)
    {
        float z = probe.Camera().position.z;
        float speed = RunSpeed(probe.Sectors());
        float t = probe.RunClock();
        do {
            z -= speed;
            t += frameTime;
        } while (gateZ < z - shipAhead);
        return t;
    }

    // Where the hole of an early plate stands at time t; the middle for other kinds.
    static Vector2 HoleCentre(const Gate& gate, float t)
    {
        Vector2 hole = {0.0f, 0.0f};
        if (auto* g = dynamic_cast<const StandardGate*>(&gate)) hole = {g->holeX, g->holeY};
        if (auto* g = dynamic_cast<const CircleHoleGate*>(&gate)) hole = {g->holeX, g->holeY};
        if (auto* g = dynamic_cast<const DualHoleGate*>(&gate)) hole = {g->hole1X, g->hole1Y};
        float a = gate.rotationSpeed * t;
        return {hole.x * cosf(a) - hole.y * sinf(a), hole.x * sinf(a) + hole.y * cosf(a)};
    }

    const Gate* planned = nullptr;
    Vector2 target = {0.0f, collisionDrop};
};

void PinMouse()
{
    // The mouse rests where a run puts it, so pointer noise never steers.
    AutomationEvent event = {};
    event.type = mousePositionEvent;
    event.params[0] = windowWidth / 2;
    event.params[1] = windowHeight / 2;
    PlayAutomationEvent(event);
}

// What one game did: its final state and a line per frame.
struct Outcome {
    std::string snapshot;
    std::vector<std::string> trace;
    int sectors = 0;
};

enum class Mode {
    Record,  // fly live, and write the keys as an automation event file
    Replay,  // play an automation event file back
};

// Runs one whole game in this process; called in a child.
void PlayGame(Mode mode, unsigned int seed, const std::string& recordingPath, const std::string& outPath)
{
    char pattern[] = "/tmp/dazo_replay_XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) _exit(3);  // no earlier saves to read
    SetTraceLogLevel(LOG_ERROR);

    AutomationEventList events = {};
    if (mode == Mode::Replay) {
        events = LoadAutomationEventList(recordingPath.c_str());
        if (events.count == 0) _exit(4);
    } else {
        events = LoadAutomationEventList(nullptr);
    }
    std::string trace;
    std::string snapshot;
    {
        Game game;
        GameProbe probe{game};
        probe.Init();
        SetTargetFPS(0);
        probe.FixClock(frameTime);
        probe.SeedRuns(seed);
        SetRandomSeed(seed);  // the rolls' directions and the exhaust

        HolePilot pilot;
        bool held[5] = {};  // the four steering keys, then Enter
        unsigned int played = 0;
        for (int frame = 0; frame < runFrames; frame++) {
            if (mode == Mode::Record) {
                bool want[5] = {};
                // Enter on the boot menu's first entry starts the run.
                want[4] = frame == 3;
                if (probe.State() == GameState::PLAYING) {
                    pilot.ChooseKeys(probe, want);
                }
                for (int i = 0; i < 5; i++) {
                    if (want[i] == held[i]) continue;
                    held[i] = want[i];
                    AutomationEvent& e = events.events[events.count++];
                    e = AutomationEvent{};
                    e.frame = static_cast<unsigned int>(frame);
                    e.type = want[i] ? keyDownEvent : keyUpEvent;
                    e.params[0] = i < 4 ? steeringKeys[i] : KEY_ENTER;
                }
            }
            while (played < events.count && events.events[played].frame <= static_cast<unsigned int>(frame)) {
                PlayAutomationEvent(events.events[played]);
                played++;
            }
            PinMouse();
            probe.Update();
            if (frame % drawEvery == 0) {
                probe.Draw();
            } else {
                PollInputEvents();  // what drawing would have done at the frame's end
            }
            trace += TraceLine(probe, frame) + "\n";
        }
        snapshot = Snapshot(probe);
        if (mode == Mode::Record && !ExportAutomationEventList(events, recordingPath.c_str())) _exit(5);
    }
    UnloadAutomationEventList(events);
    std::string cmd = std::string("rm -rf '") + pattern + "'";
    if (std::system(cmd.c_str()) != 0) _exit(6);

    FILE* out = std::fopen(outPath.c_str(), "w");
    if (out == nullptr) _exit(7);
    std::fputs(snapshot.c_str(), out);
    std::fputs("trace\n", out);
    std::fputs(trace.c_str(), out);
    std::fclose(out);
}

Outcome RunInChild(Mode mode, unsigned int seed, const std::string& recordingPath)
{
    static int counter = 0;
    std::string outPath = std::string(DAZO_BINARY_DIR) + "/replay_outcome_" + std::to_string(getpid()) + "_" +
                          std::to_string(counter++) + ".txt";
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        PlayGame(mode, seed, recordingPath, outPath);
        _exit(0);
    }
    Outcome outcome;
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game's process failed, status " << status;
    std::string text = ReadFile(outPath);
    std::remove(outPath.c_str());
    size_t split = text.find("trace\n");
    EXPECT_NE(split, std::string::npos) << "no outcome written";
    if (split == std::string::npos) return outcome;
    outcome.snapshot = text.substr(0, split);
    std::istringstream lines(text.substr(split + 6));
    std::string line;
    while (std::getline(lines, line)) outcome.trace.push_back(line);
    std::sscanf(outcome.snapshot.c_str(), "state %*d sectors %d", &outcome.sectors);
    return outcome;
}

// The first frame at which two games differ, or -1.
int FirstDifference(const Outcome& a, const Outcome& b)
{
    size_t n = std::min(a.trace.size(), b.trace.size());
    for (size_t i = 0; i < n; i++) {
        if (a.trace[i] != b.trace[i]) return static_cast<int>(i);
    }
    return a.trace.size() == b.trace.size() ? -1 : static_cast<int>(n);
}

// The recording with one steering key pressed a frame later than it was.
bool DelayOneKeyPress(const std::string& from, const std::string& to, unsigned int& delayedFrame)
{
    AutomationEventList list = LoadAutomationEventList(from.c_str());
    bool done = false;
    for (unsigned int i = 0; i < list.count && !done; i++) {
        AutomationEvent& e = list.events[i];
        if (e.type != keyDownEvent || e.params[0] == KEY_ENTER || e.frame < 300) continue;
        // Only where nothing else happens to that key for a while, so the order holds.
        bool clear = true;
        for (unsigned int j = i + 1; j < list.count && list.events[j].frame <= e.frame + 2; j++) {
            if (list.events[j].params[0] == e.params[0]) clear = false;
        }
        if (!clear) continue;
        // Keep the list in frame order: move it behind the events of its own frame.
        AutomationEvent moved = e;
        moved.frame++;
        unsigned int k = i;
        while (k + 1 < list.count && list.events[k + 1].frame <= moved.frame) {
            list.events[k] = list.events[k + 1];
            k++;
        }
        list.events[k] = moved;
        delayedFrame = moved.frame;
        done = true;
    }
    bool written = done && ExportAutomationEventList(list, to.c_str());
    UnloadAutomationEventList(list);
    return written;
}

}  // namespace

TEST(Replay, TheSameRecordingPlaysOutTheSameAndOnlyTheSame)
{
    SetTraceLogLevel(LOG_WARNING);
    std::string recording = std::string(DAZO_BINARY_DIR) + "/replay_recording_" + std::to_string(getpid()) + ".rae";
    std::string delayed = std::string(DAZO_BINARY_DIR) + "/replay_delayed_" + std::to_string(getpid()) + ".rae";
    constexpr unsigned int seed = 424242;

    Outcome live = RunInChild(Mode::Record, seed, recording);
    ASSERT_EQ(live.trace.size(), static_cast<size_t>(runFrames));
    // The recording is worth replaying: it started a run and flew through gates.
    EXPECT_GE(live.sectors, 5) << live.snapshot;

    Outcome first = RunInChild(Mode::Replay, seed, recording);
    Outcome second = RunInChild(Mode::Replay, seed, recording);
    EXPECT_EQ(first.sectors, live.sectors);
    EXPECT_EQ(FirstDifference(first, live), -1) << "the replay left the live run";
    EXPECT_EQ(first.snapshot, live.snapshot);
    EXPECT_EQ(FirstDifference(first, second), -1) << "two replays differ";
    EXPECT_EQ(second.snapshot, first.snapshot);

    // The comparison sees a change: another seed gives other gates, and one key
    // press a frame late moves the ship from that frame on.
    Outcome reseeded = RunInChild(Mode::Replay, seed + 1, recording);
    EXPECT_NE(reseeded.snapshot, first.snapshot);
    EXPECT_NE(FirstDifference(reseeded, first), -1);

    unsigned int delayedFrame = 0;
    ASSERT_TRUE(DelayOneKeyPress(recording, delayed, delayedFrame));
    Outcome late = RunInChild(Mode::Replay, seed, delayed);
    EXPECT_NE(late.snapshot, first.snapshot);
    EXPECT_EQ(FirstDifference(late, first), static_cast<int>(delayedFrame) - 1)
        << "the games should part exactly where the input does";

    std::printf("live run: %d sectors in %d frames; replays agree; other seed parts at frame %d; "
                "a key press moved to frame %u parts at frame %d\n",
                live.sectors, runFrames, FirstDifference(reseeded, first), delayedFrame,
                FirstDifference(late, first));
    std::remove(recording.c_str());
    std::remove(delayed.c_str());
}
