#pragma once
// Runs for the copy check's tests and figures: the tests' pilot (tests/run_pilot.h)
// flown in several styles (keys, the mouse with and without a hand's tremor, a pad's
// stick), with a latency, a late hand now and then and a noise of its own, and the
// edits a copier makes to a stored run.

#include "run_pilot.h"
#include "sim/replay.h"
#include "sim/run.h"
#include "sim/seed.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>

// A run with no input at all, to its detection at the first gate: every idle
// player's run.
inline Replay IdleRun(uint32_t seed)
{
    Replay replay;
    replay.seed = seed;
    RunSimulation run(seed, false, 1.0f);
    while (!run.Detected()) {
        replay.steps.push_back(StepInput());
        run.Step(replay.steps.back());
    }
    replay.sectors = run.Sectors();
    return replay;
}

enum class PilotHands {
    Keys,
    Mouse,
    MouseHand,
    Pad
};

struct PilotStyle {
    PilotHands hands = PilotHands::Keys;
    int latency = 0;  // steps between the pilot's decision and its input
    // A hand's uneven timing: each change of keys or stick reaches the input up to
    // this many steps late, and each step's mouse motion too, at random.
    int jitter = 0;
    uint32_t noise = 1;        // the hand's tremor and the stick's push
    uint32_t jitterNoise = 1;  // the draws of the jitter
    int minPush = 700;         // the stick's push towards the keys' way, in thousandths
    int maxPush = 950;
};

inline const char* HandsName(PilotHands hands)
{
    switch (hands) {
    case PilotHands::Keys:
        return "keys";
    case PilotHands::Mouse:
        return "mouse";
    case PilotHands::MouseHand:
        return "mouse+hand";
    case PilotHands::Pad:
        return "pad";
    }
    return "?";
}

inline std::string StyleName(const PilotStyle& style)
{
    std::string name = HandsName(style.hands);
    if (style.latency > 0) name += " lat" + std::to_string(style.latency);
    if (style.jitter > 0) name += " jitter" + std::to_string(style.jitter);
    if (style.hands == PilotHands::MouseHand || style.hands == PilotHands::Pad)
        name += " n" + std::to_string(style.noise);
    if (style.jitter > 0) name += " jn" + std::to_string(style.jitterNoise);
    if (style.hands == PilotHands::Pad && (style.minPush != 700 || style.maxPush != 950)) {
        name += " push" + std::to_string(style.minPush) + "-" + std::to_string(style.maxPush);
    }
    return name;
}

// The pilot of one style, taking over a run wherever it stands.
class StyledPilot {
public:
    explicit StyledPilot(PilotStyle style)
        : style(style), hand(style.noise), timing(style.jitterNoise * 2654435761u + 1)
    {
    }

