// Makes the simulated reference replays of tests/replays/ (see its README):
//
//   reference_runs graze SEED GATE x|y OUTDIR   a gate decided within a hair
//   reference_runs mouse SEED STEPS HAND OUT    the pilot on the mouse for up to STEPS
//                                               steps, then hands off; HAND 1: moved as
//                                               a hand moves it, in every step
//   reference_runs pad SEED OUT                 the pilot on a gamepad's stick
//
// graze finds runs whose fate hangs on a hair: a gate passed, or hit, with the ship
// within some millionths of a unit of the gate's edge. These are the records where
// builds that round their maths differently would disagree.
//
// How: the tests' pilot flies a seed; for a gate it reaches, the last steps before
// the gate is judged are flown instead with the pad held at one value p. The ship's
// place at the judgement moves steadily with p, so between a p that passes and one
// that hits, halving the interval finds two neighbouring values, p and p + 1, one on
// each side of the edge. The same halving then finds the last step's pad value alone,
// whose unit moves the ship by about a millionth of a unit. The run with one value
// passes the gate by that hair, the run with the next is detected by it; both are
// flown to their end (the pilot takes over after a pass).
//
// It writes OUTDIR/graze_SEED_GATE_AXIS_pass.replay and ..._hit.replay (GATE counts
// from 0), and prints the gate's kind, the steps held and the distance between the
// two judged places.
#include "run_pilot.h"
#include "sim/replay.h"
#include "sim/run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int maxHeld = 40;  // steps of pad before the judgement, at most

struct Flight {
    Replay replay;
    bool passed = false;      // the chosen gate
    Vector2 judgedAt = {};    // the ship's offset when it was judged
    GateType kind = GateType::STANDARD;
    int judgement = 0;        // the step that judged it
};

// The pilot's run with steps [from, to) flown with the pad at p on one axis, and the
// last of them at q; the pilot flies on after a pass, until the detection.
Flight Fly(uint32_t seed, int gateIndex, int from, int to, int p, bool yAxis, int q)
{
    Flight flight;
    flight.replay.seed = seed;
    RunSimulation run(seed, false, 1.0f);
    RunPilot pilot;
    int passedBefore = 0;
    while (!run.Detected() && run.Steps() < 40000) {
        StepInput input = pilot.Choose(run);
        if (run.Steps() >= from && run.Steps() < to) {
            input = StepInput{};
            (yAxis ? input.padY : input.padX) = static_cast<int16_t>(run.Steps() == to - 1 ? q : p);
        }
        const Gate* judged = nullptr;
        for (const auto& owned : run.Gates().gates) {
            const Gate* gate = owned.get();
            if (!gate->passed) {
                judged = gate;
                break;
            }
        }
        passedBefore = run.Sectors();
        flight.replay.steps.push_back(input);
        run.Step(input);
        if (judged != nullptr && passedBefore == gateIndex && (run.Sectors() > gateIndex || run.Detected()) &&
            flight.judgement == 0) {
            flight.judgement = run.Steps();
            flight.passed = run.Sectors() > gateIndex;
            flight.judgedAt = run.Ship().position;
            flight.kind = judged->type;
        }
    }
    flight.replay.sectors = run.Sectors();
    return flight;
}

const char* KindName(GateType kind)
{
    switch (kind) {
    case GateType::STANDARD: return "standard";
    case GateType::CIRCLE_HOLE: return "circle hole";
    case GateType::DUAL_HOLE: return "dual hole";
    case GateType::SWEEPER: return "sweeper";
    case GateType::CROSS: return "cross";
    case GateType::SHUTTER: return "shutter";
    }
    return "?";
}

bool Save(const std::string& path, const Replay& replay)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::string text = EncodeReplay(replay);
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

// The pilot flying with the mouse, or with a stick pushed most of the way towards
// where its keys would go, for `maxSteps` steps at most; then hands off, until a gate
// or the run's cap ends the run.
Replay PilotRun(uint32_t seed, int maxSteps, bool mouse, bool shake)
{
    Replay replay;
    replay.seed = seed;
    RunSimulation run(seed, false, 1.0f);
    RunPilot pilot;
    RunRandom tremor(seed);
    while (!run.Detected()) {
        StepInput input;
        if (run.Steps() >= maxSteps) {
            // Hands off.
        } else if (mouse) {
            input = pilot.ChooseMouse(run, shake ? &tremor : nullptr);
        } else {
            StepInput keys = pilot.Choose(run);
            float x = ((keys.keys & STEP_RIGHT) ? 1.0f : 0.0f) - ((keys.keys & STEP_LEFT) ? 1.0f : 0.0f);
            float y = ((keys.keys & STEP_UP) ? 1.0f : 0.0f) - ((keys.keys & STEP_DOWN) ? 1.0f : 0.0f);
            float push = 0.7f + 0.25f * static_cast<float>(tremor.Range(0, 100)) / 100.0f;
            input.padX = static_cast<int16_t>(std::lround(x * push * padUnits));
            input.padY = static_cast<int16_t>(std::lround(y * push * padUnits));
        }
        replay.steps.push_back(input);
        run.Step(input);
    }
    replay.sectors = run.Sectors();
    std::printf("seed %u: %d sectors, %s at step %d\n", seed, run.Sectors(), run.Detected() ? "detected" : "flying",
                run.Steps());
    return replay;
}

