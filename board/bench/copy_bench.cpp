// Figures of the copy check, printed, never judged:
//   copy_bench [SEEDS [MAX_STEPS]]
// How often it calls distinct runs copies (pairs on one seed: the tests' pilot in
// other styles, with another noise, with an uneven hand; the reference replays against
// the pilots and each other), how often it catches edited copies (both by a shared
// index key and by the full comparison), and what both cost per 1000 steps next to
// flying the run. SEEDS (8) seeds of pilot runs, each run at most MAX_STEPS (20000)
// steps; the runs are flown on a few threads.

#include "../tests/copy_runs.h"
#include "copy_check.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef DAZO_SOURCE_DIR
#error "DAZO_SOURCE_DIR names the sources, for the reference replays"
#endif

namespace {

// The pilots' seeds: firstSeed, then every seedStride.
constexpr uint32_t firstSeed = 20270100;
// With the default 8 seeds the pilots fly on 20270100, 20270137 and so on up to 20270359. The
// edited copies take only the seeds below firstSeed + 4 * seedStride, 20270248, so a change of
// either constant moves that choice too.
constexpr uint32_t seedStride = 37;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Looks each key of a up in b by binary search, so b must be sorted in ascending order; the order
// of a does not matter. Two runs share a key as soon as one is found, and a run without keys
// shares none.
bool ShareKey(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b)
{
    for (uint64_t k : a) {
        if (std::binary_search(b.begin(), b.end(), k)) return true;
    }
    return false;
}

struct Run {
    std::string name;
    Replay replay;
    // Belongs to the replay as it stands: whoever edits the replay makes the keys again with
    // CopyKeys, or the key hits speak of another run.
    std::vector<uint64_t> keys;
    std::string origin;  // runs of one origin are not distinct (the reference's edited pilot runs)
};

// Makes each of `jobs` on a few threads.
void InParallel(size_t jobs, const std::function<void(size_t)>& job)
{
    // Half the hardware threads, at least 1 and at most 8: 12 give 6. hardware_concurrency may
    // answer 0 when it does not know, and the lower bound then still leaves one thread to do the
    // work.
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency() / 2));
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; t++) {
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one thread, whichever is free, so
            // long and short runs even out. The jobs run in no fixed order and at the same time,
            // so a job may write only to what belongs to its own index.
            for (size_t i = next++; i < jobs; i = next++) job(i);
        });
    }
    for (std::thread& t : pool) t.join();
}

// A row of figures over pairs or copies.
struct Row {
    int pairs = 0;
    int keyShared = 0;
    int copies = 0;
    double maxShared = 0.0;  // the highest shared share seen
    double maxMargin = 0.0;  // the highest and lowest margin seen
    // Starts far above a real margin so that the first pair replaces it; PrintCopies skips a row
    // without pairs, so the starting value is not printed.
    double minMargin = 1e9;
    std::string closest;  // the pair of the highest margin
};

// Compares one pair and adds it to the row. The margin takes the lesser of two measures, since a
// copy needs enough shared changes and also a large enough share: twice copyMinSteeringChanges but
// only half of either share gives min(2.0, 0.5) = 0.5, halfway to a copy.
void Add(Row& row, const Run& a, const Run& b)
{
    CopyComparison c = CompareRuns(a.replay, b.replay);
    row.pairs++;
    // Key hits and copies are counted apart, each as 0 or 1 a pair, because a pair may share an
    // index key without passing the full comparison, or the other way round.
    row.keyShared += ShareKey(a.keys, b.keys);
    row.copies += c.Copies();
    row.maxShared = std::max(row.maxShared, c.SharedShare());
    // How far the pair is into the rule: 1 or more is a copy.
    double margin = std::min(static_cast<double>(c.sharedChanges) / copyMinSteeringChanges,
                             std::max(c.SharedShare() / copyWholeShare, c.StretchShare() / copyStretchShare));
    // Has to come before maxMargin is raised below, or the test would not hold for a new highest
    // pair. Margins start at 0, so a row whose pairs share nothing keeps an empty text, which
    // PrintDistinct leaves out.
    if (margin > row.maxMargin) {
        char text[240];
        std::snprintf(text, sizeof text, "%s / %s, seed %u: %d of %d/%d changes shared, %d in a row, shift %d",
                      a.name.c_str(), b.name.c_str(), a.replay.seed, c.sharedChanges, c.candidateChanges,
                      c.storedChanges, c.longestStretch, c.shift);
        row.closest = text;
    }
    row.maxMargin = std::max(row.maxMargin, margin);
    row.minMargin = std::min(row.minMargin, margin);
}

