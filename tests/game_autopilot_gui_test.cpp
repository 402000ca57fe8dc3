// The whole game played by an autopilot: a real Game in a real window, driven only
// through raylib's input (automation events), steered by a pilot that reads the gates
// ahead and flies for their free part. It plays past thirty sectors until every gate
// kind has been passed, then flies into a gate on purpose.

#include "game_probe.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr int windowWidth = 800;
constexpr int windowHeight = 450;
// The game judges the ship 3 units ahead of the camera, by a centre 0.5 below its
// offset and a half-span of 0.35.
constexpr float shipAhead = 3.0f;
constexpr float collisionDrop = 0.5f;
constexpr float shipRadius = 0.35f;
// The pilot keeps the collision centre this far inside the 5.4 bound.
constexpr float reach = 4.9f;
constexpr float fullTurn = 6.2831855f;

// raylib's automation event types for keys (its enumeration is private to rcore).
constexpr unsigned int keyUpEvent = 1;
constexpr unsigned int keyDownEvent = 2;
constexpr unsigned int mousePositionEvent = 7;

const char* KindName(GateType type)
{
    static const char* names[] = {"standard", "circle hole", "dual hole", "sweeper", "cross", "shutter"};
    return names[static_cast<int>(type)];
}

// Keys held through raylib's automation events, as a keyboard would press them.
class Keys {
public:
    void Hold(int key, bool down)
    {
        bool& held = state[key];
        if (held == down) return;
        held = down;
        AutomationEvent event = {};
        event.type = down ? keyDownEvent : keyUpEvent;
        event.params[0] = key;
        PlayAutomationEvent(event);
    }
    // The mouse rests at the window centre, where the game itself puts it when a run
    // starts; pinning it keeps stray pointer motion out of the steering.
    static void PinMouse()
    {
        AutomationEvent event = {};
        event.type = mousePositionEvent;
        event.params[0] = windowWidth / 2;
        event.params[1] = windowHeight / 2;
        PlayAutomationEvent(event);
    }

private:
    bool state[512] = {};
};

// When the ship's plane reaches a gate, counted from now.
struct Judgement {
    int frames;
    float time;     // the clock of that frame
    float cameraZ;  // where the camera is then
};

Judgement PredictJudgement(float cameraZ, float speed, float clock, float gateZ)
{
    // The same float steps the game takes, so the frame and the clock are exact.
    Judgement j = {0, clock, cameraZ};
    do {
        j.cameraZ -= speed;
        j.time += frameTime;
        j.frames++;
    } while (gateZ < j.cameraZ - shipAhead);
    return j;
}

const Vector2 directions[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1},
                              {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};

// True when the ship clears the gate with its centre anywhere within m of p.
bool ClearWithin(const Gate& gate, Vector2 p, float m, float t)
{
    for (Vector2 d : directions) {
        if (gate.CheckCollision(p.x + m * d.x, p.y + m * d.y, shipRadius, t)) return false;
    }
    return true;
}

// True when the ship hits the gate with its centre anywhere within m of p.
bool HitWithin(const Gate& gate, Vector2 p, float m, float t)
{
    for (Vector2 d : directions) {
        if (!gate.CheckCollision(p.x + m * d.x, p.y + m * d.y, shipRadius, t)) return false;
    }
    return true;
}

// How far the ship may miss p and still clear the gate; -1 where it cannot pass.
float Clearance(const Gate& gate, Vector2 p, float t)
{
    static const float levels[] = {0.3f, 0.2f, 0.15f, 0.1f, 0.07f, 0.04f, 0.0f};
    for (float m : levels) {
        if (ClearWithin(gate, p, m, t)) return m;
    }
    return -1.0f;
}

float Distance(Vector2 a, Vector2 b)
{
    return hypotf(a.x - b.x, a.y - b.y);
}

// Frames the ship needs to cover a distance from rest, with a little to settle.
int FramesToReach(float distance, float maxSpeed)
{
    return static_cast<int>(distance / (maxSpeed * frameTime)) + 12;
}

struct Candidate {
    Vector2 point;
    float clearance;
};

std::vector<Candidate> Survey(const Gate& gate, float t, float step)
{
    std::vector<Candidate> points;
    for (float y = -reach; y <= reach; y += step) {
        for (float x = -reach; x <= reach; x += step) {
            Vector2 p = {x, y};
            if (hypotf(x, y) > reach) continue;
            points.push_back({p, Clearance(gate, p, t)});
        }
    }
    return points;
}

// A gate ahead and the moment it will be judged.
struct Encounter {
    const Gate* gate = nullptr;
    float time = 0.0f;
    int frames = 0;  // from now, or from the encounter before
};

