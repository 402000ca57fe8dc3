// The run's world drawn for real, on the GPU, as often as a game at 60, 30 or 7
// frames a second draws it: however often, the run flies and rolls as its record
// says, and as it does undrawn. The drawing reads the run; its exhaust follows it.

#include "render/world.h"

#include "run_pilot.h"
#include "sim/replay.h"
#include "sim/run.h"

#include "raylib.h"
#include "rlgl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Enough gate passes to see the roll's generator at work.
constexpr size_t rollsCompared = 12;

struct Flight {
    std::string rolls;       // "+" or "-" for each roll a gate pass started
    int frames = 0;          // frames drawn
    size_t exhaustMost = 0;  // the most exhaust cubes a frame drew
};

// Plays the record, rolls counted, frames of the given rate turned into steps by the
// game's StepClock; each frame the exhaust follows the run and the world is drawn
// into the target, as Game::Draw3DScene does. 0 frames a second: never drawn.
Flight Fly(const Replay& replay, double framesPerSecond, World* world, RenderTexture2D target)
{
    RunState run;
    StartRun(run, replay.seed);
    StepClock clock;
    Flight flight;
    size_t next = 0;
    while (next < replay.steps.size() && !run.detected && flight.rolls.size() < rollsCompared) {
        int steps = world != nullptr ? clock.Advance(1.0 / framesPerSecond) : 1;
        for (int i = 0; i < steps && next < replay.steps.size() && !run.detected; i++) {
            float before = run.player.rollTarget;
            StepOutcome outcome = StepRun(run, replay.steps[next++], replay.invertY, replay.sensitivity);
            if (outcome.passed > 0 && run.player.rollTarget != before && run.player.rollTarget != 0.0f)
                flight.rolls += run.player.rollTarget > 0.0f ? '+' : '-';
        }
        if (world == nullptr) continue;
        world->exhaust.Follow(run);
        flight.exhaustMost = std::max(flight.exhaustMost, world->exhaust.particles.size());
        BeginTextureMode(target);
        ClearBackground(BLACK);
        float now = RunClockAt(run.steps);
        world->DrawRun(run, nullptr, BracketingOf(run), now, now);
        EndTextureMode();
        flight.frames++;
    }
    return flight;
}

}  // namespace

TEST(WorldDraw, ARunRollsTheSameDrawnAtSixtyThirtyAndSevenFramesASecond)
{
    SetTraceLogLevel(LOG_WARNING);
    SetConfigFlags(FLAG_WINDOW_HIDDEN);
    InitWindow(320, 180, "Dazo world drawn at any rate");
    ASSERT_TRUE(IsWindowReady());
    rlSetClipPlanes(0.01, 1000.0);
    {
        const Replay replay = FlyAndRecord(42);
        const Flight undrawn = Fly(replay, 0.0, nullptr, RenderTexture2D{});
        ASSERT_EQ(undrawn.rolls.size(), rollsCompared) << "the pilot flies enough gates to roll at";
        EXPECT_NE(undrawn.rolls.find('+'), std::string::npos) << undrawn.rolls;
        EXPECT_NE(undrawn.rolls.find('-'), std::string::npos) << undrawn.rolls;

        World world;
        world.Init();
        RenderTexture2D target = LoadRenderTexture(160, 90);
        for (double fps : {60.0, 30.0, 7.0}) {
            SCOPED_TRACE(fps);
            world.exhaust = ExhaustTrail();  // a trail of its own for each rate
            Flight drawn = Fly(replay, fps, &world, target);
            EXPECT_EQ(drawn.rolls, undrawn.rolls);
            EXPECT_GT(drawn.frames, 0);
            EXPECT_GT(drawn.exhaustMost, 0u) << "the exhaust was drawn";
            std::printf("%.0f frames a second: %d frames drawn, rolls %s, up to %zu exhaust cubes\n", fps, drawn.frames,
                        drawn.rolls.c_str(), drawn.exhaustMost);
        }
        UnloadRenderTexture(target);
    }
    CloseWindow();
}
