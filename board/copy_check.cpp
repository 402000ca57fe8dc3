#include "copy_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// --- The full comparison ---------------------------------------------------------

// Within this much (of full deflection, in 32767ths) two sticks are one: a pad that
// rests a unit or two elsewhere, or a keyboard turned into a pad pushed all the way,
// steers the same ship.
constexpr int stickTolerance = 128;
// Within this much two steps' mouse motion is one, once rescaled: half a unit of
// rounding, in eighths of a pixel, and a little for a scale found from the run.
constexpr double mouseToleranceUnits = 0.75;
constexpr double mouseToleranceShare = 1.0 / 128.0;
// Scales of the whole run's mouse motion worth trying besides 1: what a changed
// sensitivity can make up for, and no wider, so that two unrelated runs are not
// bent onto each other.
constexpr double minMouseScale = 1.0 / 3.0;
constexpr double maxMouseScale = 3.0;

// The steering of one step as the ship feels it: the keys and the pad summed and
// limited to unit length as the flight does (in 32767ths), and the mouse's motion.
struct Steering {
    int32_t stickX = 0;
    int32_t stickY = 0;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    bool operator==(const Steering& o) const
    {
        return stickX == o.stickX && stickY == o.stickY && mouseX == o.mouseX && mouseY == o.mouseY;
    }
    bool operator!=(const Steering& o) const { return !(*this == o); }
};

// The sum the flight makes of the arrows, the letters and the pad (player.cpp).
Steering SteeringOf(const StepInput& input)
{
    Steering s;
    s.mouseX = input.mouseX;
    s.mouseY = input.mouseY;
    if (input.keys == 0 && input.padX == 0 && input.padY == 0) return s;  // most steps of a mouse run
    float ix = static_cast<float>(input.padX) / padUnits;
    float iy = static_cast<float>(input.padY) / padUnits;
    if (input.keys & STEP_LEFT) ix -= 1.0f;
    if (input.keys & STEP_A) ix -= 1.0f;
    if (input.keys & STEP_RIGHT) ix += 1.0f;
    if (input.keys & STEP_D) ix += 1.0f;
    if (input.keys & STEP_UP) iy += 1.0f;
    if (input.keys & STEP_W) iy += 1.0f;
    if (input.keys & STEP_DOWN) iy -= 1.0f;
    if (input.keys & STEP_S) iy -= 1.0f;
    if (ix * ix + iy * iy > 1.0f) {
        float length = std::sqrt(ix * ix + iy * iy);
        ix /= length;
        iy /= length;
    }
    s.stickX = static_cast<int32_t>(std::lround(ix * padUnits));
    s.stickY = static_cast<int32_t>(std::lround(iy * padUnits));
    return s;
}

bool MouseAgrees(int32_t candidate, int32_t stored, double scale)
{
    if (candidate == stored) return true;
    double c = static_cast<double>(candidate);
    return std::fabs(c - scale * static_cast<double>(stored)) <=
           mouseToleranceUnits + mouseToleranceShare * std::fabs(c);
}

// The scale that best maps the stored run's motion on one axis onto the candidate's
// (least squares), or 1 when there is none worth trying.
double MouseScale(double crossSum, double storedSquares)
{
    if (storedSquares <= 0.0) return 1.0;
    double k = crossSum / storedSquares;
    double size = std::fabs(k);
    return size >= minMouseScale && size <= maxMouseScale ? k : 1.0;
}

// The changes of the candidate sampled to find a copy's shift, and how many of them
// must meet the same change of the stored run at one shift before the runs are
// compared there.
constexpr int shiftSampleChanges = 256;
constexpr int shiftMinMeetings = 8;

// The tally of one way of comparing the mouse.
struct Tally {
    int shared = 0;
    int stretch = 0;
    int longest = 0;
    bool agreedBefore = true;  // before the first step both are at rest
};

// --- The index keys --------------------------------------------------------------

// Changes in a row that make one key: long enough that two players' runs do not
// share one, short enough that an edit every few seconds leaves most of them whole.
constexpr int keyWindowChanges = 10;
// A window's place in the run, as its keys know it: within this many steps, so that
// a copy shifted by a few steps keeps nearly every key, and two runs with the same
// pattern of changes at other times share none.
constexpr int keyPlaceSteps = 256;
// The spans keys are drawn from: the first this many steps, then spans doubling in
// length (4 s, 4 s, 8 s, 17 s, ...; a six-hour run has 14), so that a copy of a
// run's start keeps the keys of the spans it covers.
constexpr int firstSpanSteps = 256;
// Keys kept per span: the smallest hashes of its windows, the same sample in any run
// that has the same windows (bottom-k sampling). The first span, which every run
// has, keeps one more, so that a short run still has a few.
constexpr int keysPerSpan[] = {3, 2};  // then the last one for every later span
// The stick's steering, coarsely: sixteen steps from centre to full deflection, so a
// pad resting a unit or two elsewhere gives the same key.
constexpr int stickKeyLevels = 16;

