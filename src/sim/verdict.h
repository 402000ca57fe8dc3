#pragma once
// The verdict on a recorded run from its bytes alone: whether it is a replay that this
// game version wrote, in the one form the game writes, and whether it plays out as
// it claims; and the line that every build (Linux, Windows, the browser's verifier
// under node) prints for it. JudgeReplayBytes is pure (no window, no file, no clock),
// so a server can call it in-process; the commands around it read the file.

#include <cstdint>
#include <string>

// Why a record was refused, for a caller that words it its own way (the board).
enum class ReplayFault { NONE, UNREADABLE, OTHER_VERSION, NOT_REPRODUCED };

struct ReplayVerdict {
    bool ok = false;
    ReplayFault fault = ReplayFault::NONE;
    std::string error;     // one sentence without a newline, when not ok
    int sectors = 0;       // as playing the record found them
    int detectedStep = 0;  // 0 when the run was never detected
    int steps = 0;         // steps in the record
    uint32_t seed = 0;
    std::string version;   // the game version that recorded it
    uint64_t digest = 0;   // the run's state where it ended (state_digest.h)
};

// Reads, checks the form and the version, plays the run through and judges it.
ReplayVerdict JudgeReplayBytes(const std::string& bytes);
// "replay: 17 sectors, detected at step 3120, seed 42, state 0123456789abcdef".
std::string VerdictLine(const ReplayVerdict& verdict);
// Whether a run just detected at `detectedStep` beats the attempt kept for its seed,
// in the board's order (RanksAbove, sim/rulebook.h), the kept one submitted first:
// more sectors, or as many detected sooner. The kept record is judged by playing
// it: one that does not verify under this version counts as none, whatever it claims.
bool BeatsSeedBest(int sectors, int detectedStep, const ReplayVerdict& kept);
// `dazo --verify-replay FILE` for the file's bytes, already read (`path` names it
// in a complaint): the line on stdout and status 0, or one line on stderr and
// status 1.
int PrintVerdict(const char* path, const std::string& bytes);