// The thirteen styles flown on every seed. Their order is part of the contract: main picks the
// styles to perturb by index, 0 for keys, 3 for mouse, 5 for mouse with hand and 9 for pad, so a
// style put in before those shifts what is perturbed.
std::vector<PilotStyle> BaseStyles()
{
    std::vector<PilotStyle> styles;
    auto add = [&](PilotHands hands, int latency, uint32_t noise) {
        PilotStyle s;
        s.hands = hands;
        s.latency = latency;
        s.noise = noise;
        styles.push_back(s);
    };
    add(PilotHands::Keys, 0, 1);
    add(PilotHands::Keys, 2, 1);
    add(PilotHands::Keys, 4, 1);
    add(PilotHands::Mouse, 0, 1);
    add(PilotHands::Mouse, 2, 1);
    add(PilotHands::MouseHand, 0, 1);
    add(PilotHands::MouseHand, 0, 2);
    add(PilotHands::MouseHand, 0, 3);
    add(PilotHands::MouseHand, 3, 1);
    add(PilotHands::Pad, 0, 1);
    add(PilotHands::Pad, 0, 2);
    add(PilotHands::Pad, 0, 3);
    // The last style is the pad with noise 3 once more, but with a push range of its own.
    // SamePilot compares that range, so its pairs with the other pads count as other pilots, not
    // as another noise.
    styles.push_back(styles.back());
    styles.back().minPush = 500;
    styles.back().maxPush = 1000;
    return styles;
}

// Leaves out noise and jitter on purpose: two styles that differ in nothing else are one pilot
// flying twice, which is the hardest case of distinct runs to tell from a copy.
bool SamePilot(const PilotStyle& a, const PilotStyle& b)
{
    return a.hands == b.hands && a.latency == b.latency && a.minPush == b.minPush && a.maxPush == b.maxPush;
}

