#pragma once
// A run's record: its seed, the settings that steer it, its input step by step and
// the result it reached. Saved as a small text file that anyone can check by
// running it again (dazo --verify-replay).
//
// The file:
//   DAZO-REPLAY 1            magic word and format version
//   game 0.1.0               the version of the game that recorded it
//   seed 42
//   invert 0                 the mouse settings of the run
//   sensitivity 0x1p+0       exact, as a hexadecimal float
//   steps 3120               steps of 1/60 s, the last one the detection
//   sectors 17
//   input <base64>           the steps' input, run-length coded (below)
//   crc32 1c291ca3           of every byte before this line
// The input is a list of runs: the run's length as a varint, then one step's input:
// the key bits, a byte of flags (1: pad, 2: mouse), then the pad's two and the
// mouse's two values as zig-zag varints, each pair only if flagged.

#include "sim/run.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int replayFormatVersion = 1;
// Six hours of play; a longer record is taken as damaged.
constexpr int replayMaxSteps = 6 * 60 * 60 * stepsPerSecond;

// The version this build writes into its replays ("0.1.0").
const char* ReplayGameVersion();

struct Replay {
    std::string gameVersion = ReplayGameVersion();
    uint32_t seed = 0;
    bool invertY = false;
    float sensitivity = 1.0f;
    int sectors = 0;
    std::vector<StepInput> steps;  // the last one is the step of the detection
};

std::string EncodeReplay(const Replay& replay);
// False with a one-line reason (no trailing newline) when the text is not a whole,
// valid replay of a format this game reads.
bool DecodeReplay(const std::string& text, Replay& replay, std::string& error);

// Reads and decodes a file; the error names it.
bool ReadReplayFile(const char* path, Replay& replay, std::string& error);

// "replay: 17 sectors, detected at step 3120, seed 42" and the live run's "run: ...".
std::string RunResultLine(const char* label, int sectors, int detectedStep, uint32_t seed);

// The file a seeded run keeps its best attempt in, for its ghost ship.
std::string SeedReplayName(uint32_t seed);
// Whether a run (sectors, steps) beats the attempt kept for its seed.
bool BeatsSeedBest(int sectors, int steps, const Replay& kept);

// A CRC-32 (the zip polynomial) of a byte string.
uint32_t Crc32(const char* data, size_t size);
