// INTERIM, to be deleted when board/copy_check.cpp lands: the simplest copy check
// that keeps the board's side working. A run's one key is a hash of its whole input,
// and a copy is a run of the same seed with exactly the same input step for step; an
// edited copy gets through. A run without any input has no key: it cannot be told
// from another player's idle run.

#include "copy_check.h"

namespace {

bool HasInput(const Replay& run)
{
    for (const StepInput& step : run.steps) {
        if (step != StepInput()) return true;
    }
    return false;
}

}  // namespace

std::vector<uint64_t> CopyKeys(const Replay& run)
{
    if (!HasInput(run)) return {};
    // FNV-1a over the seed and every step's fields.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](int64_t value) {
        for (int i = 0; i < 8; i++) {
            hash ^= static_cast<uint64_t>(value >> (8 * i)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    mix(run.seed);
    for (const StepInput& step : run.steps) {
        mix(step.keys);
        mix(step.padX);
        mix(step.padY);
        mix(step.mouseX);
        mix(step.mouseY);
    }
    return {hash};
}

bool CopiesRun(const Replay& candidate, const Replay& stored)
{
    return candidate.seed == stored.seed && candidate.steps == stored.steps && HasInput(candidate);
}