uint64_t Mix(uint64_t x)
{
    // splitmix64's finaliser.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

int SignOf(int32_t v)
{
    return (v > 0) - (v < 0);
}

// 0, 1, 2 for less, equal, greater.
int CompareMagnitude(int32_t now, int32_t before)
{
    int64_t a = std::llabs(static_cast<int64_t>(now));
    int64_t b = std::llabs(static_cast<int64_t>(before));
    return (a > b) - (a < b) + 1;
}

// A step as a key sees it. The mouse is kept only as what no scale changes: the
// sign of its motion on each axis and whether it grew or shrank since the step
// before. Its y sign is apart, since a window is read with either sign of y.
struct KeyStep {
    uint32_t rest = 0;
    int ySign = 0;
    bool operator==(const KeyStep& o) const { return rest == o.rest && ySign == o.ySign; }
    bool operator!=(const KeyStep& o) const { return !(*this == o); }
};

KeyStep KeyStepOf(const Steering& s, const Steering& before)
{
    auto level = [](int32_t stick) {
        return static_cast<uint32_t>(std::lround(static_cast<double>(stick) * stickKeyLevels / padUnits) +
                                     stickKeyLevels);
    };
    KeyStep k;
    k.rest = level(s.stickX) | level(s.stickY) << 6 | static_cast<uint32_t>(SignOf(s.mouseX) + 1) << 12 |
             static_cast<uint32_t>(CompareMagnitude(s.mouseX, before.mouseX)) << 14 |
             static_cast<uint32_t>(CompareMagnitude(s.mouseY, before.mouseY)) << 16;
    k.ySign = SignOf(s.mouseY);
    return k;
}

int SpanOf(int step)
{
    int span = 0;
    for (int64_t end = firstSpanSteps; step >= end; end *= 2) span++;
    return span;
}

int KeysOfSpan(int span)
{
    constexpr int listed = static_cast<int>(sizeof keysPerSpan / sizeof keysPerSpan[0]);
    return keysPerSpan[std::min(span, listed - 1)];
}

}  // namespace

double CopyComparison::SharedShare() const
{
    int fewer = std::min(candidateChanges, storedChanges);
    return fewer > 0 ? static_cast<double>(sharedChanges) / fewer : 0.0;
}

double CopyComparison::StretchShare() const
{
    int fewer = std::min(candidateChanges, storedChanges);
    return fewer > 0 ? static_cast<double>(longestStretch) / fewer : 0.0;
}

bool CopyComparison::Copies() const
{
    return sameSeed && sharedChanges >= copyMinSteeringChanges &&
           (SharedShare() >= copyWholeShare || StretchShare() >= copyStretchShare);
}

namespace {

// The comparison with the candidate's step i set against the stored run's step
// i - shift, over the steps where both have one.
CopyComparison CompareAt(const Replay& candidate, const Replay& stored, int shift)
{
    CopyComparison result;
    result.sameSeed = true;
    result.shift = shift;
    const int64_t first = std::max<int64_t>(0, shift);
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(candidate.steps.size()),
                                          static_cast<int64_t>(stored.steps.size()) + shift);
    if (first >= end) return result;
    auto storedStep = [&](int64_t i) -> const StepInput& { return stored.steps[static_cast<size_t>(i - shift)]; };

    // One scale per axis for the whole run: a copy rescaled to suit another
    // sensitivity, or with y turned over to suit another invert, maps back exactly.
    double crossX = 0.0, squaresX = 0.0, crossY = 0.0, squaresY = 0.0;
    for (int64_t i = first; i < end; i++) {
        const StepInput& c = candidate.steps[static_cast<size_t>(i)];
        const StepInput& s = storedStep(i);
        crossX += static_cast<double>(c.mouseX) * s.mouseX;
        squaresX += static_cast<double>(s.mouseX) * s.mouseX;
        crossY += static_cast<double>(c.mouseY) * s.mouseY;
        squaresY += static_cast<double>(s.mouseY) * s.mouseY;
    }
    const double scaleX = MouseScale(crossX, squaresX);
    const double scaleY = MouseScale(crossY, squaresY);
    const bool rescaled = scaleX != 1.0 || scaleY != 1.0;

