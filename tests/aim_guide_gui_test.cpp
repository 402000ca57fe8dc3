// The aim guide and the ghost's arrow drawn for real, on the GPU: for a gate of each
// kind met along recorded runs, the world drawn with the guide differs from the one
// drawn without it only in a small ring around where the guide's point projects; and
// a ghost left out of the picture gets its arrow where PlaceEdgeArrow puts it. The
// pictures go to $DAZO_BINARY_DIR/screenshots/aim_guide_*.png to be looked at.

#include "render/ghost_arrow.h"
#include "render/ship.h"
#include "render/world.h"
#include "sim/aim_guide.h"
#include "sim/replay.h"
#include "sim/run.h"

#include "read_back.h"

#include "raylib.h"
#include "rlgl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// The window, the render target, the projections and the pixel loops share this size, so a
// projected point can be compared directly with a pixel's x and y.
constexpr int width = 800;
constexpr int height = 450;

// Uses EXPECT because gtest's ASSERT macros need a function returning void: a record that can't be
// read marks the test failed, but the caller still goes on with the replay returned here.
Replay Load(const char* name)
{
    std::string path = std::string(DAZO_SOURCE_DIR) + "/tests/replays/" + name + ".replay";
    Replay replay;
    std::string error;
    EXPECT_TRUE(ReadReplayFile(std::fopen(path.c_str(), "rb"), path.c_str(), replay, error)) << path << error;
    return replay;
}

const char* KindName(GateType type)
{
    switch (type) {
    case GateType::STANDARD:
        return "standard";
    case GateType::CIRCLE_HOLE:
        return "circle_hole";
    case GateType::DUAL_HOLE:
        return "dual_hole";
    case GateType::SWEEPER:
        return "sweeper";
    case GateType::CROSS:
        return "cross";
    case GateType::SHUTTER:
        return "shutter";
    }
    return "?";
}

// Draws one state off screen and reads it back; the caller must unload the image. The time comes
// from the step count, not from a wall clock, so two calls on the same state differ in the guide
// flag alone.
Image DrawWorld(World& world, RenderTexture2D target, const RunState& run, bool guide)
{
    BeginTextureMode(target);
    ClearBackground(BLACK);
    float now = RunClockAt(run.steps);
    world.DrawRun(run, nullptr, BracketingOf(run), now, now, guide);
    EndTextureMode();
    return ReadUpright(target.texture);
}

std::string ShotPath(const std::string& name)
{
    std::string dir = std::string(DAZO_BINARY_DIR) + "/screenshots";
    // The result is ignored because the directory may be there from an earlier test. Just this
    // last level is made, so DAZO_BINARY_DIR itself must exist.
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

// Gives each test its own hidden window, world and render target. The order matters at both ends:
// the flag is set before InitWindow reads it, and GPU objects are made after the window exists.
class AimGuideDrawn : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTraceLogLevel(LOG_WARNING);
        SetConfigFlags(FLAG_WINDOW_HIDDEN);
        InitWindow(width, height, "Dazo aim guide drawn");
        ASSERT_TRUE(IsWindowReady());
        rlSetClipPlanes(0.01, 1000.0);
        world = std::make_unique<World>();
        world->Init();
        target = LoadRenderTexture(width, height);
    }
    void TearDown() override
    {
        UnloadRenderTexture(target);
        // Reset by hand, because the member would otherwise be destroyed after TearDown, when
        // CloseWindow has already taken the graphics context away.
        world.reset();
        CloseWindow();
    }
    std::unique_ptr<World> world;
    RenderTexture2D target = {};
};

}  // namespace

