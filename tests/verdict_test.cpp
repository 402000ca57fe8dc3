// The verdict on a replay's bytes: a run this version recorded plays out to its line,
// with the digest of its final state; another version's run, another form of the
// file or a claim the run does not reach is refused in one sentence; the seed's kept
// best is what its record scores when played.

#include "sim/verdict.h"

#include "run_pilot.h"
#include "sim/replay.h"
#include "sim/run.h"
#include "sim/state_digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const Replay& PilotRun()
{
    static const Replay replay = FlyAndRecord(2026);
    return replay;
}

std::string Hex(uint64_t digest)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

TEST(Verdict, ARecordedRunPlaysOutToItsLineAndDigest)
{
    const Replay& replay = PilotRun();
    ASSERT_GT(replay.sectors, 5) << "the pilot flies a real run";
    ReplayVerdict verdict = JudgeReplayBytes(EncodeReplay(replay));
    ASSERT_TRUE(verdict.ok) << verdict.error;
    EXPECT_EQ(verdict.sectors, replay.sectors);
    EXPECT_EQ(verdict.detectedStep, static_cast<int>(replay.steps.size()));
    EXPECT_EQ(verdict.steps, static_cast<int>(replay.steps.size()));
    EXPECT_EQ(verdict.seed, 2026u);
    EXPECT_EQ(verdict.version, ReplayGameVersion());

    // The digest is the state where the run ended, as the simulation holds it.
    RunSimulation run(replay.seed, replay.invertY, replay.sensitivity);
    for (const StepInput& step : replay.steps) run.Step(step);
    EXPECT_EQ(verdict.digest, run.Digest());
    EXPECT_EQ(VerdictLine(verdict), "replay: " + std::to_string(replay.sectors) + " sectors, detected at step " +
                                        std::to_string(replay.steps.size()) + ", seed 2026, state " +
                                        Hex(run.Digest()));
}

TEST(Verdict, RefusesInOneSentence)
{
    const Replay& replay = PilotRun();
    Replay oldVersion = replay;
    oldVersion.gameVersion = "0.1.0";
    Replay higherClaim = replay;
    higherClaim.sectors++;
    Replay cut = replay;
    cut.steps.pop_back();
    std::string good = EncodeReplay(replay);
    // The same run with a leading zero in its seed, its checksum made right.
    std::string seedWithZero = good.substr(0, good.rfind("crc32 "));
    seedWithZero.replace(seedWithZero.find("seed 2026"), 9, "seed 02026");
    char crc[32];
    std::snprintf(crc, sizeof crc, "crc32 %08x\n", Crc32(seedWithZero.data(), seedWithZero.size()));
    seedWithZero += crc;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
        ReplayFault fault;  // what the board words its own way
    } cases[] = {
        {"another version's run", EncodeReplay(oldVersion), "recorded by 0.1.0; this is ", ReplayFault::OTHER_VERSION},
        {"a claim above the run", EncodeReplay(higherClaim), "does not play out as recorded",
         ReplayFault::NOT_REPRODUCED},
        {"a record cut before its detection", EncodeReplay(cut), "never detected", ReplayFault::NOT_REPRODUCED},
        {"another form of the file", seedWithZero, "not in the form Dazo writes", ReplayFault::UNREADABLE},
        {"no replay at all", "hello\n", "not a Dazo replay", ReplayFault::UNREADABLE},
    };
    EXPECT_EQ(JudgeReplayBytes(good).fault, ReplayFault::NONE);
    for (const Case& c : cases) {
        ReplayVerdict verdict = JudgeReplayBytes(c.bytes);
        EXPECT_FALSE(verdict.ok) << c.what;
        EXPECT_EQ(verdict.fault, c.fault) << c.what;
        EXPECT_NE(verdict.error.find(c.reason), std::string::npos) << c.what << ": " << verdict.error;
        EXPECT_EQ(verdict.error.find('\n'), std::string::npos) << c.what;
    }
    EXPECT_EQ(JudgeReplayBytes(EncodeReplay(oldVersion)).error,
              std::string("recorded by 0.1.0; this is ") + ReplayGameVersion());
}

TEST(Verdict, TheSeedsBestIsWhatItsRecordScores)
{
    const Replay& replay = PilotRun();
    ReplayVerdict kept = JudgeReplayBytes(EncodeReplay(replay));
    ASSERT_TRUE(kept.ok);
    int steps = static_cast<int>(replay.steps.size());
    EXPECT_FALSE(BeatsSeedBest(replay.sectors - 1, steps + 500, kept)) << "fewer sectors";
    EXPECT_FALSE(BeatsSeedBest(replay.sectors, steps, kept)) << "a tie";
    // On equal sectors the seed's best follows the board's order (RanksAbove): the
    // run detected sooner is ahead, so a longer flight to the same score is not.
    EXPECT_FALSE(BeatsSeedBest(replay.sectors, steps + 1, kept)) << "as many sectors, flown longer";
    EXPECT_TRUE(BeatsSeedBest(replay.sectors, steps - 1, kept)) << "as many sectors, detected sooner";
    EXPECT_TRUE(BeatsSeedBest(replay.sectors + 1, 10, kept));
    EXPECT_TRUE(BeatsSeedBest(replay.sectors + 1, steps + 500, kept)) << "more sectors, however long";

    // A forged record claims a score nobody can beat; played, it is nothing.
    Replay forged = replay;
    forged.sectors = 9999;
    ReplayVerdict forgedVerdict = JudgeReplayBytes(EncodeReplay(forged));
    EXPECT_FALSE(forgedVerdict.ok);
    EXPECT_TRUE(BeatsSeedBest(1, 100, forgedVerdict));
}

TEST(Verdict, TheDigestTellsStatesApartByABit)
{
    RunSimulation run(7, false, 1.0f);
    for (int i = 0; i < 200; i++) run.Step(StepInput{});
    uint64_t before = run.Digest();
    EXPECT_EQ(RunStateDigest(run.Ship(), run.Gates(), run.Camera().position.z), before);
    // One more step, or a camera one float step away, is another state.
    EXPECT_NE(RunStateDigest(run.Ship(), run.Gates(), std::nextafter(run.Camera().position.z, 0.0f)), before);
    RunSimulation other(8, false, 1.0f);
    for (int i = 0; i < 200; i++) other.Step(StepInput{});
    EXPECT_NE(other.Digest(), before) << "another seed's gates";
    run.Step(StepInput{STEP_LEFT});
    EXPECT_NE(run.Digest(), before);
}

TEST(Verdict, ARunEndsAtTheCapAsIfDetected)
{
    // Any run still flying at the cap's step ends there, live and when checked: the
    // live game and the check step the same RunState.
    for (int steps : {runMaxSteps - 2, runMaxSteps - 1}) {
        RunState run;
        StartRun(run, 5);
        run.steps = steps;
        StepOutcome outcome = StepRun(run, StepInput{}, false, 1.0f);
        EXPECT_EQ(outcome.detected, steps + 1 == runMaxSteps) << "step " << steps + 1;
        EXPECT_EQ(run.detected, outcome.detected);
    }
    EXPECT_EQ(replayMaxSteps, runMaxSteps) << "the verifier reads every record the game can write";
}

}  // namespace
