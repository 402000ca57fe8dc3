// The synthesised sounds and tracks, checked sample by sample against the plain
// single-precision formula and by what can be heard in them (pitch, envelope,
// the bass figure and the chord steps), plus the in-memory WAV wrapper.

#include "app/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A new noise source is built from the seed on each call, so equal arguments give equal tracks and
// no test depends on how many values another one drew.
std::vector<int16_t> MusicTrack(const MusicTrackParams& track, uint32_t seed)
{
    std::vector<int16_t> samples(musicFrames);
    NoiseSource noise(seed);
    SynthesizeMusicTrack(samples.data(), track, noise);
    return samples;
}

// The track computed the straightforward way: one sample at a time, every step
// in single precision with the library's sinf.
std::vector<int16_t> ReferenceTrack(float beatLength, float bassRoot, float bassRootLow, float bassFifth,
                                    float bassFifthLow, float base, uint32_t seed)
{
    // The arpeggio steps and chord roots are frequency ratios to the base, so 2.0 is an octave
    // above it.
    const float steps[8] = {1.0f, 1.125f, 1.25f, 1.5f, 1.667f, 2.0f, 2.25f, 2.5f};
    const float chords[4] = {1.0f, 1.25f, 1.5f, 1.333f};
    NoiseSource noise(seed);
    std::vector<int16_t> out(705600);
    // 705600 frames are 16 seconds at 44100 Hz.
    for (int i = 0; i < 705600; i++) {
        float t = (float)i / 44100.0f;
        // Here k is the beat number, s the quarter of that beat and h the progress through the
        // quarter. For a beat of 0.6 at t = 1.0, k is 1, phi about 0.667, q about 2.667, s is 2
        // and h about 0.667.
        int k = (int)(t / beatLength);
        float phi = fmodf(t, beatLength) / beatLength;
        float q = 4.0f * phi;
        int s = (int)q;
        float h = fmodf(q, 1.0f);
        float bass = (k % 8 < 4) ? 0.3f * sinf(bassRoot * t) + 0.15f * sinf(bassRootLow * t)
                                 : 0.3f * sinf(bassFifth * t) + 0.15f * sinf(bassFifthLow * t);
        // The arpeggio moves three steps further with each beat. With k = 1 and s = 2 the index is
        // 5, the ratio 2.0, and a base of 110 gives 220 Hz. The result is compared for exact
        // equality, so the grouping of these float products matters: another order may round
        // differently.
        float arpW = (steps[(3 * k + s) % 8] * base) * 6.2831855f;
        float arp = 0.12f * sinf(arpW * t) * ((1.0f - h) * (1.0f - h));
        // The chord changes every four beats and the cycle of four repeats after sixteen.
        float w = (chords[(k / 4) % 4] * base) * 6.2831855f;
        // 12.566371 is 4 pi, a tremolo of 2 Hz that swings the pad's gain between 0.4 and 1.0.
        float pad = (0.06f * sinf(w * t) + 0.04f * sinf(1.5f * w * t)) * (0.7f + 0.3f * sinf(12.566371f * t));
        float hat = 0.0f;
        // Noise is drawn only in the first twentieth of each quarter beat, about 7.5 ms for a beat
        // of 0.6. The number of draws is part of the result: one extra draw anywhere would shift
        // all later hat values and break the match.
        if (h < 0.05f) hat = noise.NextNoise() * 0.08f * (1.0f - h / 0.05f);
        float m = bass + arp + pad + hat;
        // 0.9 x 14000 is 12600, so the clipped and the scaled ranges meet without a jump.
        if (m > 0.9f) out[i] = 12600;
        else if (m < -0.9f) out[i] = -12600;
        else out[i] = (int16_t)(m * 14000.0f);
    }
    return out;
}

// Strength of one frequency in a stretch of samples (Goertzel), normalised to
// the amplitude of a full-scale sine.
double ToneLevel(const int16_t* samples, int count, double hz)
{
    double w = 2.0 * M_PI * hz / 44100.0;
    double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (int i = 0; i < count; i++) {
        // The recurrence keeps just the last two states. Dividing by 32768 first maps the 16-bit
        // samples to the range from -1 to 1.
        double s0 = samples[i] / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // The factor 2 / count turns the magnitude into an amplitude, which is accurate when the
    // window holds many periods of the tone. Short windows let neighbouring frequencies leak in.
    return 2.0 * std::sqrt(power) / count;
}

// Rounds to the nearest frame. Truncating could land one frame early when a product such as 0.6 x
// 44100 comes out just below 26460.
int IndexAt(double seconds)
{
    return (int)std::lround(seconds * 44100.0);
}

}  // namespace

