// INTERIM, to be deleted when board/copy_check.cpp lands: a plain copy check that
// keeps the board's side working and testable until then. It compares the decoded
// steps exactly, index by index: a run copies another of its seed when most of the
// steps where either of them steers hold the same input in both. Its keys are hashes
// of the first windows of steps that steer, so that an edited copy still shares one.
// A run that hardly steers has no key: it cannot be told from another player's run of
// a key held for a moment, or of none.

#include "copy_check.h"

#include <algorithm>

namespace {

constexpr size_t windowSteps = 32;
constexpr size_t keysMax = 16;
// Of the steps where either run steers, the share that must agree for a copy.
constexpr double copyAgreement = 0.5;
// Two seconds of steering make a run of its own.
constexpr size_t steeringStepsMin = 120;

size_t SteeringSteps(const Replay& run)
{
    size_t steering = 0;
    for (const StepInput& step : run.steps) steering += step != StepInput();
    return steering;
}

uint64_t Mix(uint64_t hash, int64_t value)
{
    for (int i = 0; i < 8; i++) {
        hash ^= static_cast<uint64_t>(value >> (8 * i)) & 0xff;
        hash *= 1099511628211ull;  // FNV-1a
    }
    return hash;
}

}  // namespace

std::vector<uint64_t> CopyKeys(const Replay& run)
{
    std::vector<uint64_t> keys;
    if (SteeringSteps(run) < steeringStepsMin) return keys;
    for (size_t start = 0; start + windowSteps <= run.steps.size() && keys.size() < keysMax; start += windowSteps) {
        uint64_t hash = Mix(1469598103934665603ull, run.seed);
        bool steers = false;
        for (size_t i = start; i < start + windowSteps; i++) {
            const StepInput& step = run.steps[i];
            steers = steers || step != StepInput();
            hash = Mix(Mix(Mix(Mix(Mix(hash, step.keys), step.padX), step.padY), step.mouseX), step.mouseY);
        }
        if (steers) keys.push_back(Mix(hash, static_cast<int64_t>(start)));
    }
    return keys;
}

bool CopiesRun(const Replay& candidate, const Replay& stored)
{
    if (candidate.seed != stored.seed || SteeringSteps(candidate) < steeringStepsMin) return false;
    const size_t common = std::min(candidate.steps.size(), stored.steps.size());
    size_t steering = 0, agreeing = 0;
    for (size_t i = 0; i < common; i++) {
        const bool steers = candidate.steps[i] != StepInput() || stored.steps[i] != StepInput();
        if (!steers) continue;
        steering++;
        if (candidate.steps[i] == stored.steps[i]) agreeing++;
    }
    return steering > 0 && static_cast<double>(agreeing) >= copyAgreement * static_cast<double>(steering);
}