float BestClearance(const std::vector<Candidate>& points)
{
    float best = -1.0f;
    for (const Candidate& c : points) best = std::max(best, c.clearance);
    return best;
}

// The free point to fly for: roomy enough to forgive the steering, reachable in
// time, and as close as that allows, counting the way on to the gate after it, so
// the ship moves as little as it must when gates come thick and fast.
Vector2 ChooseOpening(const Encounter& next, const Encounter& after, Vector2 from, float maxSpeed)
{
    std::vector<Candidate> points = Survey(*next.gate, next.time, 0.2f);
    std::vector<Vector2> onward;
    if (after.gate != nullptr) {
        std::vector<Candidate> later = Survey(*after.gate, after.time, 0.2f);
        float wanted = std::min(BestClearance(later), 0.1f);
        for (const Candidate& c : later) {
            if (c.clearance >= wanted) onward.push_back(c.point);
        }
    }
    float best = BestClearance(points);
    Vector2 choice = from;
    // Tiers: both gates in reach, then this one, then simply the nearest way through.
    for (int tier = 0; tier < 3; tier++) {
        bool found = false;
        for (float wanted : {std::min(best, 0.2f), std::min(best, 0.1f), std::min(best, 0.04f), 0.0f}) {
            float cheapest = 1e9f;
            for (const Candidate& c : points) {
                if (c.clearance < wanted) continue;
                float there = Distance(c.point, from);
                if (tier < 2 && FramesToReach(there, maxSpeed) > next.frames) continue;
                float on = 0.0f;
                if (!onward.empty() && tier < 2) {
                    on = 1e9f;
                    for (Vector2 q : onward) on = std::min(on, Distance(c.point, q));
                    if (tier == 0 && FramesToReach(on, maxSpeed) > after.frames) continue;
                }
                if (there + on < cheapest) {
                    cheapest = there + on;
                    choice = c.point;
                }
            }
            if (cheapest < 1e9f) {
                found = true;
                break;
            }
        }
        if (found) break;
    }
    // A finer look around the choice, for the narrow holes of the late dual-hole plates.
    Vector2 refined = choice;
    float refinedClearance = Clearance(*next.gate, choice, next.time);
    for (float dy = -0.2f; dy <= 0.2f; dy += 0.02f) {
        for (float dx = -0.2f; dx <= 0.2f; dx += 0.02f) {
            Vector2 p = {choice.x + dx, choice.y + dy};
            if (hypotf(p.x, p.y) > reach) continue;
            float c = Clearance(*next.gate, p, next.time);
            if (c > refinedClearance) {
                refinedClearance = c;
                refined = p;
            }
        }
    }
    return refined;
}

// The nearest point from which the ship surely hits the gate.
Vector2 ChooseSolid(const Gate& gate, float t, Vector2 from)
{
    Vector2 choice = from;
    float nearest = 1e9f;
    for (float y = -reach; y <= reach; y += 0.1f) {
        for (float x = -reach; x <= reach; x += 0.1f) {
            Vector2 p = {x, y};
            if (hypotf(x, y) > reach || !HitWithin(gate, p, 0.2f, t)) continue;
            float d = Distance(p, from);
            if (d < nearest) {
                nearest = d;
                choice = p;
            }
        }
    }
    return choice;
}

struct Steering {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
};

// Picks the keys whose frame leaves the ship coasting to rest nearest the target,
// by the ship's own smoothing: full speed while far, released early enough to stop.
Steering SteerTowards(const Player& ship, Vector2 target)
{
    float k = 1.0f - expf(-ship.responsiveness * frameTime);
    float coast = frameTime * (1.0f - k) / k;  // distance per unit of speed once released
    Steering best;
    float bestError = 1e9f;
    for (int ix = -1; ix <= 1; ix++) {
        for (int iy = -1; iy <= 1; iy++) {
            float ux = static_cast<float>(ix);
            float uy = static_cast<float>(iy);
            float length = hypotf(ux, uy);
            if (length > 1.0f) {
                ux /= length;
                uy /= length;
            }
            Vector2 v = {ship.velocity.x + (ux * ship.maxSpeed - ship.velocity.x) * k,
                         ship.velocity.y + (uy * ship.maxSpeed - ship.velocity.y) * k};
            Vector2 rest = {ship.position.x + v.x * frameTime + v.x * coast,
                            ship.position.y + v.y * frameTime + v.y * coast};
            float error = Distance(rest, target) + 1e-4f * (ix * ix + iy * iy);
            if (error < bestError) {
                bestError = error;
                best.left = ix < 0;
                best.right = ix > 0;
                best.down = iy < 0;
                best.up = iy > 0;
            }
        }
    }
    return best;
}