// A reference that cannot be read ends the whole bench with status 1, since its rows would
// otherwise be figures over fewer runs than the table names.
Replay ReadReference(const std::string& name)
{
    Replay replay;
    std::string error;
    std::string path = std::string(DAZO_SOURCE_DIR) + "/tests/replays/" + name;
    if (!ReadReplayFile(std::fopen(path.c_str(), "rb"), path.c_str(), replay, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return replay;
}

struct Reference {
    const char* file;
    const char* origin;  // files of one origin are edits of one run (tests/replays/README.md)
    bool byPilot;        // flown by the pilot without a noise (keys or mouse, no latency)
    // Counts only where byPilot is set; for the other replays main does not look at it when it
    // sorts the pairs.
    PilotHands hands;
};
// Replays with the same origin text are set against each other in a row of their own, so an edited
// replay added here needs the origin of its source, or the pair shows up among the false
// positives.
constexpr Reference references[] = {
    {"live_native_keys.replay", "live keys", false, PilotHands::Keys},
    {"live_native_mouse.replay", "live mouse", false, PilotHands::Mouse},
    {"live_wine_keys_mouse.replay", "live wine", false, PilotHands::Mouse},
    {"live_browser_keys_mouse.replay", "live browser", false, PilotHands::Mouse},
    {"pilot_keys.replay", "pilot 2026", true, PilotHands::Keys},
    {"graze_standard_hit.replay", "pilot 2026", true, PilotHands::Keys},
    {"pilot_pad.replay", "pilot pad 32", false, PilotHands::Pad},
    {"hand_mouse.replay", "hand 43", false, PilotHands::MouseHand},
    {"long_30min.replay", "mouse 7", true, PilotHands::Mouse},
    {"long_capped_6h.replay", "mouse 5", true, PilotHands::Mouse},
    {"graze_circle_pass.replay", "pilot 1", true, PilotHands::Keys},
    {"graze_cross_hit.replay", "pilot 1", true, PilotHands::Keys},
    {"graze_cross_pass.replay", "pilot 1", true, PilotHands::Keys},
    {"graze_dual_hole_hit.replay", "pilot 1", true, PilotHands::Keys},
    {"graze_dual_hole_pass.replay", "pilot 1", true, PilotHands::Keys},
    {"graze_shutter_hit.replay", "pilot 1", true, PilotHands::Keys},
    {"graze_shutter_pass.replay", "pilot 1", true, PilotHands::Keys},
};

// Set once in main, before any output, when COPY_BENCH_VERBOSE exists with whatever value. It adds
// the closest pair of each row, the copies missed and the pairs across seeds that look like
// copies.
bool verbose = false;

// For distinct runs the highest figures matter, as they show how near the rule came to a false
// positive. A row without pairs is printed with zeros.
void PrintDistinct(const char* what, const Row& row)
{
    std::printf("  %-46s %6d %9d %9d   %5.3f  %6.3f\n", what, row.pairs, row.keyShared, row.copies, row.maxShared,
                row.maxMargin);
    if (verbose && !row.closest.empty()) std::printf("      closest: %s\n", row.closest.c_str());
}

// For copies the lowest margin matters, the edit that came nearest to slipping through. The early
// return keeps the percentages from dividing by zero when no original suits the edit.
void PrintCopies(const char* what, const Row& row)
{
    if (row.pairs == 0) return;
    std::printf("  %-46s %6d %8.1f%% %8.1f%%   %6.3f\n", what, row.pairs, 100.0 * row.keyShared / row.pairs,
                100.0 * row.copies / row.pairs, row.minMargin);
}

// One edit of a copier: a name, whether it applies to a run, and the copy it makes.
struct Edit {
    const char* name;
    std::function<bool(const Replay&)> applies;
    // Called from several threads at once, so an edit may only read what it captured. The same
    // noise gives the same copy, which keeps the figures repeatable.
    std::function<Replay(const Replay&, uint32_t noise)> make;
};

// The edits outlive this call, so the lambdas capture maxSteps, share and n by value; a reference
// would dangle once the list is returned.
std::vector<Edit> Edits(int maxSteps)
{
    auto always = [](const Replay&) { return true; };
    // These filters keep an edit away from runs it has nothing to change in. Such a run could come
    // out as it was, and an exact copy that is caught would flatter the edit's figures.
    auto mouseRuns = [](const Replay& r) { return UsesMouse(r); };
    auto keyRuns = [](const Replay& r) {
        return std::any_of(r.steps.begin(), r.steps.end(), [](const StepInput& s) { return s.keys != 0; });
    };
    auto padRuns = [](const Replay& r) {
        return std::any_of(r.steps.begin(), r.steps.end(),
                           [](const StepInput& s) { return s.padX != 0 || s.padY != 0; });
    };
    auto prefix = [maxSteps](double share) {
        return [share, maxSteps](const Replay& r, uint32_t noise) {
            // The fraction is cut off: half of 1001 steps keeps 500. The step limit passed on is
            // the greater of maxSteps and the original's length, so that a reference longer than
            // maxSteps is not held to less than its own length.
            size_t kept = static_cast<size_t>(share * static_cast<double>(r.steps.size()));
            return FlyFrom(r, kept, TakeOverStyle(r, noise), std::max(maxSteps, static_cast<int>(r.steps.size())));
        };
    };
    auto everyNth = [](size_t n) {
        // The noise moves the place where the nudging starts: with n = 100, noise 1 starts from
        // offset 1 and noise 2 from offset 2, so the two copies of one original differ.
        return [n](const Replay& r, uint32_t noise) { return EveryNthNudged(r, n, noise % n); };
    };
    return {
        {"exact copy", always, [](const Replay& r, uint32_t) { return r; }},
        {"one step changed", always,
         [](const Replay& r, uint32_t noise) {
             Replay c = r;
             // The noise seeds the pick, so each original has a different step nudged for noise 1
             // and noise 2, as far as the two draws differ.
             RunRandom pick(noise);
             size_t at = static_cast<size_t>(pick.Range(0, static_cast<int>(c.steps.size()) - 1));
             c.steps[at] = Nudged(c.steps[at]);
             return c;
         }},
        {"every 100th step changed", always, everyNth(100)},
        {"every 20th step changed", always, everyNth(20)},
        {"50% prefix kept, pilot flies the rest", always, prefix(0.5)},
        {"80% prefix kept, pilot flies the rest", always, prefix(0.8)},
        {"95% prefix kept, pilot flies the rest", always, prefix(0.95)},
        {"95% prefix, then hands off", always,
         [](const Replay& r, uint32_t) {
             Replay c = r;
             // Multiplies before dividing to stay in whole numbers: of 1010 steps the first 959
             // are kept and the last 51 become default, idle input. The length stays the same, so
             // only the input tells the copy apart.
             for (size_t i = c.steps.size() * 95 / 100; i < c.steps.size(); i++) c.steps[i] = StepInput();
             return c;
         }},
        {"1 idle step put first", always, [](const Replay& r, uint32_t) { return Shifted(r, 1); }},
        {"4 idle steps put first", always, [](const Replay& r, uint32_t) { return Shifted(r, 4); }},
        {"30 idle steps put first", always, [](const Replay& r, uint32_t) { return Shifted(r, 30); }},
        {"the first 2 steps taken off", always, [](const Replay& r, uint32_t) { return Shifted(r, -2); }},
        {"2 steps later, every 100th changed", always,
         [](const Replay& r, uint32_t noise) { return EveryNthNudged(Shifted(r, 2), 100, noise % 100); }},
        {"header: invert, sensitivity, version", always, [](const Replay& r, uint32_t) { return OtherHeader(r); }},
        {"mouse x1.01", mouseRuns, [](const Replay& r, uint32_t) { return MouseScaled(r, 1.01); }},
        {"mouse x0.99, sensitivity made up for", mouseRuns,
         [](const Replay& r, uint32_t) {
             Replay c = MouseScaled(r, 0.99);
             // Dividing by the factor the motion was scaled with keeps motion times sensitivity
             // about where it was, so the copy looks different in its raw numbers but steers much
             // the same.
             c.sensitivity = r.sensitivity / 0.99f;
             return c;
         }},
        {"mouse y turned over, invert flipped", mouseRuns, [](const Replay& r, uint32_t) { return MouseYTurned(r); }},
        {"mouse halved, sensitivity doubled", mouseRuns,
         [](const Replay& r, uint32_t) {
             Replay c = MouseScaled(r, 0.5);
             // The cap at 2.5 means that the doubling makes up for the halved motion only up to a
             // sensitivity of 1.25. From 2.0 the copy gets 2.5 instead of 4.0, and so steers less
             // than the original.
             c.sensitivity = std::min(r.sensitivity * 2.0f, 2.5f);
             return c;
         }},
        {"arrows as letters", keyRuns, [](const Replay& r, uint32_t) { return ArrowsAsLetters(r); }},
        {"keys as a pad pushed all the way", keyRuns, [](const Replay& r, uint32_t) { return KeysAsPad(r); }},
        {"pad a unit off in every step", padRuns, [](const Replay& r, uint32_t noise) { return PadJiggled(r, noise); }},
    };
}

}  // namespace

// Flies all pilot runs first, then sorts their pairs into rows, sets the references against them,
// makes edited copies and last measures the cost. The later parts reuse the runs and keys of the
// first, so the order is fixed. The figures do not affect the exit status.
int main(int argc, char** argv)
{
    const int seedCount = argc > 1 ? std::atoi(argv[1]) : 8;
    const int maxSteps = argc > 2 ? std::atoi(argv[2]) : 20000;
    verbose = std::getenv("COPY_BENCH_VERBOSE") != nullptr;
    auto began = Clock::now();

    // --- Distinct runs -------------------------------------------------------------
    std::vector<PilotStyle> base = BaseStyles();
    struct Planned {
        uint32_t seed;
        PilotStyle style;
        int baseRun;  // the run it perturbs, or -1
    };
    // plan and runs go side by side: runs[i] is the run flown from plan[i], and baseRun is an
    // index into both. Nothing may be inserted or reordered between planning and the last use.
    std::vector<Planned> plan;
    std::vector<uint32_t> seeds;
    for (int i = 0; i < seedCount; i++) seeds.push_back(firstSeed + seedStride * static_cast<uint32_t>(i));
    // Seeds of the reference replays too, to set the pilots against them.
    for (const Reference& ref : references) {
        uint32_t seed = ReadReference(ref.file).seed;
        // Each seed may be in the list only once. A seed listed twice would have every style flown
        // twice on it, and those identical runs would be counted as distinct ones.
        if (std::find(seeds.begin(), seeds.end(), seed) == seeds.end()) seeds.push_back(seed);
    }
    // An uneven hand: every change of keys or stick, and every step's mouse motion,
    // up to this many steps late, at random.
    const std::vector<int> jitterLevels = {1, 2, 4};
    // Indexes into BaseStyles. Four styles, three jitter levels and two noises make 24 perturbed
    // runs a seed, 37 with the 13 base runs.
    const std::vector<size_t> perturbed = {0, 3, 5, 9};  // keys, mouse, mouse+hand, pad
    for (uint32_t seed : seeds) {
        // Where this seed's base runs begin in the plan. For the second seed it is 37, so its
        // perturbed pads, b = 9, name run 46 as their base.
        const int first = static_cast<int>(plan.size());
        for (const PilotStyle& style : base) plan.push_back({seed, style, -1});
        for (size_t b : perturbed) {
            for (int jitter : jitterLevels) {
                // Two noises for each level, so that the same pilot with the same amount of jitter
                // also makes a pair of its own, the "twice" rows.
                for (uint32_t jitterNoise : {11u, 12u}) {
                    PilotStyle style = base[b];
                    style.jitter = jitter;
                    style.jitterNoise = jitterNoise;
                    plan.push_back({seed, style, first + static_cast<int>(b)});
                }
            }
        }
    }
    // Sized before the threads start: each job fills its own element, and the vector does not move
    // under them.
    std::vector<Run> runs(plan.size());
    double flownSteps = 0.0;
    auto flyStart = Clock::now();
    InParallel(plan.size(), [&](size_t i) {
        runs[i].replay = FlyStyled(plan[i].seed, plan[i].style, maxSteps);
        runs[i].name = StyleName(plan[i].style);
        runs[i].keys = CopyKeys(runs[i].replay);
    });
    // Time on the clock over all threads, not the sum of their work, and with the making of names
    // and keys included. The cost per run is measured separately at the end.
    double flySeconds = Seconds(Clock::now() - flyStart);
    for (const Run& r : runs) flownSteps += static_cast<double>(r.replay.steps.size());
    std::printf("copy_bench: %zu pilot runs on %zu seeds, %.0f steps in all (%.0f s of play), flown in %.1f s\n",
                runs.size(), seeds.size(), flownSteps, flownSteps / stepsPerSecond, flySeconds);

    Row otherPilot, otherNoise;
    std::map<int, Row> jitterVsNone, jitterTwice;
    std::map<std::string, Row> byHands;
    // Sees each pair once, with i before j, and leaves pairs across seeds to a later loop. A
    // perturbed run against a base run other than its own, or against one with another jitter
    // level or base, fits no branch and is not counted.
    for (size_t i = 0; i < runs.size(); i++) {
        for (size_t j = i + 1; j < runs.size(); j++) {
            const Planned& a = plan[i];
            const Planned& b = plan[j];
            if (a.seed != b.seed) continue;
            if (a.baseRun < 0 && b.baseRun < 0) {
                bool same = SamePilot(a.style, b.style);
                // The pilot without a noise to vary is one run per seed and latency.
                if (same && (a.style.hands == PilotHands::Keys || a.style.hands == PilotHands::Mouse)) continue;
                // Of the 78 pairs among a seed's 13 base runs, 6 are the same pilot with another
                // noise, three of mouse with hand and three of pad; the other 72 are other pilots.
                Add(same ? otherNoise : otherPilot, runs[i], runs[j]);
            } else if (b.baseRun == static_cast<int>(i)) {
                Add(jitterVsNone[b.style.jitter], runs[i], runs[j]);
                Add(byHands[std::string(HandsName(b.style.hands)) + ", jitter " + std::to_string(b.style.jitter) +
                            " vs none"],
                    runs[i], runs[j]);
            } else if (a.baseRun >= 0 && a.baseRun == b.baseRun && a.style.jitter == b.style.jitter) {
                Add(jitterTwice[a.style.jitter], runs[i], runs[j]);
                Add(byHands[std::string(HandsName(a.style.hands)) + ", jitter " + std::to_string(a.style.jitter) +
                            " twice"],
                    runs[i], runs[j]);
            }
        }
    }

    // The reference replays against each other and against the pilots on their seed.
    std::vector<Run> refs;
    // Same order as refs, so refOf[i] is the table entry behind refs[i]; it points into the
    // constant table and stays valid.
    std::vector<const Reference*> refOf;
    for (const Reference& ref : references) {
        refOf.push_back(&ref);
        Run r;
        r.name = ref.file;
        r.replay = ReadReference(ref.file);
        r.keys = CopyKeys(r.replay);
        r.origin = ref.origin;
        refs.push_back(std::move(r));
    }
    Row refVsRef, refSameOrigin, refVsPilot, refVsItsPilot, refVsItsPilotJittered;
    for (size_t i = 0; i < refs.size(); i++) {
        for (size_t j = i + 1; j < refs.size(); j++) {
            if (refs[i].replay.seed != refs[j].replay.seed) continue;
            Add(refs[i].origin == refs[j].origin ? refSameOrigin : refVsRef, refs[i], refs[j]);
        }
        for (size_t j = 0; j < runs.size(); j++) {
            if (plan[j].seed != refs[i].replay.seed) continue;
            // The pilot that made a reference replay, flown again, makes it again.
            const PilotStyle& style = plan[j].style;
            // Noise is not compared, because the keys and mouse pilots flown here have none to
            // vary. Jitter is left to the next line, which gives the jittered runs a row of their
            // own.
            const bool itsPilot = refOf[i]->byPilot && style.hands == refOf[i]->hands && style.latency == 0;
            Add(!itsPilot ? refVsPilot : style.jitter > 0 ? refVsItsPilotJittered : refVsItsPilot, refs[i], runs[j]);
        }
    }
    // Pairs across seeds: the keys (the full comparison needs one seed), and the full
    // comparison with the seeds made equal, for what the input alone tells apart.
    Row acrossSeeds, acrossSeedsMadeEqual;
    std::vector<Run> reseated(runs.size());
    for (size_t i = 0; i < runs.size(); i++) {
        // The keys come along from the original run and are not made again, so the key hits of the
        // two rows across seeds are the same; only the full comparison sees the equal seeds.
        reseated[i] = runs[i];
        reseated[i].replay.seed = 0;
    }
    // A sample, since all pairs across seeds would take too long for what they tell: i goes up by
    // 3 and j by 2, so run 3 meets runs 4, 6, 8 and so on, about a sixth of all pairs.
    for (size_t i = 0; i < runs.size(); i += 3) {
        for (size_t j = i + 1; j < runs.size(); j += 2) {
            if (plan[i].seed == plan[j].seed) continue;
            Add(acrossSeeds, runs[i], runs[j]);
            Add(acrossSeedsMadeEqual, reseated[i], reseated[j]);
            if (verbose && CopiesRun(reseated[i].replay, reseated[j].replay)) {
                CopyComparison c = CompareRuns(reseated[i].replay, reseated[j].replay);
                // Prints the seeds from the plan, because the reseated replays all carry 0.
                std::printf("  across seeds, seeds made equal: %s seed %u (%zu steps) and %s seed %u (%zu steps): "
                            "%d of %d/%d changes shared, %d in a row\n",
                            runs[i].name.c_str(), plan[i].seed, runs[i].replay.steps.size(), runs[j].name.c_str(),
                            plan[j].seed, runs[j].replay.steps.size(), c.sharedChanges, c.candidateChanges,
                            c.storedChanges, c.longestStretch);
            }
        }
    }

    std::printf("\nDistinct runs (pairs on one seed; a copy or a shared key here is a false positive):\n");
    std::printf("  %-46s %6s %9s %9s   %5s  %6s\n", "pairs of", "pairs", "key hits", "copies", "share", "margin");
    PrintDistinct("other pilots (hands or latency)", otherPilot);
    PrintDistinct("same pilot, another tremor/push noise", otherNoise);
    for (auto& [jitter, row] : jitterVsNone) {
        PrintDistinct(("same pilot, jitter up to " + std::to_string(jitter) + " steps vs none").c_str(), row);
    }
    for (auto& [jitter, row] : jitterTwice) {
        PrintDistinct(("same pilot, jitter up to " + std::to_string(jitter) + " steps, twice").c_str(), row);
    }
    for (auto& [hands, row] : byHands) PrintDistinct(("  of which " + hands).c_str(), row);
    PrintDistinct("reference replays, distinct origins", refVsRef);
    PrintDistinct("reference replays vs pilot runs", refVsPilot);
    PrintDistinct("pilot runs across seeds", acrossSeeds);
    PrintDistinct("pilot runs across seeds, seeds made equal", acrossSeedsMadeEqual);
    std::printf("  (share: the highest share of changes shared. margin: the highest of the rule's measure,\n"
                "   the least of changes shared / %d and the more of shared share / %.2f and longest\n"
                "   stretch share / %.2f; 1 or more is a copy)\n",
                copyMinSteeringChanges, copyWholeShare, copyStretchShare);
    std::printf("\nRuns of one origin (not distinct: the reference's pilot runs, edited or flown again):\n");
    PrintDistinct("reference replays of one origin (edited pilot)", refSameOrigin);
    PrintDistinct("reference pilot replays vs their pilot again", refVsItsPilot);
    PrintDistinct("reference pilot replays vs their pilot jittered", refVsItsPilotJittered);

    // --- Edited copies ---------------------------------------------------------------
    std::vector<const Run*> originals;
    for (size_t i = 0; i < runs.size(); i++) {
        // Only unperturbed runs on the first four pilot seeds, 13 a seed. The list holds pointers
        // into runs and refs, so neither vector may grow from here on.
        if (plan[i].baseRun < 0 && plan[i].seed < firstSeed + 4 * seedStride && plan[i].seed >= firstSeed) {
            originals.push_back(&runs[i]);
        }
    }
    for (const Run& r : refs) originals.push_back(&r);
    std::vector<Edit> edits = Edits(maxSteps);
    std::printf("\nEdited copies (%zu originals: pilot runs of every style on 4 seeds and the reference replays):\n",
                originals.size());
    std::printf("  %-46s %6s %9s %9s   %6s\n", "edit", "copies", "key hit", "caught", "margin");
    int steeringless = 0;
    // Counts the originals that every edit below skips. Without keys of their own they could not
    // share one, and would count as missed whatever the edit did.
    for (const Run* o : originals) steeringless += o->keys.empty();
    for (const Edit& edit : edits) {
        struct Job {
            const Run* original;
            uint32_t noise;
        };
        std::vector<Job> jobs;
        for (const Run* o : originals) {
            if (o->keys.empty() || !edit.applies(o->replay)) continue;
            // Two copies of each original. An edit that ignores the noise makes the same copy
            // twice, which doubles its count but leaves its percentages as they are.
            for (uint32_t noise = 1; noise <= 2; noise++) jobs.push_back({o, noise});
        }
        std::vector<Run> copies(jobs.size());
        InParallel(jobs.size(), [&](size_t i) {
            copies[i].replay = edit.make(jobs[i].original->replay, jobs[i].noise);
            copies[i].keys = CopyKeys(copies[i].replay);
        });
        Row row;
        std::vector<std::string> missed;
        for (size_t i = 0; i < jobs.size(); i++) {
            Add(row, copies[i], *jobs[i].original);
            CopyComparison c = CompareRuns(copies[i].replay, jobs[i].original->replay);
            // Missed means that either way of catching failed, so a copy the table counts as
            // caught can still be listed here with "no key". The comparison is made again because
            // Add keeps only the sums.
            if (!c.Copies() || !ShareKey(copies[i].keys, jobs[i].original->keys)) {
                char line[200];
                std::snprintf(line, sizeof line, "%s seed %u (%zu steps): %s%s shared %d/%d, stretch %d",
                              jobs[i].original->name.c_str(), jobs[i].original->replay.seed,
                              jobs[i].original->replay.steps.size(), c.Copies() ? "" : "not caught,",
                              ShareKey(copies[i].keys, jobs[i].original->keys) ? "" : " no key,", c.sharedChanges,
                              std::min(c.candidateChanges, c.storedChanges), c.longestStretch);
                missed.push_back(line);
            }
        }
        PrintCopies(edit.name, row);
        if (verbose) {
            for (const std::string& m : missed) std::printf("      missed: %s\n", m.c_str());
        }
    }
    std::printf("  (margin: the lowest seen; %d originals with too little steering of their own have no\n"
                "   keys and are left out)\n",
                steeringless);

    // --- Cost --------------------------------------------------------------------
    std::printf("\nCost per 1000 steps (best of 3):\n");
    for (const char* file : {"long_capped_6h.replay", "long_30min.replay", "hand_mouse.replay", "pilot_pad.replay"}) {
        Replay r = ReadReference(file);
        Replay copy = MouseScaled(r, 1.01);
        // Not a copy: the whole search for a shift, and no shift found.
        Replay apart = Shifted(r, 10 * copyMaxShiftSteps);
        // The first round replaces every one of these, flying included, so the starting value does
        // not reach the output. The least of the rounds is kept as the one least disturbed by
        // other work on the machine.
        double keysBest = 1e9, compareBest = 1e9, compareScaledBest = 1e9, compareApartBest = 1e9, flyBest = 1e9;
        size_t keyCount = 0;
        for (int round = 0; round < 3; round++) {
            // Neighbouring measurements share a time point, so nothing may be put between the
            // calls. The answers are checked only after t4, which keeps the printing out of the
            // times.
            auto t0 = Clock::now();
            keyCount = CopyKeys(r).size();
            auto t1 = Clock::now();
            bool same = CopiesRun(r, r);
            auto t2 = Clock::now();
            bool scaled = CopiesRun(copy, r);
            auto t3 = Clock::now();
            bool shifted = CopiesRun(apart, r);
            auto t4 = Clock::now();
            if (!same || !scaled) std::printf("  (%s: not found a copy of itself)\n", file);
            if (shifted) std::printf("  (%s: shifted by %d steps and still a copy)\n", file, 10 * copyMaxShiftSteps);
            compareApartBest = std::min(compareApartBest, Seconds(t4 - t3));
            keysBest = std::min(keysBest, Seconds(t1 - t0));
            compareBest = std::min(compareBest, Seconds(t2 - t1));
            compareScaledBest = std::min(compareScaledBest, Seconds(t3 - t2));
            // Flying costs the most, so a run of 200000 steps or more is flown in the first round
            // only; its flying figure is then a single measurement and not the best of three.
            if (round == 0 || r.steps.size() < 200000) {
                auto f0 = Clock::now();
                ReplayCheck check = VerifyReplay(r);
                flyBest = std::min(flyBest, Seconds(Clock::now() - f0));
                if (!check.reproduced) std::printf("  (%s does not verify)\n", file);
            }
        }
        // Turns seconds for the whole run into microseconds per 1000 steps: for 50000 steps the
        // factor is 20000, so 0.05 s becomes 1000 us.
        double per = 1e6 * 1000.0 / static_cast<double>(r.steps.size());
        std::printf("  %-24s %8zu steps: CopyKeys %5.1f us (%zu keys), CopiesRun %5.1f us (rescaled copy %5.1f, "
                    "not a copy %5.1f), flying %6.1f us\n",
                    file, r.steps.size(), keysBest * per, keyCount, compareBest * per, compareScaledBest * per,
                    compareApartBest * per, flyBest * per);
    }
    std::printf("\ncopy_bench: %.1f s in all\n", Seconds(Clock::now() - began));
    return 0;
}
