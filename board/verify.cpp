/*
 * Judges a replay's text in stages: decoding, game version, exact spelling, then the check of its
 * result. The first stage to fail returns its sentence for the player, with accepted still false
 * and the numbers still zero.
 */
#include "verify.h"

#include "sim/replay.h"
#include "sim/run.h"

RunVerdict VerifyRun(const std::string& replayText)
{
    RunVerdict verdict;
    Replay replay;
    std::string error;
    if (!DecodeReplay(replayText, replay, error)) {
        verdict.error = "The replay is damaged or not a replay of this game.";
        return verdict;
    }
    if (replay.gameVersion != AcceptedGameVersion()) {
        // The version comes from the submitted text, so at most 16 characters of it are quoted.
        verdict.error = "The replay was recorded by version " + replay.gameVersion.substr(0, 16) +
                        " of the game; this board takes version " + AcceptedGameVersion() + ".";
        return verdict;
    }
    // One run, one text: another spelling of the same run could pass for a new one.
    if (EncodeReplay(replay) != replayText) {
        verdict.error = "The replay is not in the form the game writes.";
        return verdict;
    }
    const ReplayCheck check = VerifyReplay(replay);
    if (!check.reproduced) {
        verdict.error = "The replay does not reproduce the result it claims.";
        return verdict;
    }
    verdict.accepted = true;
    verdict.seed = replay.seed;
    // Sectors and steps come from the check's result, the seed from the replay itself.
    verdict.sectors = check.sectors;
    verdict.steps = check.detectedStep;
    return verdict;
}

const char* AcceptedGameVersion()
{
    return ReplayGameVersion();
}
