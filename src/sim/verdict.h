#pragma once
// The verdict on a recorded run from its bytes alone: whether it is a replay that this
// game version wrote, in the one form the game writes, and whether it plays out as
// it claims; and the line that every build (Linux, Windows, the browser's verifier
// under node) prints for it. JudgeReplayBytes is pure (no window, no file, no clock),
// so a server can call it in-process; the command around it reads the file.

#include <cstdint>
#include <string>

struct ReplayVerdict {
    bool ok = false;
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
// Whether a run (sectors, steps) beats the attempt kept for its seed, judged by
// playing the kept record: a record that does not verify under this version counts
// as none, whatever it claims.
bool BeatsSeedBest(int sectors, int steps, const ReplayVerdict& kept);
// `dazo --verify-replay FILE`: the line on stdout and status 0, or one line on
// stderr and status 1.
int VerifyReplayCommand(const char* path);
// The same for a file already read (`path` names it in a complaint).
int PrintVerdict(const char* path, const std::string& bytes);