    StepInput Choose(const RunSimulation& run)
    {
        StepInput decision;
        switch (style.hands) {
        case PilotHands::Keys:
            decision = pilot.Choose(run);
            break;
        case PilotHands::Mouse:
            decision = pilot.ChooseMouse(run, nullptr);
            break;
        case PilotHands::MouseHand:
            decision = pilot.ChooseMouse(run, &hand);
            break;
        case PilotHands::Pad: {
            StepInput keys = pilot.Choose(run);
            float x = ((keys.keys & STEP_RIGHT) ? 1.0f : 0.0f) - ((keys.keys & STEP_LEFT) ? 1.0f : 0.0f);
            float y = ((keys.keys & STEP_UP) ? 1.0f : 0.0f) - ((keys.keys & STEP_DOWN) ? 1.0f : 0.0f);
            float push = static_cast<float>(hand.Range(style.minPush, style.maxPush)) / 1000.0f;
            decision.padX = static_cast<int16_t>(std::lround(x * push * padUnits));
            decision.padY = static_cast<int16_t>(std::lround(y * push * padUnits));
            break;
        }
        }
        queue.push_back(decision);
        StepInput wanted;
        if (static_cast<int>(queue.size()) > style.latency) {
            wanted = queue.front();
            queue.pop_front();
        }
        if (style.jitter == 0) return wanted;
        // Keys and stick: a change waits its draw of steps, unless it is taken back.
        StepInput input = held;
        const bool change = wanted.keys != held.keys || wanted.padX != held.padX || wanted.padY != held.padY;
        if (!change) {
            waiting = -1;
        } else {
            if (waiting < 0) waiting = timing.Range(0, style.jitter);
            if (waiting-- == 0) {
                input.keys = wanted.keys;
                input.padX = wanted.padX;
                input.padY = wanted.padY;
                waiting = -1;
            }
        }
        held = input;
        // The mouse: each step's motion arrives its draw of steps later.
        const size_t slot = static_cast<size_t>(timing.Range(0, style.jitter));
        if (motion.size() < static_cast<size_t>(style.jitter) + 1) motion.resize(static_cast<size_t>(style.jitter) + 1);
        motion[slot].first += wanted.mouseX;
        motion[slot].second += wanted.mouseY;
        input.mouseX = motion.front().first;
        input.mouseY = motion.front().second;
        motion.pop_front();
        motion.emplace_back(0, 0);
        return input;
    }

private:
    PilotStyle style;
    RunPilot pilot;
    RunRandom hand;
    RunRandom timing;
    std::deque<StepInput> queue;
    StepInput held;                                  // the keys and stick as they reach the input
    int waiting = -1;                                // steps a change still waits, or -1
    std::deque<std::pair<int32_t, int32_t>> motion;  // mouse motion arriving in the coming steps
};

// The first `kept` steps of `base` as they were, then the pilot of `style` flies on
// from there to the detection or `maxSteps` steps in all.
inline Replay FlyFrom(const Replay& base, size_t kept, PilotStyle style, int maxSteps)
{
    Replay replay = base;
    replay.steps.clear();
    RunSimulation run(base.seed, base.invertY, base.sensitivity);
    StyledPilot pilot(style);
    kept = std::min(kept, base.steps.size());
    for (size_t i = 0; i < kept && !run.Detected(); i++) {
        replay.steps.push_back(base.steps[i]);
        run.Step(replay.steps.back());
    }
    while (!run.Detected() && static_cast<int>(replay.steps.size()) < maxSteps) {
        replay.steps.push_back(pilot.Choose(run));
        run.Step(replay.steps.back());
    }
    replay.sectors = run.Sectors();
    return replay;
}

// The pilot that flies a copy's own ending: the hands the run used most, with a
// noise and a latency of its own.
inline PilotStyle TakeOverStyle(const Replay& original, uint32_t noise)
{
    PilotStyle style;
    int mouse = 0, pad = 0, keys = 0;
    for (const StepInput& s : original.steps) {
        mouse += s.mouseX != 0 || s.mouseY != 0;
        pad += s.padX != 0 || s.padY != 0;
        keys += s.keys != 0;
    }
    style.hands = mouse > pad && mouse > keys ? PilotHands::MouseHand : pad > keys ? PilotHands::Pad : PilotHands::Keys;
    style.noise = 1000 + noise;
    style.latency = 1 + static_cast<int>(noise % 3);
    return style;
}

// A run the pilot of `style` flies on `seed`, to its detection or `maxSteps` steps.
inline Replay FlyStyled(uint32_t seed, PilotStyle style, int maxSteps)
{
    Replay start;
    start.seed = seed;
    return FlyFrom(start, 0, style, maxSteps);
}

// One step changed as a copier would change it: the mouse moved 3 pixels more, the
// stick pushed a tenth further round, or a key pressed or let go.
inline StepInput Nudged(StepInput input)
{
    if (input.mouseX != 0 || input.mouseY != 0) {
        input.mouseX += 3 * mouseUnitsPerPixel;
    } else if (input.padX != 0 || input.padY != 0) {
        input.padX = static_cast<int16_t>(input.padX > 0 ? input.padX - padUnits / 10 : input.padX + padUnits / 10);
    } else {
        input.keys ^= STEP_RIGHT;
    }
    return input;
}