int Graze(uint32_t seed, int gateIndex, bool yAxis, const std::string& out)
{
    Flight plain = Fly(seed, gateIndex, 0, 0, 0, yAxis, 0);
    if (plain.judgement == 0 || !plain.passed) {
        std::fprintf(stderr, "the pilot does not pass gate %d of seed %u\n", gateIndex, seed);
        return 1;
    }
    int judgement = plain.judgement;
    // The fewest steps held that reach both sides of the edge.
    for (int held = 1; held <= maxHeld; held++) {
        int from = judgement - held;
        int to = judgement;
        int pass = 0;
        Flight atZero = Fly(seed, gateIndex, from, to, 0, yAxis, 0);
        if (atZero.judgement != judgement || !atZero.passed) continue;
        for (int end : {padUnits, -padUnits}) {
            Flight far = Fly(seed, gateIndex, from, to, end, yAxis, end);
            if (far.judgement != judgement || far.passed) continue;
            int hit = end;
            while (hit - pass > 1 || pass - hit > 1) {
                int mid = pass + (hit - pass) / 2;
                Flight f = Fly(seed, gateIndex, from, to, mid, yAxis, mid);
                if (f.judgement != judgement) break;
                (f.passed ? pass : hit) = mid;
            }
            // The last step alone, between its pass and whichever end hits.
            int p = pass;
            int lastHit = 0;
            bool found = false;
            for (int lastEnd : {hit > pass ? padUnits : -padUnits, hit > pass ? -padUnits : padUnits}) {
                Flight f = Fly(seed, gateIndex, from, to, p, yAxis, lastEnd);
                if (f.judgement == judgement && !f.passed) {
                    lastHit = lastEnd;
                    found = true;
                    break;
                }
            }
            int lastPass = p;
            while (found && (lastHit - lastPass > 1 || lastPass - lastHit > 1)) {
                int mid = lastPass + (lastHit - lastPass) / 2;
                Flight f = Fly(seed, gateIndex, from, to, p, yAxis, mid);
                if (f.judgement != judgement) break;
                (f.passed ? lastPass : lastHit) = mid;
            }
            if (!found) {
                lastPass = pass;
                lastHit = hit;
                p = pass;
            }
            Flight passed = Fly(seed, gateIndex, from, to, p, yAxis, lastPass);
            Flight detected = Fly(seed, gateIndex, from, to, found ? p : hit, yAxis, lastHit);
            if (!passed.passed || detected.passed || detected.judgement != judgement) break;
            pass = lastPass;
            hit = lastHit;
            float dx = detected.judgedAt.x - passed.judgedAt.x;
            float dy = detected.judgedAt.y - passed.judgedAt.y;
            std::string base = out + "/graze_" + std::to_string(seed) + "_" + std::to_string(gateIndex) + "_" +
                               (yAxis ? "y" : "x");
            if (!Save(base + "_pass.replay", passed.replay) || !Save(base + "_hit.replay", detected.replay)) {
                std::fprintf(stderr, "cannot write %s_*.replay\n", base.c_str());
                return 1;
            }
            std::printf("seed %u gate %d (%s) judged at step %d: pad %c %d held, then %d passes and %d hits, %d steps in all; "
                        "the two judged places lie %.3g apart; the pass ends with %d sectors\n",
                        seed, gateIndex, KindName(passed.kind), judgement, yAxis ? 'y' : 'x', p, pass, hit, held,
                        static_cast<double>(std::sqrt(dx * dx + dy * dy)), passed.replay.sectors);
            return 0;
        }
    }
    std::fprintf(stderr, "no edge within reach of gate %d of seed %u\n", gateIndex, seed);
    return 1;
}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "graze" && argc == 6) {
        return Graze(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)), std::atoi(argv[3]),
                     std::string(argv[4]) == "y", argv[5]);
    }
    if (mode == "mouse" && argc == 6) {
        Replay replay = PilotRun(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)), std::atoi(argv[3]), true,
                                 std::atoi(argv[4]) != 0);
        return Save(argv[5], replay) ? 0 : 1;
    }
    if (mode == "pad" && argc == 4) {
        Replay replay = PilotRun(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)), 1000000, false, false);
        return Save(argv[3], replay) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: reference_runs graze SEED GATE x|y OUTDIR | mouse SEED STEPS SHAKE OUT | pad SEED OUT\n");
    return 2;
}