    // Two tallies, the mouse as it is and rescaled; the better one speaks.
    Tally asIs;
    Tally scaled;
    Steering candidateBefore = first > 0 ? SteeringOf(candidate.steps[static_cast<size_t>(first - 1)]) : Steering();
    Steering storedBefore = first - shift > 0 ? SteeringOf(storedStep(first - 1)) : Steering();
    auto count = [](Tally& t, bool change, bool agrees) {
        if (change) {
            if (agrees && t.agreedBefore) {
                t.shared++;
                t.stretch++;
                t.longest = std::max(t.longest, t.stretch);
            } else {
                t.stretch = 0;
            }
        }
        t.agreedBefore = agrees;
    };
    for (int64_t i = first; i < end; i++) {
        const Steering c = SteeringOf(candidate.steps[static_cast<size_t>(i)]);
        const Steering s = SteeringOf(storedStep(i));
        const bool candidateChange = c != candidateBefore;
        const bool storedChange = s != storedBefore;
        candidateBefore = c;
        storedBefore = s;
        result.candidateChanges += candidateChange;
        result.storedChanges += storedChange;
        const bool sticksAgree =
            std::abs(c.stickX - s.stickX) <= stickTolerance && std::abs(c.stickY - s.stickY) <= stickTolerance;
        const bool change = candidateChange || storedChange;
        count(asIs, change, sticksAgree && c.mouseX == s.mouseX && c.mouseY == s.mouseY);
        if (rescaled) {
            count(scaled, change,
                  sticksAgree && MouseAgrees(c.mouseX, s.mouseX, scaleX) && MouseAgrees(c.mouseY, s.mouseY, scaleY));
        }
    }
    const Tally& better = scaled.shared > asIs.shared ? scaled : asIs;
    result.sharedChanges = better.shared;
    result.longestStretch = better.longest;
    result.rescaledMouse = &better == &scaled;
    return result;
}

// The shift other than none at which most of a sample of the candidate's changes
// meet the same change in the stored run, and how many meet there.
std::pair<int, int> LikelyShift(const Replay& candidate, const Replay& stored, int changes)
{
    const int64_t nc = static_cast<int64_t>(candidate.steps.size());
    const int64_t ns = static_cast<int64_t>(stored.steps.size());
    std::vector<int> meetings(2 * copyMaxShiftSteps + 1, 0);
    auto changeAt = [](const std::vector<StepInput>& steps, int64_t i, Steering& value) {
        value = SteeringOf(steps[static_cast<size_t>(i)]);
        return value != (i > 0 ? SteeringOf(steps[static_cast<size_t>(i - 1)]) : Steering());
    };
    // The candidate's changes, a few spread over the whole run.
    const int64_t stride = std::max<int64_t>(1, changes / shiftSampleChanges);
    int64_t seen = 0;
    Steering before;
    for (int64_t i = 0; i < nc; i++) {
        Steering v = SteeringOf(candidate.steps[static_cast<size_t>(i)]);
        const bool change = v != before;
        before = v;
        if (!change || seen++ % stride != 0) continue;
        for (int d = -copyMaxShiftSteps; d <= copyMaxShiftSteps; d++) {
            const int64_t j = i - d;
            if (d == 0 || j < 0 || j >= ns) continue;
            Steering w;
            if (changeAt(stored.steps, j, w) && w == v) meetings[static_cast<size_t>(d + copyMaxShiftSteps)]++;
        }
    }
    std::pair<int, int> best = {0, 0};
    for (int d = -copyMaxShiftSteps; d <= copyMaxShiftSteps; d++) {
        const int count = meetings[static_cast<size_t>(d + copyMaxShiftSteps)];
        if (count > best.second) best = {d, count};
    }
    return best;
}

}  // namespace

CopyComparison CompareRuns(const Replay& candidate, const Replay& stored)
{
    if (candidate.seed != stored.seed) return CopyComparison();
    CopyComparison aligned = CompareAt(candidate, stored, 0);
    if (aligned.Copies()) return aligned;
    // A copy with a step or two of nothing put before it (or taken off its start) flies
    // much the same, every change a few steps later: look for the shift its changes
    // agree on, and compare there.
    const auto [shift, meetings] = LikelyShift(candidate, stored, aligned.candidateChanges);
    if (meetings < shiftMinMeetings) return aligned;
    CopyComparison shifted = CompareAt(candidate, stored, shift);
    return shifted.Copies() || shifted.sharedChanges > aligned.sharedChanges ? shifted : aligned;
}

bool CopiesRun(const Replay& candidate, const Replay& stored)
{
    return CompareRuns(candidate, stored).Copies();
}