float ExpectedSpeed(int sectors)
{
    return std::min(0.0025f * static_cast<float>(sectors), 0.35f) + 0.2f;
}

float ExpectedDensity(int sectors)
{
    return std::min(static_cast<float>(sectors) * 0.008f + 1.0f, 2.2f);
}

float ExpectedSpawnStep(int sectors)
{
    return std::max(35.0f - 0.3f * static_cast<float>(sectors), 22.0f) / ExpectedDensity(sectors);
}

std::string ScreenshotPath(const std::string& name)
{
    std::string dir = std::string(DAZO_BINARY_DIR) + "/screenshots";
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir + "/" + name;
}

bool IsTitleRed(Color c)
{
    return c.r > 240 && c.g < 70 && c.b > 80 && c.b < 120;
}




// What one run showed.
struct RunLog {
    int frames = 0;
    int passedByKind[6] = {};
    int rolls = 0;
    int rollsPositive = 0;
    int rollsNegative = 0;
    int passes = 0;          // frames in which the score rose
    int gatesSpawned = 0;
    int spacingChecked = 0;  // new gates whose place and spawn step were checked
    int finalSectors = 0;
    GateType crashKind = GateType::STANDARD;
    bool crashedAsPlanned = false;
};

enum class Goal {
    EveryKindThenBar,   // past 30 sectors and every kind passed, then into a bar
    ThirtyThenPlate,    // past 30 sectors, then into a plate
};

bool IsBarKind(GateType type)
{
    return type == GateType::SWEEPER || type == GateType::CROSS;
}

// Settings.cfg and campaign_save.cfg stay the test's own.
::testing::Environment* const workDir = ::testing::AddGlobalTestEnvironment(new WorkingInTempDir("dazo_autopilot"));

class Autopilot : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetTraceLogLevel(LOG_WARNING); }

    void Frame(bool draw)
    {
        Keys::PinMouse();
        probe.Update();
        // Drawing is what polls raylib's input; the frames not drawn poll it themselves.
        if (draw) {
            probe.Draw();
        } else {
            PollInputEvents();
        }
    }

    void Tap(int key)
    {
        keys.Hold(key, true);
        Frame(true);
        keys.Hold(key, false);
        Frame(true);
    }

    Image Screenshot(const std::string& name)
    {
        Image image = LoadImageFromScreen();
        ExportImage(image, ScreenshotPath(name).c_str());
        return image;
    }

    RunLog Fly(Goal goal, const std::string& shotName);

    Game game;
    GameProbe probe{game};
    Keys keys;
};

