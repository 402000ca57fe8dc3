/*
 * Turns a replay's bytes into a verdict and reports it. JudgeReplayBytes decodes, compares game
 * versions and then plays the run, returning at the first failure with the fault and its sentence
 * set. PrintVerdict calls it and sends either VerdictLine's text to stdout or the error to stderr.
 * BeatsSeedBest weighs a new run against a verdict already reached.
 */
#include "sim/verdict.h"

#include "sim/replay.h"
#include "sim/rulebook.h"
#include "sim/run.h"

#include <cstdio>

ReplayVerdict JudgeReplayBytes(const std::string& bytes)
{
    ReplayVerdict verdict;
    Replay replay;
    if (!DecodeReplay(bytes, replay, verdict.error)) {
        verdict.fault = ReplayFault::UNREADABLE;
        return verdict;
    }
    // Filled before the version check, so a record refused for its version or its outcome still
    // tells its length, seed and version.
    verdict.steps = static_cast<int>(replay.steps.size());
    verdict.seed = replay.seed;
    verdict.version = replay.gameVersion;
    // Another version's maths may play the same input to another end.
    if (replay.gameVersion != ReplayGameVersion()) {
        verdict.fault = ReplayFault::OTHER_VERSION;
        verdict.error = "recorded by " + replay.gameVersion + "; this is " + ReplayGameVersion();
        return verdict;
    }
    ReplayCheck check = VerifyReplay(replay);
    verdict.sectors = check.sectors;
    verdict.detectedStep = check.detectedStep;
    verdict.digest = check.digest;
    if (!check.reproduced) {
        verdict.fault = ReplayFault::NOT_REPRODUCED;
        verdict.error = "does not play out as recorded (" + std::to_string(replay.sectors) + " sectors claimed, " +
                        std::to_string(check.sectors) + " found, " +
                        (check.detectedStep > 0 ? "detected at step " + std::to_string(check.detectedStep)
                                                : std::string("never detected")) +
                        ")";
        return verdict;
    }
    verdict.ok = true;
    return verdict;
}

std::string VerdictLine(const ReplayVerdict& verdict)
{
    return RunResultLine("replay", verdict.sectors, verdict.detectedStep, verdict.seed, verdict.digest);
}

bool BeatsSeedBest(int sectors, int detectedStep, const ReplayVerdict& kept)
{
    if (!kept.ok) return true;
    // The last field stands for the order of submission, 1 for the new run and 0 for the kept one,
    // so equal sectors and an equal step leave the kept record standing.
    return RanksAbove(RankedRun{sectors, detectedStep, 1}, RankedRun{kept.sectors, kept.detectedStep, 0});
}

int PrintVerdict(const char* path, const std::string& bytes)
{
    ReplayVerdict verdict = JudgeReplayBytes(bytes);
    if (!verdict.ok) {
        std::fprintf(stderr, "dazo: %s: %s\n", path, verdict.error.c_str());
        return 1;
    }
    std::printf("%s\n", VerdictLine(verdict).c_str());
    return 0;
}
