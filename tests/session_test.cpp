// The Session without a window: a run flown to its detection through
// UpdateGameplay, its end with the result line, and its replays saved through
// SaveFile, which tells of a save that failed and leaves the others to land.
#include "app/session.h"
#include "platform/platform.h"

#include "sim/replay.h"
#include "screens/settings.h"
#include "sim/state_digest.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Flies whole sessions to their detection and checks what Finish leaves behind: a line on stdout,
// a complaint on stderr, and replay files. The seed or the playback is set before Start,
// UpdateGameplay is called until it no longer returns RUNNING, and Finish comes last. The first
// test blocks one save at a time and verifies the files that did land. The second plays a recorded
// run back, once with a true claim and once with a false one.
bool IsFile(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Flies the live run straight ahead, a step per frame, until a gate catches it.
Session::FrameEnd FlyToDetection(Session& session, const Settings& settings)
{
    Session::FrameEnd end = Session::FrameEnd::RUNNING;
    // The bound keeps a run that never ends from hanging the test: RUNNING is then returned and
    // the caller's assertion fails.
    for (int frame = 0; frame < 100000 && end == Session::FrameEnd::RUNNING; frame++) {
        // A frame of 1/60 s makes one step, so the frames match the recorded steps.
        end = session.UpdateGameplay(FlightKeys{}, Vector2{0.0f, 0.0f}, 1.0 / 60.0, settings);
    }
    return end;
}

}  // namespace

TEST_F(InTempDir, ARunEndsWithItsLineAndItsReplaysSavedOrToldOf)
{
    constexpr uint32_t seed = 4242;
    // Has to live as long as the cases, because one row keeps a pointer into this string.
    const std::string seedReplay = SeedReplayName(seed);
    struct Case {
        const char* what;
        const char* blocked;  // a directory where this save should go, or null
        std::vector<std::string> saved;
    };
    const Case cases[] = {
        {"nothing in the way", nullptr, {"last_run.replay", "best_run.replay", seedReplay}},
        {"last_run.replay is a directory", "last_run.replay", {"best_run.replay", seedReplay}},
        {"best_run.replay is a directory", "best_run.replay", {"last_run.replay", seedReplay}},
        {"the seed's best is a directory", seedReplay.c_str(), {"last_run.replay", "best_run.replay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the files and the blocking directory of the row before, so a file found later was
        // saved by this row. It empties the working directory, so the test must run in one that is
        // its own.
        ASSERT_EQ(system("rm -rf ./*"), 0);
        if (c.blocked != nullptr) {
            // With a directory of that name in the way, the save cannot put a regular file there.
            ASSERT_EQ(mkdir(c.blocked, 0755), 0);
        }

        Settings settings;
        // Looked for again in each saved replay, which has to carry the sensitivity it was flown
        // with.
        settings.mouseSensitivity = 1.5f;
        Session session;
        session.SetSessionSeed(seed);
        session.Start(Session::RunKind::SEEDED, true);
        ASSERT_EQ(FlyToDetection(session, settings), Session::FrameEnd::DETECTED);
        const RunState& run = session.Run();

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Lower than any sector count, so even a run of 0 sectors is a new best and
        // best_run.replay is due.
        session.SetBest(-1);
        session.Finish(settings);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();

        // The whole output is compared, so the line must appear once, and also when a save failed.
        // The digest is taken from the run after Finish, which must therefore leave its state as
        // flown.
        EXPECT_EQ(out, RunResultLine("run", run.sectors, run.steps, seed,
                                     RunStateDigest(run.player, run.gates, run.camera.position.z)) +
                           "\n");
        if (c.blocked == nullptr) {
            EXPECT_EQ(err, "");
        } else {
            // The full text again: one message for the blocked file and none for the others.
            EXPECT_EQ(err, std::string("dazo: ") + c.blocked + " not saved: it is not a regular file\n");
        }
        for (const std::string& name : c.saved) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(IsFile(name.c_str()));
            // What was saved is the run as flown: it verifies without a window.
            Replay replay;
            std::string error;
            ASSERT_TRUE(ReadReplayFile(OpenSaveFileForReadingBytes(name.c_str()), name.c_str(), replay, error)) << error;
            EXPECT_EQ(replay.seed, seed);
            EXPECT_EQ(replay.sensitivity, 1.5f);
            ReplayCheck check = VerifyReplay(replay);
            EXPECT_TRUE(check.reproduced);
            EXPECT_EQ(check.sectors, run.sectors);
            // The replay must be caught on the very step that ended the live run, not merely reach
            // the same sectors.
            EXPECT_EQ(check.detectedStep, run.steps);
        }
    }
}

TEST_F(InTempDir, APlaybackJudgesItsRecordAndSavesNothing)
{
    Settings settings;
    Session recorded;
    recorded.Start(Session::RunKind::FRESH, false);
    ASSERT_EQ(FlyToDetection(recorded, settings), Session::FrameEnd::DETECTED);
    Replay replay;
    // Built by hand from the session, which chose its own seed. Finish is not called on it, so no
    // replay file exists before the playback.
    replay.seed = recorded.Seed();
    replay.sensitivity = settings.mouseSensitivity;
    replay.sectors = recorded.Run().sectors;
    replay.steps = recorded.RecordedSteps();

    struct Case {
        const char* what;
        int claimedSectors;
        bool fails;
    };
    for (Case c : {Case{"as recorded", replay.sectors, false},
                   Case{"a claim one sector higher", replay.sectors + 1, true}}) {
        SCOPED_TRACE(c.what);
        Replay claim = replay;
        // The steps stay the same and only the claim changes: a run of 12 sectors claimed as 13
        // plays out as 12 and must be judged as failed.
        claim.sectors = c.claimedSectors;
        Session playback;
        // Given before Start, so that the playback begins from the record.
        playback.SetPlayback(claim);
        playback.Start(Session::RunKind::PLAYBACK, false);
        // The input the devices give is ignored: the record steers.
        FlightKeys left;
        left.left = true;
        Session::FrameEnd end = Session::FrameEnd::RUNNING;
        for (int frame = 0; frame < 100000 && end == Session::FrameEnd::RUNNING; frame++) {
            // A held key and 50 pixels a frame would steer a live run elsewhere; the true claim
            // can pass only if they are ignored.
            end = playback.UpdateGameplay(left, Vector2{50.0f, 0.0f}, 1.0 / 60.0, settings);
        }
        // Holds for the false claim too: the flight ends as usual, and the verdict is read after
        // Finish.
        EXPECT_EQ(end, Session::FrameEnd::DETECTED);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        playback.Finish(settings);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(playback.PlaybackFailed(), c.fails);
        if (c.fails) {
            EXPECT_EQ(out, "");
            EXPECT_NE(err.find("the replay does not play out as recorded"), std::string::npos) << err;
        } else {
            // The line's step count is the length of the record, so the playback must be detected
            // on its last step.
            int steps = static_cast<int>(replay.steps.size());
            // The same line, digest and all, as checking the file without a window.
            EXPECT_EQ(out, RunResultLine("replay", replay.sectors, steps, replay.seed, VerifyReplay(replay).digest) + "\n");
        }
        // A live run's Finish writes this file, so its absence shows that a playback does not
        // replace the player's last run.
        EXPECT_FALSE(IsFile("last_run.replay"));
    }
}