RunLog Autopilot::Fly(Goal goal, const std::string& shotName)
{
    RunLog log;
    const Gate* planned = nullptr;
    Vector2 target = {0.0f, collisionDrop};
    bool crashing = false;
    const Gate* crashGate = nullptr;
    Judgement crashJudgement = {};
    bool shotTaken = false;
    int nextJudgementFrame = -1;
    float expectedSpawnZ = probe.Gates().gates.empty() ? -35.0f : probe.Gates().nextSpawnZ;
    const int drawEvery = 30;  // drawing is slow in software; most frames only update
    const int frameLimit = 20000;

    while (probe.State() == GameState::PLAYING && log.frames < frameLimit) {
        const GateManager& field = probe.Gates();
        const Player& ship = probe.Ship();
        int sectors = probe.Sectors();

        // The next gate to be judged is the nearest one not yet passed.
        const Gate* next = nullptr;
        const Gate* after = nullptr;
        for (const auto& owned : field.gates) {
            const Gate* gate = owned.get();
            if (gate->passed) continue;
            if (next == nullptr) {
                next = gate;
            } else {
                after = gate;
                break;
            }
        }
        bool allKinds = std::all_of(std::begin(log.passedByKind), std::end(log.passedByKind),
                                    [](int n) { return n > 0; });
        bool goalMet = sectors > 30 && (goal == Goal::ThirtyThenPlate || allKinds);
        if (next != nullptr && next != planned) {
            planned = next;
            // The game's own pace rule: the speed field still holds last frame's pace.
            Judgement j = PredictJudgement(probe.Camera().position.z, RunSpeed(sectors), probe.RunClock(), next->z);
            Encounter first = {next, j.time, j.frames};
            Encounter second;
            if (after != nullptr) {
                Judgement k = PredictJudgement(j.cameraZ, RunSpeed(sectors + 1), j.time, after->z);
                second = {after, k.time, k.frames};
            }
            Vector2 from = {ship.position.x, ship.position.y - collisionDrop};
            bool crashHere = goalMet && !crashing &&
                             (goal == Goal::EveryKindThenBar ? IsBarKind(next->type) : IsPlateKind(next->type));
            Vector2 aim = crashHere ? ChooseSolid(*next, j.time, from) : ChooseOpening(first, second, from, ship.maxSpeed);
            if (crashHere) {
                crashing = true;
                crashGate = next;
                crashJudgement = j;
                crashJudgement.frames += log.frames;
                log.crashKind = next->type;
            }
            target = {aim.x, aim.y + collisionDrop};
            nextJudgementFrame = log.frames + j.frames;
        }

        Steering steer = SteerTowards(ship, target);
        keys.Hold(KEY_LEFT, steer.left);
        keys.Hold(KEY_RIGHT, steer.right);
        keys.Hold(KEY_UP, steer.up);
        keys.Hold(KEY_DOWN, steer.down);

        struct Pending {
            const Gate* gate;
            GateType type;
        };
        std::vector<Pending> pending;
        for (const auto& owned : field.gates) {
            const Gate* gate = owned.get();
            if (!gate->passed) pending.push_back({gate, gate->type});
        }
        float cameraZ = probe.Camera().position.z;
        const Gate* farthest = field.gates.empty() ? nullptr : field.gates.back().get();

        // One picture of the late field, with the ship lined up on a gate 20 frames out.
        bool shoot = !shotTaken && sectors >= 30 && !crashing && log.frames + 21 == nextJudgementFrame;
        bool draw = log.frames % drawEvery == 0 || shoot || (crashing && log.frames + 1 == crashJudgement.frames);
        Frame(draw);
        log.frames++;
        if (shoot) {
            Image image = Screenshot(shotName);
            EXPECT_GT(CountPixels(image, 10, 10, 260, 20, IsHudCyan), 200) << "no score on the HUD";
            UnloadImage(image);
            shotTaken = true;
        }

        // The run's pace follows the score it had when the frame began.
        EXPECT_FLOAT_EQ(probe.Speed(), ExpectedSpeed(sectors)) << "at " << sectors << " sectors";
        EXPECT_FLOAT_EQ(field.spawnDensity, ExpectedDensity(sectors)) << "at " << sectors << " sectors";
        EXPECT_FLOAT_EQ(probe.Camera().position.z, cameraZ - ExpectedSpeed(sectors));

        // Each new gate stands where the one before it left the next spawn point, and
        // leaves it one spawn step further on, a step set by the score.
        // The first gate of a run stands at -35.
        size_t firstNew = 0;
        if (farthest != nullptr) {
            firstNew = static_cast<size_t>(std::find_if(field.gates.begin(), field.gates.end(), [&](const auto& g) { return g.get() == farthest; }) -
                                           field.gates.begin()) + 1;
        }
        for (size_t i = firstNew; i < field.gates.size(); i++) {
            const Gate* gate = field.gates[i].get();
            EXPECT_FLOAT_EQ(gate->z, expectedSpawnZ);
            float nextZ = i + 1 < field.gates.size() ? field.gates[i + 1]->z : field.nextSpawnZ;
            EXPECT_NEAR(gate->z - nextZ, ExpectedSpawnStep(sectors), 1e-3f) << "at " << sectors << " sectors";
            expectedSpawnZ = nextZ;
            log.gatesSpawned++;
            log.spacingChecked++;
        }

        int now = probe.Sectors();
        EXPECT_GE(now, sectors) << "the score went down";
        if (now > sectors) {
            log.passes++;
            // The pass starts a barrel roll in the same frame.
            if (ship.rollAngle == 0.0f && fabsf(ship.rollTarget) == fullTurn) {
                log.rolls++;
                (ship.rollTarget > 0.0f ? log.rollsPositive : log.rollsNegative)++;
            }
        }
        if (probe.State() == GameState::PLAYING) {
            int judged = 0;
            for (const Pending& p : pending) {
                if (std::find_if(field.gates.begin(), field.gates.end(), [&](const auto& g) { return g.get() == p.gate; }) == field.gates.end()) continue;
                if (p.gate->passed) {
                    log.passedByKind[static_cast<int>(p.type)]++;
                    judged++;
                }
            }
            EXPECT_EQ(now - sectors, judged) << "each gate passed counts one sector";
        } else if (probe.State() == GameState::GAME_OVER) {
            log.crashedAsPlanned = crashing && crashGate != nullptr && crashGate->passed &&
                                   log.frames == crashJudgement.frames && now == sectors;
        }
        if (::testing::Test::HasFailure()) break;  // one report, not one per frame after it
    }
    log.finalSectors = probe.Sectors();
    return log;
}