// The edits a copier makes, each on a copy of the stored run.

// Every n-th step changed, from step `first`.
inline Replay EveryNthNudged(Replay replay, size_t n, size_t first)
{
    for (size_t i = first; i < replay.steps.size(); i += n) replay.steps[i] = Nudged(replay.steps[i]);
    return replay;
}

// The header's fields that need no canonical value: invert, sensitivity, version.
inline Replay OtherHeader(Replay replay)
{
    replay.invertY = !replay.invertY;
    replay.sensitivity = replay.sensitivity == 1.5f ? 1.25f : 1.5f;
    replay.gameVersion = "0.1.9";
    return replay;
}

// The mouse's motion of every step times `scale`, to the nearest eighth of a pixel.
inline Replay MouseScaled(Replay replay, double scale)
{
    for (StepInput& s : replay.steps) {
        s.mouseX = static_cast<int32_t>(std::lround(s.mouseX * scale));
        s.mouseY = static_cast<int32_t>(std::lround(s.mouseY * scale));
    }
    return replay;
}

// The mouse's y turned over with invert flipped: the same flight.
inline Replay MouseYTurned(Replay replay)
{
    replay.invertY = !replay.invertY;
    for (StepInput& s : replay.steps) s.mouseY = -s.mouseY;
    return replay;
}

// The arrows held as W A S D and the letters as arrows: the same flight.
inline Replay ArrowsAsLetters(Replay replay)
{
    for (StepInput& s : replay.steps) s.keys = static_cast<uint8_t>((s.keys & 0x0F) << 4 | (s.keys & 0xF0) >> 4);
    return replay;
}

// The arrows as a pad pushed all the way: the same flight. Diagonals stay keys,
// since the pad's would round.
inline Replay KeysAsPad(Replay replay)
{
    for (StepInput& s : replay.steps) {
        int x = ((s.keys & STEP_RIGHT) ? 1 : 0) - ((s.keys & STEP_LEFT) ? 1 : 0);
        int y = ((s.keys & STEP_UP) ? 1 : 0) - ((s.keys & STEP_DOWN) ? 1 : 0);
        if (x != 0 && y != 0) continue;
        s.padX = static_cast<int16_t>(std::clamp(s.padX + x * padUnits, -padUnits, padUnits));
        s.padY = static_cast<int16_t>(std::clamp(s.padY + y * padUnits, -padUnits, padUnits));
        s.keys = static_cast<uint8_t>(s.keys & ~(STEP_LEFT | STEP_RIGHT | STEP_UP | STEP_DOWN));
    }
    return replay;
}

// The pad's x a unit off, either way or not, in every step it is pushed.
inline Replay PadJiggled(Replay replay, uint32_t noise)
{
    RunRandom jiggle(noise);
    for (StepInput& s : replay.steps) {
        if (s.padX != 0) s.padX = static_cast<int16_t>(std::clamp(s.padX + jiggle.Range(-1, 1), -padUnits, padUnits));
    }
    return replay;
}

// The input `steps` steps later, idle steps put first, or earlier, its first steps
// taken off: much the same flight, every gate met a little later or earlier.
inline Replay Shifted(Replay replay, int steps)
{
    if (steps >= 0) {
        replay.steps.insert(replay.steps.begin(), static_cast<size_t>(steps), StepInput());
    } else {
        replay.steps.erase(replay.steps.begin(),
                           replay.steps.begin() + std::min<size_t>(replay.steps.size(), static_cast<size_t>(-steps)));
    }
    return replay;
}

// Whether a run steers with the mouse at all.
inline bool UsesMouse(const Replay& replay)
{
    for (const StepInput& s : replay.steps) {
        if (s.mouseX != 0 || s.mouseY != 0) return true;
    }
    return false;
}
