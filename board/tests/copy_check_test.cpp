// The copy check: every edit a copier makes to a stored run is still called a copy
// of it and shares an index key with it, and runs flown apart (other pilots, other
// noise, an uneven hand, the reference replays, other seeds, runs without steering)
// are not, nor share a key.

#include "copy_check.h"
#include "copy_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Most runs here are flown on this seed, because two runs can only count as copies when their
// seeds agree.
constexpr uint32_t seedA = 20270103;
constexpr uint32_t seedB = 4242;
// FlyStyled stops earlier if the run is detected first, so this is a ceiling and not the length of
// each run.
constexpr int maxSteps = 6000;  // a hundred seconds of play, at most

// The noise matters only to MouseHand and Pad; Keys and Mouse never draw from it. The jitterNoise
// keeps its default of 1, so two styles with the same jitter draw the same delays unless the
// caller sets it afterwards.
PilotStyle Style(PilotHands hands, uint32_t noise = 1, int latency = 0, int jitter = 0)
{
    PilotStyle style;
    style.hands = hands;
    style.noise = noise;
    style.latency = latency;
    style.jitter = jitter;
    return style;
}

// Compares each key of one run with each of the other. A run with too little steering has no keys,
// so it shares none, not even with itself.
bool ShareKey(const Replay& a, const Replay& b)
{
    std::vector<uint64_t> ka = CopyKeys(a);
    std::vector<uint64_t> kb = CopyKeys(b);
    for (uint64_t k : ka) {
        if (std::find(kb.begin(), kb.end(), k) != kb.end()) return true;
    }
    return false;
}

// Loads a recorded run from the source tree. EXPECT is used because gtest's ASSERT macros return
// without a value and cannot stand in a function that returns one; after a failed read the caller
// still gets a replay, and the tests' own checks on its steps or seed come later.
Replay Reference(const char* name)
{
    Replay replay;
    std::string error;
    const std::string path = std::string(DAZO_SOURCE_DIR) + "/tests/replays/" + name;
    EXPECT_TRUE(ReadReplayFile(std::fopen(path.c_str(), "rb"), path.c_str(), replay, error)) << error;
    return replay;
}

// The file a copier would send: written and read back, as the board reads it.
Replay ThroughTheFile(const Replay& replay)
{
    Replay back;
    std::string error;
    EXPECT_TRUE(DecodeReplay(EncodeReplay(replay), back, error)) << error;
    return back;
}