void ExpectDetectionScreen(const Image& image)
{
    // The title's red, in the box where the detection screen puts it.
    GameOverLayout g = ComputeGameOverLayout(1.0f, windowHeight);
    int width = MeasureText("DETECTED", g.titleSize);
    int red = CountPixels(image, windowWidth / 2 - width / 2, g.titleY, width, g.titleSize, IsTitleRed);
    EXPECT_GT(red, 500) << "no DETECTED title on screen";
}

void ExpectEveryKindPassed(const RunLog& log)
{
    for (int kind = 0; kind < 6; kind++) {
        EXPECT_GT(log.passedByKind[kind], 0) << "no " << KindName(static_cast<GateType>(kind)) << " gate passed";
    }
}

}  // namespace

TEST_F(Autopilot, FliesPastThirtySectorsThroughEveryKindAndCrashesOnPurpose)
{
    probe.Init();
    SetTargetFPS(0);  // as fast as the machine goes; the clock is the game's own fixed one
    probe.FixClock(frameTime);
    probe.SeedRuns(20261215);
    SetRandomSeed(20261215);
    ASSERT_EQ(GetScreenWidth(), windowWidth);

    // From the boot menu, Enter on "ENCRYPT" starts the run.
    for (int i = 0; i < 5; i++) Frame(true);
    ASSERT_EQ(probe.State(), GameState::MENU);
    Tap(KEY_ENTER);
    ASSERT_EQ(probe.State(), GameState::PLAYING);
    ASSERT_EQ(probe.Sectors(), 0);

    RunLog first = Fly(Goal::EveryKindThenBar, "autopilot_run.png");
    std::printf("first run: %d sectors in %d frames, crashed into a %s gate; passed by kind:",
                first.finalSectors, first.frames, KindName(first.crashKind));
    for (int n : first.passedByKind) std::printf(" %d", n);
    std::printf("; %d rolls (%d one way, %d the other)\n", first.rolls, first.rollsPositive, first.rollsNegative);

    ASSERT_EQ(probe.State(), GameState::GAME_OVER) << "the run did not end";
    EXPECT_TRUE(first.crashedAsPlanned) << "detected, but not at the gate the pilot flew into";
    EXPECT_TRUE(IsBarKind(first.crashKind));
    EXPECT_GT(first.finalSectors, 30);
    ExpectEveryKindPassed(first);
    EXPECT_EQ(first.passes, first.finalSectors) << "gates are far enough apart to be passed one per frame";
    EXPECT_EQ(first.rolls, first.passes) << "every pass rolls the ship";
    EXPECT_GT(first.rollsPositive, 0);
    EXPECT_GT(first.rollsNegative, 0);
    EXPECT_GT(first.spacingChecked, first.finalSectors);

    // The crash frame was drawn: the frozen world behind "DETECTED".
    Image detected = Screenshot("autopilot_detected.png");
    ExpectDetectionScreen(detected);
    UnloadImage(detected);
    EXPECT_EQ(probe.BestSectors(), first.finalSectors);
    EXPECT_EQ(ReadFile("campaign_save.cfg"), "best_sectors=" + std::to_string(first.finalSectors) + "\n");

    // The world stays frozen on the detection screen.
    Vector3 frozen = probe.Camera().position;
    for (int i = 0; i < 10; i++) Frame(i == 9);
    EXPECT_EQ(probe.State(), GameState::GAME_OVER);
    EXPECT_EQ(probe.Camera().position.z, frozen.z);

    // R starts a second run with other gates; this one ends in a plate, below the best.
    probe.SeedRuns(77);
    Tap(KEY_R);
    ASSERT_EQ(probe.State(), GameState::PLAYING);
    ASSERT_EQ(probe.Sectors(), 0);
    RunLog second = Fly(Goal::ThirtyThenPlate, "autopilot_second_run.png");
    std::printf("second run: %d sectors in %d frames, crashed into a %s gate\n", second.finalSectors,
                second.frames, KindName(second.crashKind));
    ASSERT_EQ(probe.State(), GameState::GAME_OVER);
    EXPECT_TRUE(second.crashedAsPlanned);
    EXPECT_TRUE(IsPlateKind(second.crashKind));
    EXPECT_GT(second.finalSectors, 30);
    Image again = Screenshot("autopilot_detected_again.png");
    ExpectDetectionScreen(again);
    UnloadImage(again);
    int best = std::max(first.finalSectors, second.finalSectors);
    EXPECT_EQ(probe.BestSectors(), best);
    EXPECT_EQ(ReadFile("campaign_save.cfg"), "best_sectors=" + std::to_string(best) + "\n");
}