// For each kind, replays the records from their first step until a gate of that kind is in range,
// draws that state with and without the guide, and measures the pixels that differ.
TEST_F(AimGuideDrawn, TheRingSitsWhereThePointProjectsOnEveryKind)
{
    // Each kind, in the first run that meets it 10 to 22 units ahead of the ship's plane,
    // with the view to it clear.
    const char* files[] = {"graze_standard_hit", "graze_circle_pass",  "graze_dual_hole_pass",
                           "graze_cross_hit",    "graze_shutter_pass", "long_30min"};
    const GateType kinds[] = {GateType::STANDARD, GateType::CIRCLE_HOLE, GateType::DUAL_HOLE,
                              GateType::SWEEPER,  GateType::CROSS,       GateType::SHUTTER};
    for (GateType kind : kinds) {
        SCOPED_TRACE(KindName(kind));
        bool found = false;
        for (const char* file : files) {
            Replay replay = Load(file);
            RunState run;
            StartRun(run, replay.seed);
            for (const StepInput& step : replay.steps) {
                if (StepRun(run, step, replay.invertY, replay.sensitivity).detected) break;
                const Gate* next = NextJudgedGate(run.gates);
                if (next == nullptr || next->type != kind) continue;
                // The ship flies towards negative z, so a gate in front gives a positive distance:
                // with the ship's plane at z -100, a gate at -115 is 15 units ahead and in range.
                float ahead = run.camera.position.z - shipPlaneAhead - next->z;
                if (ahead < 10.0f || ahead > 22.0f) continue;
                // A gate just passed still fills the view until the camera is through it.
                bool clearView = true;
                // A passed gate blocks the view until the camera is a full unit beyond it: a gate
                // at z -50 still counts with the camera at -50.5 and stops counting at -51.
                for (const auto& g : run.gates.gates)
                    if (g->passed && g->z < run.camera.position.z + 1.0f) clearView = false;
                if (!clearView) continue;
                AimPoint aim = PredictAimPoint(run);
                ASSERT_EQ(aim.gate, next);
                Image without = DrawWorld(*world, target, run, false);
                Image with = DrawWorld(*world, target, run, true);
                // Where the ring's centre and a point just past its ticks project.
                Camera3D camera = run.camera;
                Vector2 centre = GetWorldToScreenEx(aim.world, camera, width, height);
                // Turns 0.75 world units at the gate's depth into pixels, so the permitted circle
                // shrinks with distance. A centre at x 400 and a rim at 430 on the same row give a
                // reach of 32, the last 2 being slack.
                Vector2 rim =
                    GetWorldToScreenEx(Vector3{aim.world.x + 0.75f, aim.world.y, aim.world.z}, camera, width, height);
                float reach = std::hypot(rim.x - centre.x, rim.y - centre.y) + 2.0f;
                // The cast holds only for 8-bit RGBA data stored row by row, which is what the
                // index y * width + x relies on.
                const Color* a = static_cast<const Color*>(without.data);
                const Color* b = static_cast<const Color*>(with.data);
                int changed = 0;
                int outside = 0;
                double sumX = 0.0;
                double sumY = 0.0;
                for (int y = 0; y < height; y++) {
                    for (int x = 0; x < width; x++) {
                        const Color& p = a[y * width + x];
                        const Color& q = b[y * width + x];
                        // Sums the three channel differences, leaving alpha out: 10, 10 and 9 make
                        // 29 and are ignored, while 10, 10 and 10 count as a change.
                        if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 30) continue;
                        changed++;
                        sumX += x;
                        sumY += y;
                        // Half a pixel is added because x and y name a pixel's corner, while the
                        // distance is taken from its middle.
                        if (std::hypot(x + 0.5f - centre.x, y + 0.5f - centre.y) > reach) outside++;
                    }
                }
                // Without this lower bound, two identical pictures would pass the check for
                // changes outside the ring.
                EXPECT_GT(changed, 20) << file << " step " << run.steps << ": the ring is drawn";
                EXPECT_EQ(outside, 0) << file << " step " << run.steps << ": nothing else changes";
                // Guards the division when nothing changed. The mean position of the changed
                // pixels must lie near the projected point, within 11.2 pixels on each axis for a
                // reach of 32, so a ring drawn well to one side fails even if it stays within
                // reach.
                if (changed > 0) {
                    EXPECT_NEAR(sumX / changed, centre.x, reach * 0.35f) << file;
                    EXPECT_NEAR(sumY / changed, centre.y, reach * 0.35f) << file;
                }
                std::string name = std::string("aim_guide_") + KindName(kind) + ".png";
                ExportImage(with, ShotPath(name).c_str());
                std::printf("%s: %s step %d, ring at (%.0f, %.0f), %d pixels, %.1f units ahead\n", KindName(kind), file,
                            run.steps, centre.x, centre.y, changed, ahead);
                UnloadImage(without);
                UnloadImage(with);
                found = true;
                break;
            }
            // The break above leaves just the step loop; this one leaves the files too, so a kind
            // is measured and pictured once.
            if (found) break;
        }
        EXPECT_TRUE(found) << "a run meets this kind";
    }
}

