// One pace on every machine, in the real game: a run's time is its own steps of
// 1/60 s, so a recorded run plays out the same at any frame rate, a second of 30
// frames covers the ground of a second of 60, and a seeded run meets its ghost.

#include "game_probe.h"
#include "temp_dir.h"
#include "sim/replay.h"
#include "run_pilot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The saves and replays stay the test's own.
::testing::Environment* const workDir = ::testing::AddGlobalTestEnvironment(new WorkingInTempDir("dazo_pace"));

class Pace : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetTraceLogLevel(LOG_WARNING); }

    void Start()
    {
        probe.Init();
        SetTargetFPS(0);  // the frame times below are the game's, whatever the machine does
    }

    // Draws one frame in a few; the rest only poll input, to keep the test quick.
    void Frame(int i)
    {
        probe.Update();
        if (i % 20 == 0) {
            probe.Draw();
        } else {
            PollInputEvents();
        }
    }

    Game game;
    GameProbe probe{game};
};

TEST_F(Pace, AReplayEndsTheSameAt30And60And144FramesPerSecond)
{
    Start();
    Replay replay = FlyAndRecord(8086);
    ASSERT_GT(replay.sectors, 0) << "a run worth the name passes gates";
    std::printf("recorded: %d sectors, %zu steps\n", replay.sectors, replay.steps.size());
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(fps);
        probe.FixClock(1.0f / static_cast<float>(fps));
        probe.PlayBack(replay);
        int frames = 0;
        while (probe.State() == GameState::PLAYING && frames < 100000) Frame(frames++);
        std::printf("%d fps: %d sectors, detected at step %d after %d drawn frames\n", fps, probe.Sectors(),
                    probe.RunSteps(), frames);
        EXPECT_EQ(probe.State(), GameState::GAME_OVER);
        EXPECT_FALSE(probe.PlaybackFailed());
        EXPECT_EQ(probe.Sectors(), replay.sectors);
        EXPECT_EQ(probe.RunSteps(), static_cast<int>(replay.steps.size()));
        // Frames of 1/30 s run two steps each; of 1/144 s, one in 2.4.
        EXPECT_NEAR(frames, static_cast<double>(replay.steps.size()) * fps / 60.0, 2.0);
    }
}

TEST_F(Pace, ASecondAt30FramesCoversTheGroundOfASecondAt60)
{
    Start();
    Replay replay = FlyAndRecord(4004);
    ASSERT_GT(replay.steps.size(), 120u);
    float distance[3] = {};
    int steps[3] = {};
    const int rates[3] = {60, 30, 144};
    for (int r = 0; r < 3; r++) {
        probe.FixClock(1.0f / static_cast<float>(rates[r]));
        probe.PlayBack(replay);
        float start = probe.Camera().position.z;
        for (int i = 0; i < rates[r]; i++) Frame(i);  // one second of wall time
        distance[r] = start - probe.Camera().position.z;
        steps[r] = probe.RunSteps();
        std::printf("one second at %d fps: %d steps, %.4f units\n", rates[r], steps[r], distance[r]);
    }
    EXPECT_EQ(steps[0], 60);
    EXPECT_EQ(steps[1], 60);
    EXPECT_EQ(distance[1], distance[0]);
    // Summed frame times of 1/144 s may leave the last step for the next frame.
    EXPECT_NEAR(steps[2], 60, 1);
    EXPECT_NEAR(distance[2], distance[0], RunSpeed(0) + 1e-4f);
}

TEST_F(Pace, ASeededRunMeetsTheGhostOfItsBestAttempt)
{
    constexpr uint32_t seed = 5150;
    Replay best = FlyAndRecord(seed);
    ASSERT_EQ(WriteFileAtomically(SeedReplayName(seed).c_str(), EncodeReplay(best).c_str()), SaveResult::SAVED);
    probe.SeedRuns(seed);
    Start();
    probe.FixClock(1.0f / 60.0f);

    // GHOST SHIP off: the seeded run flies alone.
    probe.ChangeSettings([](Settings& s) { s.ghost = GhostMode::OFF; });
    probe.ChooseMenuEntry(0);
    ASSERT_EQ(probe.State(), GameState::PLAYING);
    EXPECT_EQ(probe.Ghost(), nullptr);
    for (int i = 0; i < 90; i++) Frame(i);

    // On: the best attempt flies beside the run, step for step as its record says,
    // and the run itself goes exactly as it went without it.
    probe.ChangeSettings([](Settings& s) { s.ghost = GhostMode::MINE; });
    probe.ChooseMenuEntry(0);
    ASSERT_NE(probe.Ghost(), nullptr);
    RunSimulation expected(seed, best.invertY, best.sensitivity);
    bool drawn = false;
    for (int i = 0; i < 90; i++) {
        probe.Update();
        expected.Step(best.steps[static_cast<size_t>(i)]);
        ASSERT_EQ(probe.Ghost()->Steps(), expected.Steps());
        ASSERT_EQ(probe.Ghost()->Ship().position.x, expected.Ship().position.x);
        ASSERT_EQ(probe.Ghost()->Ship().position.y, expected.Ship().position.y);
        if (i == 80) {
            // Well to the side by now: it held Left and then Up while the run flew straight.
            probe.Draw();
            Image shot = LoadImageFromScreen();
            ExportImage(shot, DAZO_BINARY_DIR "/screenshots/ghost_ship.png");
            UnloadImage(shot);
            drawn = true;
        } else {
            PollInputEvents();
        }
    }
    EXPECT_TRUE(drawn);
    EXPECT_NE(probe.Ghost()->Ship().position.x, probe.Ship().position.x);
    // The run went exactly as its own input alone makes it go.
    RunSimulation alone(seed, probe.GameSettings().invertMouseY, probe.GameSettings().mouseSensitivity);
    for (const StepInput& step : probe.RecordedSteps()) alone.Step(step);
    EXPECT_EQ(probe.RunSteps(), alone.Steps());
    EXPECT_EQ(probe.Camera().position.z, alone.Camera().position.z) << "the ghost changed the run";
    EXPECT_EQ(probe.Camera().position.x, alone.Camera().position.x);
    EXPECT_EQ(probe.Sectors(), alone.Sectors());
}

}  // namespace
