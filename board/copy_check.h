#pragma once
// Whether a submitted run copies one already stored on its board. Compared on the
// decoded input of each step (keys, pad, mouse), never on the file's bytes, so a
// changed header, a few edited steps or another ending do not make a new run.
//
// Comparing a run with every stored run of a board would read every replay, so each
// stored run keeps a few short keys (CopyKeys) in an index beside it: a copy shares
// at least one key with what it copies, and only the runs that share one are read
// and compared step by step (CopiesRun).
//
// What is compared is the steering the ship feels, not the bits that carry it: the
// arrows and W A S D add up with the pad into one stick before the flight limits it
// to unit length (so LEFT, A, LEFT + A and the pad pushed fully left are the same
// step), and the mouse's motion is compared up to one scale for the whole run and
// the sign of its y, since the header's sensitivity and invert can undo either.
//
// The rule. Two players flying the same seed meet the same gates, so they steer the
// same way at about the same time; what they never share is the exact step at which
// the input changes and what it changes to. A human's timing wanders by several steps
// from one attempt to the next, and a program's decisions drift apart as soon as its
// ship is a hair elsewhere. So the comparison counts the changes of input (a key
// pressed or let go, the stick moved, the mouse's motion changed) over the steps the
// two runs have in common, and calls a change shared when both runs have the same
// input at that step and at the one before. The candidate copies the stored run when
// they share at least copyMinSteeringChanges changes and either
//   - most of them: copyWholeShare of the changes of the run with fewer, which a
//     copy with a step edited here and there keeps, or
//   - one unbroken stretch of copyStretchShare of them, which a copy that keeps the
//     start of a run and flies its own ending keeps.
// A copy with a few steps of nothing put before it still flies the gates, each a few
// steps later, so when the steps as they are do not make a copy, the shift (up to
// copyMaxShiftSteps either way) at which most of the candidate's changes meet the
// stored run's is compared too.
// The index keys sample short stretches of changes: their values (the mouse only by
// its signs and whether it sped up or slowed down, so no scale of it matters) and the
// steps between them, with where they lie kept coarsely, so that a stray edited step
// or a shift of a few steps leaves most of them alone. A few come from each span of
// the run, spans doubling in length, so that a copy of the start of a run shares the
// keys of the spans it kept. The keys are a function of the tuning here: change any
// of it and the stored runs' keys must be made again from their replays.

#include "sim/replay.h"

#include <cstdint>
#include <vector>

// A run with fewer changes of input than this has too little steering of its own to
// be told from another: every run that never touches the controls is the same run,
// and a few key taps before the first gate may well fall on the same steps as
// someone else's. Two dozen changes at exactly the same steps, to exactly the same
// input, are beyond chance: even the tests' pilot, flown again with its timing off by
// a step now and then, agrees on fewer than half of its changes, and a player's
// timing wanders much more. A run that steers through its first few gates changes
// its input many more times than that. Such a run has no keys and copies nothing.
constexpr int copyMinSteeringChanges = 24;
// The shares of the rule above.
constexpr double copyWholeShare = 0.6;
constexpr double copyStretchShare = 0.25;
// The keys of one run, at most.
constexpr int copyMaxKeys = 32;
// A copy whose input comes up to this many steps later or earlier than the stored
// run's is still one: a second either way, and the longer the shift, the sooner such
// a copy misses a gate.
constexpr int copyMaxShiftSteps = 60;

// The index keys of a run's input: few (at most copyMaxKeys), and empty for a run
// with too little steering of its own to be told from another.
std::vector<uint64_t> CopyKeys(const Replay& run);

// What the comparison found, over the steps the two runs have in common.
struct CopyComparison {
    bool sameSeed = false;
    int candidateChanges = 0;  // changes of input of each run
    int storedChanges = 0;
    int sharedChanges = 0;       // changes both runs make at the same step, to the same input
    int longestStretch = 0;      // shared changes in a row, none of either run's between them
    bool rescaledMouse = false;  // whether the mouse agreed better after one scale of the run
    int shift = 0;               // steps the candidate's input comes after the stored run's
    // The shares of the rule: shared, and the longest stretch, over the run with fewer changes.
    double SharedShare() const;
    double StretchShare() const;
    bool Copies() const;
};
CopyComparison CompareRuns(const Replay& candidate, const Replay& stored);

// Whether `candidate` closely follows `stored`: the same seed, and input that agrees
// with it far beyond what two players flying the same gates agree on.
bool CopiesRun(const Replay& candidate, const Replay& stored);