TEST(AudioSynthesis, TracksMatchTheStraightforwardComputationSampleForSample)
{
    struct Case {
        const char* name;
        const MusicTrackParams& params;
        uint32_t seed;
        float beat, root, rootLow, fifth, fifthLow, base;
    };
    // The root and fifth values are angular speeds, 2 pi times the frequency: 345.5752 is 55 Hz
    // and 518.3628 is 82.5 Hz, one and a half times as high. The low variants are an octave below.
    // The beats are 60/100 and 60/130 of a second.
    const Case cases[] = {
        {"menu", menuTrackParams, menuMusicNoiseSeed, 0.6f, 345.5752f, 172.7876f, 518.3628f, 259.1814f, 110.0f},
        {"game", gameTrackParams, gameMusicNoiseSeed, 0.46153846f, 408.40704f, 204.20352f, 612.6106f, 306.3053f,
         130.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> fast = MusicTrack(c.params, c.seed);
        std::vector<int16_t> ref = ReferenceTrack(c.beat, c.root, c.rootLow, c.fifth, c.fifthLow, c.base, c.seed);
        int mismatches = 0;
        // Stays -1 while the tracks agree. The message below indexes with it, which works because
        // GoogleTest evaluates the streamed text only on failure, when first has been set.
        int first = -1;
        for (int i = 0; i < musicFrames; i++) {
            if (fast[i] != ref[i]) {
                if (first < 0) first = i;
                mismatches++;
            }
        }
        EXPECT_EQ(mismatches, 0) << "first at sample " << first << ": " << fast[first] << " vs " << ref[first];
    }
}

TEST(AudioSynthesis, MusicStaysWithinTheLimitAndIsNotSilent)
{
    for (const auto& track : {MusicTrack(menuTrackParams, menuMusicNoiseSeed),
                              MusicTrack(gameTrackParams, gameMusicNoiseSeed)}) {
        int peak = 0;
        // Widening to int before taking the absolute value matters for -32768, whose positive
        // counterpart does not fit in 16 bits.
        for (int16_t s : track) peak = std::max(peak, std::abs((int)s));
        EXPECT_LE(peak, 12600);
        EXPECT_GT(peak, 5000);  // the parts add up to well above half scale at times
    }
}

TEST(AudioSynthesis, LimitClipsToExactlyTwelveThousandSix)
{
    struct Case {
        float mix;
        int expected;
    };
    // nextafter gives the closest float beyond the limit, the smallest mix that must clip. The
    // tiny values pin truncation toward zero on both sides: 0.00007 x 14000 is 0.98 and becomes 0,
    // while 0.0001 x 14000 is 1.4 and becomes 1.
    const Case cases[] = {
        {std::nextafter(0.9f, 1.0f), 12600}, {1.0f, 12600},   {5.0f, 12600},
        {std::nextafter(-0.9f, -1.0f), -12600}, {-1.0f, -12600}, {-5.0f, -12600},
        {0.5f, 7000},    {-0.5f, -7000},  {0.00007f, 0},   {-0.00007f, 0},
        {0.0001f, 1},    {-0.0001f, -1},  {0.25f, 3500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LimitMusicSample(c.mix), c.expected) << "mix " << c.mix;
    }
    // Exactly at the limit the mix is not clipped but scaled: 0.9f * 14000 rounds to 12600.
    EXPECT_EQ(LimitMusicSample(0.9f), (int16_t)(0.9f * 14000.0f));
    EXPECT_EQ(LimitMusicSample(-0.9f), (int16_t)(-0.9f * 14000.0f));
}

TEST(AudioSynthesis, MenuTrackOpensWithTheFirstHiHatValue)
{
    std::vector<int16_t> menu = MusicTrack(menuTrackParams, menuMusicNoiseSeed);
    NoiseSource noise(menuMusicNoiseSeed);
    float first = noise.NextNoise();
    // Bass, arpeggio and pad are all sin(0) at the first sample; only the hat sounds.
    EXPECT_EQ(menu[0], (int16_t)(first * 0.08f * 14000.0f));
    // A first noise value of zero would let the comparison above pass for a track with no hat at
    // all.
    EXPECT_NE(menu[0], 0);
}

TEST(AudioSynthesis, MenuBassMovesToTheFifthOnBeatFourAndBackOnBeatEight)
{
    std::vector<int16_t> menu = MusicTrack(menuTrackParams, menuMusicNoiseSeed);
    const double beat = 0.6;
    struct Case {
        int firstBeat;
        double bassHz;
        double otherHz;
    };
    // Each window is whole beats inside one half of the 8-beat figure.
    const Case cases[] = {{0, 55.0, 82.5}, {4, 82.5, 55.0}, {8, 55.0, 82.5}, {12, 82.5, 55.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstBeat);
        // The window starts 10 frames late and ends 10 early, which keeps rounding at the beat
        // borders from pulling in the neighbouring half. That leaves 105820 of the 105840 frames
        // in four beats, about 132 periods of 55 Hz and 198 of 82.5 Hz, so one tone hardly leaks
        // into the measurement of the other.
        int from = IndexAt(c.firstBeat * beat) + 10;
        int count = IndexAt(4 * beat) - 20;
        double bass = ToneLevel(menu.data() + from, count, c.bassHz);
        double other = ToneLevel(menu.data() + from, count, c.otherHz);
        double lowOctave = ToneLevel(menu.data() + from, count, c.bassHz / 2.0);
        // 0.3 and 0.15 of 14000/32768 full scale.
        EXPECT_NEAR(bass, 0.3 * 14000.0 / 32768.0, 0.02);
        // The expected level is about 0.064, half of the 0.128 expected for the main bass tone.
        EXPECT_NEAR(lowOctave, 0.15 * 14000.0 / 32768.0, 0.02);
        EXPECT_LT(other, 0.02);
    }
    // Around the switch itself: the fifth is absent just before beat 4 and present just after.
    int switchAt = IndexAt(4 * beat);
    // 13230 frames are 0.3 s, half a beat. So short a window does not hold whole periods of either
    // tone (16.5 and 24.75), so some leakage is expected and the bounds are wider than above.
    EXPECT_LT(ToneLevel(menu.data() + switchAt - 13230, 13230, 82.5), 0.03);
    EXPECT_GT(ToneLevel(menu.data() + switchAt, 13230, 82.5), 0.1);
}

TEST(AudioSynthesis, GameChordStepsEveryFourBeats)
{
    std::vector<int16_t> game = MusicTrack(gameTrackParams, gameMusicNoiseSeed);
    const double beat = 0.46153846;
    const double chords[4] = {1.0, 1.25, 1.5, 1.333};
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE(c);
        // The four windows start at beats 0, 4, 8 and 12, which covers one full chord cycle.
        int from = IndexAt(4 * c * beat) + 10;
        int count = IndexAt(4 * beat) - 20;
        // The pad holds the chord's root (0.06 with a tremolo averaging 0.7)
        // and its fifth (0.04); the other chords' roots are silent but for
        // arpeggio notes passing by. Chord 0's fifth is chord 2's root.
        const double scale = 0.7 * 14000.0 / 32768.0;
        // The scale is about 0.299, so the root is expected near 0.018 and the fifth below near
        // 0.012. The tolerance of 0.004 is small enough to tell the two apart.
        EXPECT_NEAR(ToneLevel(game.data() + from, count, chords[c] * 130.0), 0.06 * scale, 0.004);
        EXPECT_NEAR(ToneLevel(game.data() + from, count, 1.5 * chords[c] * 130.0), 0.04 * scale, 0.004);
        for (int other = 0; other < 4; other++) {
            // Comparing doubles with == is reliable here, because 1.5 x 1.0 is exactly 1.5. It
            // holds only for chord 0 against chord 2; no other product equals a listed ratio.
            if (other == c || chords[other] == 1.5 * chords[c]) continue;
            EXPECT_LT(ToneLevel(game.data() + from, count, chords[other] * 130.0), 0.005) << "chord " << other;
        }
    }
}