// Crosses each edit with each original it applies to and asks three things of the pair: that it is
// a copy in either order, and that the two have a key in common.
TEST(CopyCheck, EditedCopiesAreCaughtAndShareAKey)
{
    struct Original {
        const char* name;
        Replay run;
    };
    const std::vector<Original> originals = {
        {"keys", FlyStyled(seedA, Style(PilotHands::Keys), maxSteps)},
        {"mouse", FlyStyled(seedA, Style(PilotHands::Mouse), maxSteps)},
        {"mouse with a hand", FlyStyled(seedA, Style(PilotHands::MouseHand, 5), maxSteps)},
        {"pad", FlyStyled(seedB, Style(PilotHands::Pad, 7), maxSteps)},
        {"hand_mouse.replay", Reference("hand_mouse.replay")},
        {"pilot_pad.replay", Reference("pilot_pad.replay")},
        {"live_wine_keys_mouse.replay", Reference("live_wine_keys_mouse.replay")},
    };
    struct Edit {
        const char* name;
        // Keeps the mouse edits away from runs without mouse motion, whose steps they would leave
        // as they were.
        std::function<bool(const Replay&)> applies;
        std::function<Replay(const Replay&)> make;
    };
    auto always = [](const Replay&) { return true; };
    auto prefix = [](double share) {
        // The share is captured by value because the lambda outlives this call. Of 1001 steps, a
        // share of 0.5 keeps 500. TakeOverStyle with 3 gives the ending noise 1003 and a latency
        // of one step, and the limit adds maxSteps to the original's length, so even a long
        // original leaves room for a new ending.
        return [share](const Replay& r) {
            return FlyFrom(r, static_cast<size_t>(share * static_cast<double>(r.steps.size())), TakeOverStyle(r, 3),
                           static_cast<int>(r.steps.size()) + maxSteps);
        };
    };
    const Edit edits[] = {
        {"the exact copy", always, [](const Replay& r) { return r; }},
        {"written and read back", always, [](const Replay& r) { return ThroughTheFile(r); }},
        {"one step changed", always,
         [](const Replay& r) {
             Replay c = r;
             // A single change a third of the way in: step 300 of 900. Everything after it is the
             // original's input again.
             c.steps[c.steps.size() / 3] = Nudged(c.steps[c.steps.size() / 3]);
             return c;
         }},
        {"every hundredth step changed", always, [](const Replay& r) { return EveryNthNudged(r, 100, 99); }},
        {"half kept, another ending", always, prefix(0.5)},
        {"80 % kept, another ending", always, prefix(0.8)},
        {"95 % kept, another ending", always, prefix(0.95)},
        {"the last twentieth let go", always,
         [](const Replay& r) {
             Replay c = r;
             // Multiplying before dividing keeps the fraction, since 19 / 20 alone would be 0 in
             // integers. With 500 steps the loop starts at 475 and clears the last 25.
             for (size_t i = c.steps.size() * 19 / 20; i < c.steps.size(); i++) c.steps[i] = StepInput();
             return c;
         }},
        {"a step of nothing put first", always, [](const Replay& r) { return Shifted(r, 1); }},
        {"half a second of nothing put first", always, [](const Replay& r) { return Shifted(r, 30); }},
        {"the first two steps taken off", always, [](const Replay& r) { return Shifted(r, -2); }},
        {"invert, sensitivity and version changed", always, [](const Replay& r) { return OtherHeader(r); }},
        {"the mouse 1 % faster", UsesMouse, [](const Replay& r) { return MouseScaled(r, 1.01); }},
        {"the mouse halved at twice the sensitivity", UsesMouse,
         [](const Replay& r) {
             // Halving rounds to whole units, a half going away from zero, so a motion of 3
             // becomes 2 and the copy's motion is only nearly the original's.
             Replay c = MouseScaled(r, 0.5);
             // The cap limits the compensation: a sensitivity of 1.0 becomes 2.0, but 1.5 would
             // need 3.0 and gets 2.5, so that copy no longer flies quite the same way.
             c.sensitivity = std::min(2.0f * r.sensitivity, 2.5f);
             return c;
         }},
        {"the mouse's y turned over with invert", UsesMouse, [](const Replay& r) { return MouseYTurned(r); }},
        {"arrows as letters", always, [](const Replay& r) { return ArrowsAsLetters(r); }},
        {"keys as a pad", always, [](const Replay& r) { return KeysAsPad(r); }},
        {"the pad a unit off", always, [](const Replay& r) { return PadJiggled(r, 9); }},
    };
    for (const Original& original : originals) {
        // Ensures that the edits which index into the steps have steps to change, and that an
        // original cut short is reported as such and not as a missed copy. Failing here ends the
        // whole test.
        ASSERT_GE(original.run.steps.size(), 500u) << original.name;
        for (const Edit& edit : edits) {
            if (!edit.applies(original.run)) continue;
            const Replay copy = edit.make(original.run);
            const std::string what = std::string(edit.name) + " of " + original.name;
            // The order matters to the counts: the first run is the candidate and the second the
            // stored one.
            CopyComparison c = CompareRuns(copy, original.run);
            EXPECT_TRUE(c.Copies()) << what << ": " << c.sharedChanges << " of " << c.candidateChanges << "/"
                                    << c.storedChanges << " changes shared, " << c.longestStretch << " in a row";
            // Whichever comes first, the other is refused.
            EXPECT_TRUE(CopiesRun(original.run, copy)) << what << ", the other way";
            // Checked apart from the comparison, since the keys are computed from each run alone,
            // without seeing the other.
            EXPECT_TRUE(ShareKey(copy, original.run)) << what;
        }
    }
}

