#pragma once
// A run's record: its seed, the settings that steer it, its input step by step and
// the result it reached. Saved as a small text file that anyone can check by
// running it again (dazo --verify-replay).
//
// The file:
//   DAZO-REPLAY 2            magic word and format version
//   game 0.2.0               the version of the game that recorded it
//   seed 42
//   invert 0                 the mouse settings of the run
//   sensitivity 0x1p+0       exact, as a hexadecimal float (C's %a of the float)
//   steps 3120               steps of 1/60 s, the last one the detection
//   sectors 17
//   input <base64>           the steps' input (below)
//   crc32 1c291ca3           of every byte before this line, in lower case
// Format 2's input is range coded, step against step (replay_coder.h). Format 1's,
// still read, is a list of runs: the run's length as a varint, then one step's
// input: the key bits, a byte of flags (1: pad, 2: mouse), then the pad's two and
// the mouse's two values as zig-zag varints, each pair only if flagged.
//
// There is one way to write a run: a file is read only when writing what was read
// gives back the same bytes, so two files of one run are the same file.

#include "sim/run.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int replayFormatVersion = 2;
// A run ends at its cap (run.h); a longer record is taken as damaged.
constexpr int replayMaxSteps = runMaxSteps;

// The version this build writes into its replays ("0.1.0").
const char* ReplayGameVersion();

struct Replay {
    int format = replayFormatVersion;  // the format it was read in, or is written in
    std::string gameVersion = ReplayGameVersion();
    uint32_t seed = 0;
    bool invertY = false;
    float sensitivity = 1.0f;
    int sectors = 0;
    std::vector<StepInput> steps;  // the last one is the step of the detection
};

// In the replay's format: the current one, unless it was read from an older file.
std::string EncodeReplay(const Replay& replay);
// False with a one-line reason (no trailing newline) when the text is not a whole,
// valid replay of a format this game reads, written exactly as the game writes it.
// Another game version's replay is read; whether it may be judged is the verdict's
// question (verdict.h).
bool DecodeReplay(const std::string& text, Replay& replay, std::string& error);

// Reads the whole of a replay file that the caller opened for its bytes, at most a
// replay's largest size, and closes it; a null file is an open that failed, errno
// telling why. The error names path. The rules open no file themselves: a save is
// opened through the platform (OpenSaveFileForReadingBytes), which knows Windows'
// wide-character names; a name given on the command line comes in the code page of
// the C library's fopen, and is opened by that.
bool ReadReplayBytes(std::FILE* file, const char* path, std::string& bytes, std::string& error);
// The same, decoded.
bool ReadReplayFile(std::FILE* file, const char* path, Replay& replay, std::string& error);

// "replay: 17 sectors, detected at step 3120, seed 42, state 0123456789abcdef" and the
// live run's "run: ...", the state being the run's final digest (state_digest.h).
std::string RunResultLine(const char* label, int sectors, int detectedStep, uint32_t seed, uint64_t digest);

// The file a seeded run keeps its best attempt in, for its ghost ship.
std::string SeedReplayName(uint32_t seed);

// A CRC-32 (the zip polynomial) of a byte string.
uint32_t Crc32(const char* data, size_t size);
