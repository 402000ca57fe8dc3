#pragma once
// What the game and the daily board must agree on, written once: who may be named
// on a board, the steering a run may be flown with, and the order of runs on a
// board, which the game's best attempt on a seed follows too. The board's SQL
// repeats the order (board/store.cpp), pinned to RanksAbove by its unit test.

#include <cstdint>
#include <string>

// A name on the daily board: 1 to 16 of A-Z, 0-9, space, '-' and '_', not all
// spaces (the HUD's font has no other characters).
constexpr int playerNameMaxLength = 16;
bool ValidPlayerName(const std::string& name);
// The character a key typed into the name field adds (letters raised), or 0.
char NameCharacter(int codepoint);

// The steering multiplier's range: the setup screen's steps, the settings file
// and a replay's record all keep within it.
constexpr float minSensitivity = 0.25f;
constexpr float maxSensitivity = 2.5f;

// A run as a board ranks it: its sectors, the step it was detected at, and when it
// came (any number that grows with each submission: the board's run id, or for the
// game's own attempts their order of flight).
struct RankedRun {
    int sectors = 0;
    int detectedStep = 0;
    int64_t submission = 0;
};
// More sectors first; then the earlier step of detection; then the earlier
// submission, so an equal run never displaces the one already there.
bool RanksAbove(const RankedRun& run, const RankedRun& other);
