#include "verify.h"

#include "sim/replay.h"
#include "sim/verdict.h"

// The game's own verdict (sim/verdict.h), worded for the player on the board.
RunVerdict VerifyRun(const std::string& replayText)
{
    const ReplayVerdict judged = JudgeReplayBytes(replayText);
    RunVerdict verdict;
    switch (judged.fault) {
    case ReplayFault::NONE:
        break;
    case ReplayFault::UNREADABLE:
        // Another spelling of a run is refused here too: it could pass for a new run.
        verdict.error = "The replay is damaged or not a replay of this game.";
        return verdict;
    case ReplayFault::OTHER_VERSION:
        verdict.error = "The replay was recorded by version " + judged.version.substr(0, 16) +
                        " of the game; this board takes version " + AcceptedGameVersion() + ".";
        return verdict;
    case ReplayFault::NOT_REPRODUCED:
        verdict.error = "The replay does not reproduce the result it claims.";
        return verdict;
    }
    verdict.accepted = judged.ok;
    verdict.seed = judged.seed;
    verdict.sectors = judged.sectors;
    verdict.steps = judged.detectedStep;
    return verdict;
}

const char* AcceptedGameVersion()
{
    return ReplayGameVersion();
}