// The pairs share a seed, so what sets them apart has to be the steering. They range from
// different devices down to one pilot whose input is merely late.
TEST(CopyCheck, RunsFlownApartAreNotCopiesNorShareAKey)
{
    struct Pair {
        const char* name;
        Replay a;
        Replay b;
    };
    // These four are flown once and reused as the first half of many pairs, so each variant below
    // differs from its base only in what its name says.
    const Replay keys = FlyStyled(seedA, Style(PilotHands::Keys), maxSteps);
    const Replay hand = FlyStyled(seedA, Style(PilotHands::MouseHand, 1), maxSteps);
    const Replay pad = FlyStyled(seedA, Style(PilotHands::Pad, 1), maxSteps);
    const Replay mouse = FlyStyled(seedA, Style(PilotHands::Mouse), maxSteps);
    const Pair pairs[] = {
        {"keys and a pad", keys, pad},
        {"keys and the mouse", keys, mouse},
        {"the mouse with and without a hand", hand, mouse},
        {"keys, and keys two steps later", keys, FlyStyled(seedA, Style(PilotHands::Keys, 1, 2), maxSteps)},
        {"the mouse, and the mouse three steps later", mouse,
         FlyStyled(seedA, Style(PilotHands::Mouse, 1, 3), maxSteps)},
        {"two hands on the mouse", hand, FlyStyled(seedA, Style(PilotHands::MouseHand, 2), maxSteps)},
        {"two pushes on the pad", pad, FlyStyled(seedA, Style(PilotHands::Pad, 2), maxSteps)},
        // The same program, its timing uneven by a step or two as a hand's is.
        {"keys, and keys a step or two late", keys, FlyStyled(seedA, Style(PilotHands::Keys, 1, 0, 2), maxSteps)},
        {"keys late twice over", FlyStyled(seedA, Style(PilotHands::Keys, 1, 0, 1), maxSteps),
         [] {
             // Built in a lambda called on the spot because Style has no parameter for
             // jitterNoise. Both runs of this pair have a jitter of 1; without a second
             // jitterNoise they would draw the same delays and be the same run.
             PilotStyle s = Style(PilotHands::Keys, 1, 0, 1);
             s.jitterNoise = 2;
             return FlyStyled(seedA, s, maxSteps);
         }()},
        {"the mouse, and the mouse a step or two late", mouse,
         FlyStyled(seedA, Style(PilotHands::Mouse, 1, 0, 2), maxSteps)},
        {"the pad, and the pad a step or two late", pad, FlyStyled(seedA, Style(PilotHands::Pad, 1, 0, 2), maxSteps)},
        // The closest the figures found: the same pad pilot with the same pushes, its
        // changes a step late now and then.
        {"the pad, and the pad a step late", pad, FlyStyled(seedA, Style(PilotHands::Pad, 1, 0, 1), maxSteps)},
        // Played live on one seed: natively with keys, with the mouse, under Wine, in a browser.
        {"live keys and live mouse", Reference("live_native_keys.replay"), Reference("live_native_mouse.replay")},
        {"live mouse and Wine", Reference("live_native_mouse.replay"), Reference("live_wine_keys_mouse.replay")},
        {"live mouse and browser", Reference("live_native_mouse.replay"), Reference("live_browser_keys_mouse.replay")},
        {"Wine and browser", Reference("live_wine_keys_mouse.replay"), Reference("live_browser_keys_mouse.replay")},
        {"live mouse and the pilot", Reference("live_native_mouse.replay"),
         FlyStyled(14452, Style(PilotHands::Keys), maxSteps)},
        {"the hand's reference and another hand", Reference("hand_mouse.replay"),
         FlyStyled(43, Style(PilotHands::MouseHand, 1), maxSteps)},
        {"the pad's reference and another push", Reference("pilot_pad.replay"),
         FlyStyled(32, Style(PilotHands::Pad, 1), maxSteps)},
    };
    for (const Pair& pair : pairs) {
        // Runs on different seeds are never copies, so with a mismatch the expectations below
        // would hold without testing anything. This also checks that the seeds written out for the
        // pilot, such as 14452, are those of the recordings.
        ASSERT_EQ(pair.a.seed, pair.b.seed) << pair.name;
        CopyComparison c = CompareRuns(pair.a, pair.b);
        EXPECT_FALSE(c.Copies()) << pair.name << ": " << c.sharedChanges << " of " << c.candidateChanges << "/"
                                 << c.storedChanges << " changes shared, " << c.longestStretch << " in a row";
        EXPECT_FALSE(CopiesRun(pair.b, pair.a)) << pair.name << ", the other way";
        EXPECT_FALSE(ShareKey(pair.a, pair.b)) << pair.name;
    }
}

