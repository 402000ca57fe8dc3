#pragma once
// The board's one question to the game: what does this replay prove? Everything the
// board knows about a run comes from here, so a better verifier changes this file only.

#include <cstdint>
#include <string>

struct RunVerdict {
    bool accepted = false;
    std::string error;  // one sentence for the player when not accepted
    uint32_t seed = 0;
    int sectors = 0;
    int steps = 0;  // the step of detection, the last of the replay
};

// Decodes the replay, checks that it is in the form the game writes, that this
// version of the game recorded it, and flies it again without a window.
RunVerdict VerifyRun(const std::string& replayText);

// The game version whose replays this board takes.
const char* AcceptedGameVersion();
