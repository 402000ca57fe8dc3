#pragma once
// The input of replay format 2: every step's steering through an adaptive binary
// range coder. Each step is told against the one before it, so what a player holds
// costs almost nothing, and mouse motion, told as its change from the last step's
// motion, costs a few bits even when the mouse moves in every step. Integers only:
// the same bytes on every build.
//
// Per step, each bit with its own adaptive probability:
//   1 bit    the same as the last step (keys, pad and mouse)
//   else 1 bit keys unchanged, else the 8 key bits;
//        1 bit pad unchanged, else its x and y changes;
//        the mouse's x and y changes.
// A change is 1 bit zero, else a sign bit and its size as an Elias gamma code (the
// count of bits in unary, then the bits below the top one). The first step is told
// against a step with nothing held.

#include "sim/run.h"

#include <string>
#include <vector>

std::string EncodeStepStream(const std::vector<StepInput>& steps);
// False when the bytes run out before `count` steps are read, or a value leaves its
// range. Bytes left over are not an error here: the replay's canonical check (encode
// again, compare) refuses them.
bool DecodeStepStream(const std::string& bytes, size_t count, std::vector<StepInput>& steps);