// Two flights from one seed are stepped equally often, so steering alone parts them. First they
// diverge and the arrow must appear at its computed place; then they fly alike and the picture
// must stay black.
TEST_F(AimGuideDrawn, AGhostOutOfThePictureGetsItsArrowInItsColour)
{
    // The ghost flies the run hands off; the player's ship steers hard left.
    RunSimulation ghost(2, false, 1.0f);
    RunState run;
    StartRun(run, 2);
    StepInput left;
    left.keys = STEP_LEFT | STEP_A;
    for (int i = 0; i < 60; i++) {
        StepRun(run, left, false, 1.0f);
        ghost.Step(StepInput{});
    }
    Vector3 at = ShipWorldPosition(ghost.Camera());
    Vector2 projected = GetWorldToScreenEx(at, run.camera, width, height);
    // Fatal if no arrow is due, since the pixel counts below are measured from its tip.
    EdgeArrow arrow = PlaceEdgeArrow(projected, true, width, height, 14.0f);
    ASSERT_TRUE(arrow.shown) << "the ghost is out of the picture at " << projected.x << ", " << projected.y;
    EXPECT_GT(projected.x, static_cast<float>(width)) << "to the right of a ship that went left";

    BeginTextureMode(target);
    ClearBackground(BLACK);
    DrawGhostArrow(run.camera, &ghost, "GHOST \xC2\xB7 MINE", 1.0f, width, height);
    EndTextureMode();
    Image image = ReadUpright(target.texture);
    ExportImage(image, ShotPath("aim_guide_ghost_arrow_alone.png").c_str());
    const Color* px = static_cast<const Color*>(image.data);
    const Color colour = GhostColour();
    int nearTip = 0;
    int elsewhere = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Color& p = px[y * width + x];
            // An exact colour match leaves out pixels blended at the edges, so the counts cover
            // solid arrow or label colour only.
            if (p.r != colour.r || p.g != colour.g || p.b != colour.b) continue;
            // Pixels from 20 to 140 away count in neither total, which leaves room for the label:
            // one 60 pixels from the tip is accepted but doesn't help prove the arrow.
            if (std::hypot(x - arrow.tip.x, y - arrow.tip.y) < 20.0f)
                nearTip++;
            else if (std::hypot(x - arrow.tip.x, y - arrow.tip.y) > 140.0f)
                elsewhere++;
        }
    }
    EXPECT_GT(nearTip, 40) << "the arrow at " << arrow.tip.x << ", " << arrow.tip.y;
    EXPECT_EQ(elsewhere, 0) << "arrow and label stay together";
    UnloadImage(image);

    // Back in the picture: no arrow.
    RunSimulation beside(2, false, 1.0f);
    for (int i = 0; i < 60; i++) beside.Step(StepInput{});
    RunState along;
    StartRun(along, 2);
    for (int i = 0; i < 60; i++) StepRun(along, StepInput{}, false, 1.0f);
    BeginTextureMode(target);
    ClearBackground(BLACK);
    DrawGhostArrow(along.camera, &beside, "GHOST \xC2\xB7 MINE", 1.0f, width, height);
    EndTextureMode();
    Image none = ReadUpright(target.texture);
    const Color* q = static_cast<const Color*>(none.data);
    int lit = 0;
    // Counts a pixel of whatever colour that isn't black, so a stray label would fail the test as
    // surely as an arrow.
    for (int i = 0; i < width * height; i++) lit += q[i].r + q[i].g + q[i].b > 0 ? 1 : 0;
    EXPECT_EQ(lit, 0) << "a ghost in the picture needs no arrow";
    UnloadImage(none);
}