std::vector<uint64_t> CopyKeys(const Replay& run)
{
    std::vector<uint64_t> keys;
    const std::vector<StepInput>& steps = run.steps;
    const int n = static_cast<int>(steps.size());

    // The steps as keys see them, then a step that differs from both its neighbours
    // while they agree is taken as theirs: a single edited step changes no key.
    std::vector<KeyStep> raw(static_cast<size_t>(n));
    Steering before;
    int steering = 0;
    for (int i = 0; i < n; i++) {
        Steering s = SteeringOf(steps[static_cast<size_t>(i)]);
        steering += s != before;
        raw[static_cast<size_t>(i)] = KeyStepOf(s, before);
        before = s;
    }
    if (steering < copyMinSteeringChanges) return keys;
    const KeyStep rest = KeyStepOf(Steering(), Steering());
    KeyStep previous = rest;
    // The changes of the smoothed steps: where, how long after the change before (0
    // for the first), and to what.
    struct Change {
        int step;
        int gap;
        KeyStep value;
    };
    std::vector<Change> changes;
    for (int i = 0; i < n; i++) {
        KeyStep k = raw[static_cast<size_t>(i)];
        if (i > 0 && i + 1 < n && raw[static_cast<size_t>(i - 1)] == raw[static_cast<size_t>(i + 1)]) {
            k = raw[static_cast<size_t>(i - 1)];
        }
        if (k != previous) changes.push_back({i, changes.empty() ? 0 : i - changes.back().step, k});
        previous = k;
    }
    const int m = static_cast<int>(changes.size());
    if (m < keyWindowChanges) return keys;

    // Each change hashed by its value and the steps since the change before, with
    // either sign of the mouse's y; a window is read with the sign that makes its first
    // y motion positive, so turning y over changes no key. Where the window lies goes
    // in coarsely, so that input shifted by a few steps keeps most keys.
    const uint64_t seedMix = Mix(0x6461'7a6f'636f'7079ull ^ run.seed);
    auto hashOf = [&](const Change& c, int ySign) {
        return Mix(seedMix ^
                   Mix(static_cast<uint64_t>(c.gap) << 24 ^ c.value.rest << 2 ^ static_cast<uint64_t>(ySign + 1)));
    };
    // The first change at or after each with a y motion, for the window's sign.
    std::vector<int> nextY(static_cast<size_t>(m) + 1, m);
    for (int i = m - 1; i >= 0; i--) {
        nextY[static_cast<size_t>(i)] =
            changes[static_cast<size_t>(i)].value.ySign != 0 ? i : nextY[static_cast<size_t>(i) + 1];
    }

    // Rolling polynomial hashes of the windows, both signs at once.
    constexpr uint64_t base = 0x100000001b3ull;
    uint64_t top = 1;  // base^(window - 1)
    for (int i = 1; i < keyWindowChanges; i++) top *= base;
    uint64_t up = 0;
    uint64_t down = 0;
    // The smallest hashes of each span, kept sorted.
    std::vector<std::vector<uint64_t>> spans;
    for (int i = 0; i < m; i++) {
        const Change& c = changes[static_cast<size_t>(i)];
        if (i >= keyWindowChanges) {
            const Change& old = changes[static_cast<size_t>(i - keyWindowChanges)];
            up -= hashOf(old, old.value.ySign) * top;
            down -= hashOf(old, -old.value.ySign) * top;
        }
        up = up * base + hashOf(c, c.value.ySign);
        down = down * base + hashOf(c, -c.value.ySign);
        if (i + 1 < keyWindowChanges) continue;
        const int first = i + 1 - keyWindowChanges;
        const int y = nextY[static_cast<size_t>(first)];
        const bool turned = y <= i && changes[static_cast<size_t>(y)].value.ySign < 0;
        const int start = changes[static_cast<size_t>(first)].step;
        const uint64_t key = Mix((turned ? down : up) ^ Mix(seedMix + static_cast<uint64_t>(start / keyPlaceSteps)));
        const int span = SpanOf(start);
        if (static_cast<int>(spans.size()) <= span) spans.resize(static_cast<size_t>(span) + 1);
        std::vector<uint64_t>& kept = spans[static_cast<size_t>(span)];
        const size_t room = static_cast<size_t>(KeysOfSpan(span));
        if (kept.size() == room && key >= kept.back()) continue;
        auto at = std::lower_bound(kept.begin(), kept.end(), key);
        if (at != kept.end() && *at == key) continue;
        kept.insert(at, key);
        if (kept.size() > room) kept.pop_back();
    }
    for (const std::vector<uint64_t>& kept : spans) {
        for (uint64_t key : kept) {
            if (static_cast<int>(keys.size()) < copyMaxKeys) keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}