TEST(CopyCheck, AnotherSeedIsAnotherRun)
{
    const Replay run = FlyStyled(seedA, Style(PilotHands::MouseHand, 1), maxSteps);
    // The steps stay identical and only the seed changes, so the seed alone must decide the
    // result.
    Replay moved = run;
    moved.seed = seedB;
    // The control: the run has enough steering to be recognised as a copy of itself, so the
    // refusals below come from the seed.
    EXPECT_TRUE(CopiesRun(run, run));
    EXPECT_FALSE(CopiesRun(moved, run));
    EXPECT_FALSE(ShareKey(moved, run));
}

// A run that never touches the controls is every idle player's run, and a few taps
// may fall on someone else's steps: neither copies anything, nor is indexed.
TEST(CopyCheck, RunsWithTooLittleSteeringCopyNothing)
{
    // Builds a run of idle steps with left held for three steps out of each eight. With 2 taps
    // from step 40 it has 66 steps, left is held in 40 to 42 and 48 to 50, and the changes fall on
    // 40, 43, 48 and 51. The ten spare steps ensure that the last release is part of the run.
    auto tapped = [](uint32_t seed, int taps, int first) {
        Replay r;
        r.seed = seed;
        r.steps.assign(static_cast<size_t>(first + taps * 8 + 10), StepInput());
        // Taps of three steps, the shortest a hand makes, each two changes.
        for (int t = 0; t < taps; t++) {
            for (int i = 0; i < 3; i++) r.steps[static_cast<size_t>(first + t * 8 + i)].keys = STEP_LEFT;
        }
        return r;
    };
    const Replay idle = IdleRun(seedA);
    EXPECT_TRUE(CopyKeys(idle).empty());
    // Even an identical run is no copy when neither steers.
    EXPECT_FALSE(CopiesRun(idle, idle));
    EXPECT_FALSE(CopiesRun(IdleRun(seedA), idle));
    EXPECT_FALSE(CopiesRun(idle, FlyStyled(seedA, Style(PilotHands::Keys), maxSteps)));

    // A tap is a press and a release. If the minimum were 20, this would give 9 taps and 18
    // changes.
    const int below = copyMinSteeringChanges / 2 - 1;  // taps of one fewer change than it takes
    const Replay few = tapped(seedA, below, 40);
    EXPECT_TRUE(CopyKeys(few).empty());
    EXPECT_FALSE(CopiesRun(few, few));
    // With just enough changes the same taps are a run of its own.
    const Replay enough = tapped(seedA, copyMinSteeringChanges / 2, 40);
    EXPECT_FALSE(CopyKeys(enough).empty());
    EXPECT_TRUE(CopiesRun(enough, enough));
    // The taps of the shorter run fall on the same steps as the first ones here, yet a stored run
    // with too little steering cannot be copied.
    EXPECT_FALSE(CopiesRun(enough, few));
}

TEST(CopyCheck, KeysAreFewSortedAndOfTheInputAlone)
{
    // A recording of the full permitted length puts the cap on the number of keys to the test.
    const Replay longest = Reference("long_capped_6h.replay");
    ASSERT_EQ(longest.steps.size(), static_cast<size_t>(runMaxSteps));
    const std::vector<uint64_t> keys = CopyKeys(longest);
    EXPECT_GE(keys.size(), 8u);
    EXPECT_LE(keys.size(), static_cast<size_t>(copyMaxKeys));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Looks only at neighbours, which finds each duplicate because the keys are sorted.
    EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end()) == keys.end());
    // Rounding makes this edit uneven: a motion of 10 units stays 10, while 100 becomes 99.
    EXPECT_TRUE(CopiesRun(MouseScaled(longest, 0.99), longest));

    const Replay keyed = FlyStyled(seedB, Style(PilotHands::Keys), maxSteps);
    // Asks for equal lists, which is stricter than one key in common: the header, the choice
    // between arrows and letters, and a pass through the file format must not alter a single key.
    EXPECT_EQ(CopyKeys(OtherHeader(keyed)), CopyKeys(keyed));
    EXPECT_EQ(CopyKeys(ArrowsAsLetters(keyed)), CopyKeys(keyed));
    EXPECT_EQ(CopyKeys(ThroughTheFile(keyed)), CopyKeys(keyed));
}

}  // namespace