TEST(AudioSynthesis, BlipsRiseFromSilencePeakEarlyAndFadeOut)
{
    struct Case {
        const char* name;
        // The fill function gets no length, so the caller must pass a buffer of at least the
        // matching frame count.
        void (*fill)(int16_t*);
        int frames;
        double hz;
        double otherHz;
    };
    const Case cases[] = {
        {"select", SynthesizeMenuSelect, menuSelectFrames, 600.0, 900.0},
        {"confirm", SynthesizeMenuConfirm, menuConfirmFrames, 900.0, 600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> s(c.frames);
        c.fill(s.data());
        EXPECT_EQ(s[0], 0);
        EXPECT_LE(std::abs((int)s[c.frames - 1]), 5);
        int peak = 0;
        int peakAt = 0;
        for (int i = 0; i < c.frames; i++) {
            // The strict comparison keeps the first of several equal peaks.
            if (std::abs((int)s[i]) > peak) {
                peak = std::abs((int)s[i]);
                peakAt = i;
            }
        }
        EXPECT_LE(peak, 12000);
        EXPECT_GT(peak, 11000);
        // The envelope tops out at a tenth of the length.
        EXPECT_NEAR(peakAt, c.frames / 10, 44100.0 / c.hz);
        // Each blip is measured at the other's frequency too, so two swapped sounds would fail.
        EXPECT_GT(ToneLevel(s.data(), c.frames, c.hz), 10.0 * ToneLevel(s.data(), c.frames, c.otherHz));
    }
}

TEST(AudioSynthesis, CrashIsFilteredNoiseThatFadesAway)
{
    std::vector<int16_t> s(crashFrames);
    NoiseSource noise(crashNoiseSeed);
    SynthesizeCrash(s.data(), noise);
    // A second source with the same seed replays the values the crash consumed. The first sample
    // must be the first of them at the full scale of 16000, so at the start neither smoothing nor
    // fading reduces it.
    NoiseSource again(crashNoiseSeed);
    EXPECT_EQ(s[0], (int16_t)(again.NextNoise() * 16000.0f));

    // Root mean square over the half-open range from..to. The sum is kept in double because
    // squares of 16-bit samples would soon overflow an int.
    auto rms = [&s](int from, int to) {
        double sum = 0.0;
        for (int i = from; i < to; i++) sum += (double)s[i] * s[i];
        return std::sqrt(sum / (to - from));
    };
    int tenth = crashFrames / 10;
    double start = rms(0, tenth);
    double end = rms(crashFrames - tenth, crashFrames);
    EXPECT_GT(start, 3000.0);
    EXPECT_LT(end, start / 50.0);
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs((int)v));
    EXPECT_LE(peak, 16000);
    // The one-pole smoothing takes out the top: sample-to-sample steps are
    // smaller than for unfiltered noise of the same level (about 1.41 x RMS).
    double stepSum = 0.0;
    // Starts at 1 because each step needs a predecessor, which gives tenth - 1 differences. The
    // squared step is about 2 x RMS x RMS x (1 - r) for a correlation r between neighbours, so the
    // bound of 1.2 asks for r above roughly 0.28.
    for (int i = 1; i < tenth; i++) stepSum += (double)(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    EXPECT_LT(std::sqrt(stepSum / (tenth - 1)), 1.2 * start);
}

TEST(AudioSynthesis, NoiseSourceIsFixedPerSeedAndStaysInRange)
{
    NoiseSource a(menuMusicNoiseSeed);
    NoiseSource b(menuMusicNoiseSeed);
    NoiseSource other(gameMusicNoiseSeed);
    int differing = 0;
    // Both extremes start at the opposite end of the range, so the first draw already replaces
    // them, unless it equals the start value.
    int lowest = 32767;
    int highest = 0;
    for (int i = 0; i < 100000; i++) {
        int r = a.Next();
        EXPECT_EQ(r, b.Next());
        // Each source must advance once per round for the sequences to stay aligned. Two unrelated
        // sequences would still agree about 3 times in 100000 draws of 32768 values, hence the
        // threshold below 100000.
        if (r != other.Next()) differing++;
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_GT(differing, 99000);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
    NoiseSource n(crashNoiseSeed);
    for (int i = 0; i < 100000; i++) {
        float v = n.NextNoise();
        ASSERT_GE(v, -1.0f);
        // The upper end is excluded: -1 may occur, 1 may not.
        ASSERT_LT(v, 1.0f);
    }
}

TEST(AudioWav, TrackHeaderIsByteForByteAStandardPcmWav)
{
    std::vector<int16_t> menu = MusicTrack(menuTrackParams, menuMusicNoiseSeed);
    // The wave only points at the vector's samples, so the vector must outlive it, and UnloadWave
    // must not be called on it.
    Wave wave = {(unsigned int)musicFrames, 44100, 16, 1, menu.data()};
    int size = 0;
    unsigned char* bytes = BuildWavBytes(wave, &size);
    ASSERT_NE(bytes, nullptr);
    // 44 header bytes plus 705600 frames of 2 bytes.
    EXPECT_EQ(size, 1411244);
    // Multi-byte numbers are little-endian: A4 88 15 00 reads as 0x001588A4, which is 1411236, the
    // file size less the first 8 bytes.
    const unsigned char header[44] = {
        'R', 'I', 'F', 'F', 0xA4, 0x88, 0x15, 0x00,  // 1411236
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        16, 0, 0, 0, 1, 0, 1, 0,                     // fmt size, PCM, mono
        0x44, 0xAC, 0x00, 0x00,                      // 44100
        0x88, 0x58, 0x01, 0x00,                      // 88200 bytes per second
        2, 0, 16, 0,                                 // block align, bits
        'd', 'a', 't', 'a', 0x80, 0x88, 0x15, 0x00,  // 1411200
    };
    EXPECT_EQ(std::memcmp(bytes, header, 44), 0);
    EXPECT_EQ(std::memcmp(bytes + 44, menu.data(), 1411200), 0);

    // raylib's own WAV reader (no audio device needed) sees a 16-second mono track.
    Wave back = LoadWaveFromMemory(".wav", bytes, size);
    ASSERT_NE(back.data, nullptr);
    EXPECT_EQ(back.frameCount, 705600u);
    EXPECT_EQ(back.sampleRate, 44100u);
    EXPECT_EQ(back.sampleSize, 16u);
    EXPECT_EQ(back.channels, 1u);
    EXPECT_DOUBLE_EQ((double)back.frameCount / back.sampleRate, 16.0);
    EXPECT_EQ(std::memcmp(back.data, menu.data(), 1411200), 0);
    // The loaded wave has its own sample buffer, released by raylib, while the byte block came
    // from BuildWavBytes and is released with free. Neither call covers the other.
    UnloadWave(back);
    std::free(bytes);
}

TEST(AudioWav, HeaderFieldsFollowTheWaveFormat)
{
    struct Case {
        unsigned int frames, rate, bits, channels;
        int dataSize, byteRate, blockAlign;
    };
    // The expected sizes follow from the format: 16 bits and 2 channels make a block of 4 bytes,
    // so 10 frames take 40 bytes and one second takes 176400. The last row has no frames and must
    // still yield a complete header with a data size of 0.
    const Case cases[] = {
        {10, 44100, 16, 2, 40, 176400, 4},
        {5, 22050, 8, 1, 5, 22050, 1},
        {3, 48000, 32, 2, 24, 384000, 8},
        {0, 44100, 16, 1, 0, 88200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // 64 bytes are enough for the largest row, which needs 40.
        std::vector<unsigned char> samples(64, 0x5A);
        Wave wave = {c.frames, c.rate, c.bits, c.channels, samples.data()};
        int size = -1;
        unsigned char* bytes = BuildWavBytes(wave, &size);
        ASSERT_NE(bytes, nullptr);
        auto u32 = [bytes](int at) {
            // The top byte is made unsigned before the shift, since a value of 128 or more moved
            // up by 24 would not fit a signed int.
            return (int)(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (unsigned)bytes[at + 3] << 24);
        };
        auto u16 = [bytes](int at) { return (int)(bytes[at] | bytes[at + 1] << 8); };
        EXPECT_EQ(size, c.dataSize + 44);
        EXPECT_EQ(u32(4), c.dataSize + 36);
        EXPECT_EQ(u32(16), 16);
        EXPECT_EQ(u16(20), 1);
        EXPECT_EQ(u16(22), (int)c.channels);
        EXPECT_EQ(u32(24), (int)c.rate);
        EXPECT_EQ(u32(28), c.byteRate);
        EXPECT_EQ(u16(32), c.blockAlign);
        EXPECT_EQ(u16(34), (int)c.bits);
        EXPECT_EQ(u32(40), c.dataSize);
        EXPECT_EQ(std::memcmp(bytes + 44, samples.data(), c.dataSize), 0);
        std::free(bytes);
    }
}
