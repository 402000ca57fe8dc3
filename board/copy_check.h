#pragma once
// Whether a submitted run copies one already stored on its board. Compared on the
// decoded input of each step (keys, pad, mouse), never on the file's bytes, so a
// changed header, a few edited steps or another ending do not make a new run.
//
// Comparing a run with every stored run of a board would read every replay, so each
// stored run keeps a few short keys (CopyKeys) in an index beside it: a copy shares
// at least one key with what it copies, and only the runs that share one are read
// and compared step by step (CopiesRun).

#include "sim/replay.h"

#include <cstdint>
#include <vector>

// The index keys of a run's input: few (a bounded number per run), and empty for a
// run with too little steering of its own to be told from another.
std::vector<uint64_t> CopyKeys(const Replay& run);

// Whether `candidate` closely follows `stored`: the same seed, and input that agrees
// with it far beyond what two players flying the same gates agree on.
bool CopiesRun(const Replay& candidate, const Replay& stored);
