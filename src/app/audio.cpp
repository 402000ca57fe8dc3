#include "app/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

int NoiseSource::Next()
{
    // The classic portable rand(): 15 bits out of a 32-bit linear congruence.
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state / 65536u) % 32768u);
}

float NoiseSource::NextNoise()
{
    return static_cast<float>(Next() % 20000 - 10000) / 10000.0f;
}

const MusicTrackParams menuTrackParams = {0.6f, 345.5752f, 172.7876f, 518.3628f, 259.1814f, 110.0f};
const MusicTrackParams gameTrackParams = {0.46153846f, 408.40704f, 204.20352f, 612.6106f, 306.3053f, 130.0f};

namespace {

constexpr float sampleRateF = 44100.0f;
constexpr float twoPi = 6.2831855f;
constexpr float tremoloAngular = 12.566371f;  // 2 Hz
constexpr float stepRatios[8] = {1.0f, 1.125f, 1.25f, 1.5f, 1.667f, 2.0f, 2.25f, 2.5f};
constexpr float chordRatios[4] = {1.0f, 1.25f, 1.5f, 1.333f};

constexpr float bassWeight = 0.3f;
constexpr float bassLowWeight = 0.15f;
constexpr float arpWeight = 0.12f;
constexpr float padWeight = 0.06f;
constexpr float padFifthWeight = 0.04f;
constexpr float hatWeight = 0.08f;
constexpr float hatLength = 0.05f;  // of a sixteenth
constexpr float musicLimit = 0.9f;
constexpr int musicClipped = 12600;
constexpr float musicScale = 14000.0f;

void SynthesizeBlip(int16_t* samples, int frames, float angularFrequency)
{
    constexpr float riseEnd = 0.1f;  // share of the blip spent rising
    constexpr float amplitude = 12000.0f;
    for (int i = 0; i < frames; i++) {
        float u = static_cast<float>(i) / static_cast<float>(frames);
        float envelope = (u < riseEnd) ? u / riseEnd : (1.0f - u) / (1.0f - riseEnd);
        float t = static_cast<float>(i) / sampleRateF;
        samples[i] = static_cast<int16_t>(std::sin(angularFrequency * t) * envelope * amplitude);
    }
}

// The angular frequencies a track's notes use, formed in single precision as
// (ratio * base) * 2 pi, once per track instead of once per sample.
struct TrackAngulars {
    float arp[8];
    float pad[4];
    float padFifth[4];
};

TrackAngulars AngularsOf(const MusicTrackParams& track)
{
    TrackAngulars angulars = {};
    for (int a = 0; a < 8; a++) angulars.arp[a] = (stepRatios[a] * track.melodicBase) * twoPi;
    for (int c = 0; c < 4; c++) {
        angulars.pad[c] = (chordRatios[c] * track.melodicBase) * twoPi;
        angulars.padFifth[c] = 1.5f * angulars.pad[c];
    }
    return angulars;
}

// A stretch of a track on its way to samples: first everything but the sines,
// in single precision exactly as the plain formula has it, then the mix.
struct MusicBlock {
    static constexpr int size = 256;
    float bassArg[size];
    float bassLowArg[size];
    float arpArg[size];
    float padArg[size];
    float padFifthArg[size];
    float tremoloArg[size];
    float arpDecay[size];
    float withinSixteenth[size];
    float hat[size];
    double mix[size];
};

// Eight samples side by side. GCC's vector extensions: each operation works
// lane by lane with exactly the rounding of the scalar one, so the lanes hold
// the same values the plain per-sample formula computes.
typedef float Float8 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));
typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef long long Long4 __attribute__((vector_size(32)));

// The vector helpers below are always inlined, so no vector crosses a call
// and the warning about the AVX calling convention does not apply. GCC issues
// it at the end of the file, so it stays off from here on.
#pragma GCC diagnostic ignored "-Wpsabi"

// fmodf(x, y) for x >= 0 and y > 0, four at a time, without the library
// call's slow loop. In double, x / y is close enough to tell the whole quotient
// n exactly (for floats it is either an integer or at least 2^-24 away from
// one), and x - n * y is computed without rounding; the remainder is a float.
__attribute__((always_inline)) inline Float4 ExactFmod4(Float4 x, double y)
{
    Double4 xd = __builtin_convertvector(x, Double4);
    Double4 n = __builtin_convertvector(__builtin_convertvector(xd / y, Int4), Double4);
    return __builtin_convertvector(xd - n * y, Float4);
}

__attribute__((always_inline)) inline void Store8(float* to, const Float8& v)
{
    std::memcpy(to, &v, sizeof(v));
}

// table[index & 7] lane by lane: the lookup of a tone by its step in the figure.
__attribute__((always_inline)) inline Float8 PickLanes(const Float8& table, const Int8& index)
{
    Float8 picked = {};
    for (int lane = 0; lane < 8; lane++) picked[lane] = table[index[lane] & 7];
    return picked;
}

__attribute__((always_inline)) inline void FillBlockArgumentsBody(MusicBlock& block, int first, const MusicTrackParams& track, const TrackAngulars& angulars)
{
    const float beatLength = track.beatLength;
    const Float8 arpTable = {angulars.arp[0], angulars.arp[1], angulars.arp[2], angulars.arp[3],
                             angulars.arp[4], angulars.arp[5], angulars.arp[6], angulars.arp[7]};
    const Float8 padTable = {angulars.pad[0], angulars.pad[1], angulars.pad[2], angulars.pad[3],
                             angulars.pad[0], angulars.pad[1], angulars.pad[2], angulars.pad[3]};
    const Float8 padFifthTable = {angulars.padFifth[0], angulars.padFifth[1], angulars.padFifth[2],
                                  angulars.padFifth[3], angulars.padFifth[0], angulars.padFifth[1],
                                  angulars.padFifth[2], angulars.padFifth[3]};
    const Float8 zero = {};
    for (int j = 0; j < MusicBlock::size; j += 8) {
        Int8 index = Int8{0, 1, 2, 3, 4, 5, 6, 7} + (first + j);
        Float8 t = __builtin_convertvector(index, Float8) / sampleRateF;
        Int8 beat = __builtin_convertvector(t / beatLength, Int8);
        Float4 lowHalf = ExactFmod4(__builtin_shufflevector(t, t, 0, 1, 2, 3), beatLength);
        Float4 highHalf = ExactFmod4(__builtin_shufflevector(t, t, 4, 5, 6, 7), beatLength);
        Float8 withinBeat = __builtin_shufflevector(lowHalf, highHalf, 0, 1, 2, 3, 4, 5, 6, 7) / beatLength;
        Float8 quarterBeat = 4.0f * withinBeat;
        Int8 sixteenth = __builtin_convertvector(quarterBeat, Int8);
        Float8 h = quarterBeat - __builtin_convertvector(sixteenth, Float8);  // fmod(quarterBeat, 1), exact

        Int8 fifth = (beat & 7) >= 4;  // the bass figure: four beats on the root, four on the fifth
        Float8 bassAngular = fifth ? zero + track.bassFifthAngular : zero + track.bassRootAngular;
        Float8 bassLowAngular = fifth ? zero + track.bassFifthLowAngular : zero + track.bassRootLowAngular;
        Int8 chord = (beat >> 2) & 3;
        Store8(block.bassArg + j, bassAngular * t);
        Store8(block.bassLowArg + j, bassLowAngular * t);
        Store8(block.arpArg + j, PickLanes(arpTable, 3 * beat + sixteenth) * t);
        Store8(block.arpDecay + j, (1.0f - h) * (1.0f - h));
        Store8(block.padArg + j, PickLanes(padTable, chord) * t);
        Store8(block.padFifthArg + j, PickLanes(padFifthTable, chord) * t);
        Store8(block.tremoloArg + j, tremoloAngular * t);
        Store8(block.withinSixteenth + j, h);
    }
}

// The hi-hat draws noise only at the start of each sixteenth, in sample order.
void FillBlockHats(MusicBlock& block, int count, NoiseSource& noise)
{
    for (int j = 0; j < count; j++) {
        float h = block.withinSixteenth[j];
        block.hat[j] = (h < hatLength) ? noise.NextNoise() * hatWeight * (1.0f - h / hatLength) : 0.0f;
    }
}

// The sample exactly as the plain single-precision formula gives it.
int16_t ExactMusicSample(const MusicBlock& b, int j)
{
    float bass = bassWeight * std::sin(b.bassArg[j]) + bassLowWeight * std::sin(b.bassLowArg[j]);
    float arp = arpWeight * std::sin(b.arpArg[j]) * b.arpDecay[j];
    float pad = (padWeight * std::sin(b.padArg[j]) + padFifthWeight * std::sin(b.padFifthArg[j])) *
                (0.7f + 0.3f * std::sin(b.tremoloArg[j]));
    return LimitMusicSample(bass + arp + pad + b.hat[j]);
}

// Adding and subtracting it rounds a double to the nearest integer.
constexpr double roundingShift = 6755399441055744.0;  // 1.5 * 2^52

// sin of four single-precision arguments (|x| < 2^20) to within 1e-9, four at
// a time: far faster than the library's sinf on the large arguments of a
// track, and precise enough for the error bound below.
__attribute__((always_inline)) inline Double4 PreciseSin(const Double4& x)
{
    constexpr double invPi = 0.31830988618379067154;
    constexpr double piHead = 3.14159265346825122833e+00;  // 33 bits: k * head is exact
    constexpr double piTail = 1.21542010130123844986e-10;
    // x = k pi + r with |r| <= pi/2, and sin x = (-1)^k sin r.
    Double4 shifted = x * invPi + roundingShift;
    Double4 k = shifted - roundingShift;
    Long4 kBits;
    std::memcpy(&kBits, &shifted, sizeof(kBits));  // k sits in the low mantissa bits
    Double4 r = (x - k * piHead) - k * piTail;
    Double4 r2 = r * r;
    Double4 sinR = r + r * r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0 + r2 * (1.0 / 362880.0 +
                   r2 * (-1.0 / 39916800.0 + r2 * (1.0 / 6227020800.0))))));
    return ((kBits & 1) != 0) ? -sinR : sinR;
}

__attribute__((always_inline)) inline Double4 Load4(const float* from)
{
    Float4 v;
    std::memcpy(&v, from, sizeof(v));
    return __builtin_convertvector(v, Double4);
}

// The mix in double precision with precise sines.
__attribute__((always_inline)) inline void MixBlockBody(MusicBlock& b)
{
    for (int j = 0; j < MusicBlock::size; j += 4) {
        Double4 bass = static_cast<double>(bassWeight) * PreciseSin(Load4(b.bassArg + j)) +
                       static_cast<double>(bassLowWeight) * PreciseSin(Load4(b.bassLowArg + j));
        Double4 arp = static_cast<double>(arpWeight) * PreciseSin(Load4(b.arpArg + j)) * Load4(b.arpDecay + j);
        Double4 pad = (static_cast<double>(padWeight) * PreciseSin(Load4(b.padArg + j)) +
                       static_cast<double>(padFifthWeight) * PreciseSin(Load4(b.padFifthArg + j))) *
                      (static_cast<double>(0.7f) + static_cast<double>(0.3f) * PreciseSin(Load4(b.tremoloArg + j)));
        Double4 m = bass + arp + pad + Load4(b.hat + j);
        std::memcpy(b.mix + j, &m, sizeof(m));
    }
}

// Both steps are built twice on x86-64, once for AVX2, and the processor's own
// is chosen at run time. Each lane still computes exactly the scalar formula (no
// fused multiply-add: AVX2 alone does not bring it), so the samples are the same
// on either path. Elsewhere (the browser's WebAssembly) the plain build is the one.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void FillBlockArgumentsAvx2(MusicBlock& block, int first,
                                                             const MusicTrackParams& track,
                                                             const TrackAngulars& angulars)
{
    FillBlockArgumentsBody(block, first, track, angulars);
}

__attribute__((target("avx2"))) void MixBlockAvx2(MusicBlock& b)
{
    MixBlockBody(b);
}
#endif

void FillBlockArgumentsPlain(MusicBlock& block, int first, const MusicTrackParams& track,
                             const TrackAngulars& angulars)
{
    FillBlockArgumentsBody(block, first, track, angulars);
}

void MixBlockPlain(MusicBlock& b)
{
    MixBlockBody(b);
}

// The two steps for this processor, chosen once. They are called through these
// pointers so that the compiler keeps each build whole, as it stands.
struct MusicKernels {
    void (*fillBlockArguments)(MusicBlock&, int, const MusicTrackParams&, const TrackAngulars&);
    void (*mixBlock)(MusicBlock&);
};

const MusicKernels& ChosenMusicKernels()
{
    static const MusicKernels kernels = [] {
#if defined(__x86_64__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) return MusicKernels{FillBlockArgumentsAvx2, MixBlockAvx2};
#endif
        return MusicKernels{FillBlockArgumentsPlain, MixBlockPlain};
    }();
    return kernels;
}

// How far the single-precision mix can stray from the mix of the same inputs
// with exact sines: sinf is within 0.57 ulp, every other step within half an
// ulp, and the sum of those bounds is below 3e-7; the precise sines add 1e-9.
// 1e-6 leaves room to spare.
constexpr double mixErrorBound = 1e-6;

}  // namespace

int16_t LimitMusicSample(float mix)
{
    if (mix > musicLimit) return musicClipped;
    if (mix < -musicLimit) return -musicClipped;
    return static_cast<int16_t>(mix * musicScale);
}

void SynthesizeCrash(int16_t* samples, NoiseSource& noise)
{
    constexpr float amplitude = 16000.0f;
    constexpr float previousWeight = 0.3f;  // one-pole low-pass
    constexpr float newWeight = 0.7f;
    for (int i = 0; i < crashFrames; i++) {
        float d = 1.0f - static_cast<float>(i) / static_cast<float>(crashFrames);
        float n = noise.NextNoise() * d * d;
        if (i == 0) {
            samples[i] = static_cast<int16_t>(n * amplitude);
        } else {
            float p = static_cast<float>(samples[i - 1]);
            samples[i] = static_cast<int16_t>((p / amplitude * previousWeight + n * newWeight) * amplitude);
        }
    }
}

void SynthesizeMenuSelect(int16_t* samples)
{
    SynthesizeBlip(samples, menuSelectFrames, 3769.9114f);  // 600 Hz
}

void SynthesizeMenuConfirm(int16_t* samples)
{
    SynthesizeBlip(samples, menuConfirmFrames, 5654.8667f);  // 900 Hz
}

void SynthesizeMusicTrack(int16_t* samples, const MusicTrackParams& track, NoiseSource& noise)
{
    // The mix is evaluated in double with precise sines. Wherever that leaves
    // no doubt about the single-precision result (it is not within the error
    // bound of a truncation step or of the limit), it is the same sample; the
    // rest (a few percent) is computed the plain way with sinf.
    constexpr double scaledGuard = mixErrorBound * musicScale + 0.001;  // + rounding of m * 14000
    constexpr double limit = static_cast<double>(musicLimit);
    TrackAngulars angulars = AngularsOf(track);
    const MusicKernels& kernels = ChosenMusicKernels();
    MusicBlock block;
    for (int first = 0; first < musicFrames; first += MusicBlock::size) {
        int count = std::min(MusicBlock::size, musicFrames - first);
        kernels.fillBlockArguments(block, first, track, angulars);
        FillBlockHats(block, count, noise);
        kernels.mixBlock(block);
        for (int j = 0; j < count; j++) {
            double m = block.mix[j];
            int16_t& sample = samples[first + j];
            if (std::fabs(std::fabs(m) - limit) < mixErrorBound) {
                sample = ExactMusicSample(block, j);
            } else if (m > limit) {
                sample = musicClipped;
            } else if (m < -limit) {
                sample = -musicClipped;
            } else {
                double scaled = m * static_cast<double>(musicScale);
                double nearestInteger = (scaled + roundingShift) - roundingShift;
                sample = (std::fabs(scaled - nearestInteger) < scaledGuard) ? ExactMusicSample(block, j)
                                                                            : static_cast<int16_t>(scaled);
            }
        }
    }
}

unsigned char* BuildWavBytes(const Wave& wave, int* outSize)
{
    int bytesPerSample = static_cast<int>(wave.sampleSize) / 8;
    int dataSize = static_cast<int>(wave.frameCount) * static_cast<int>(wave.channels) * bytesPerSample;
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(dataSize) + 44));
    if (bytes == nullptr) return nullptr;

    unsigned char* at = bytes;
    auto put = [&at](uint32_t value, int size) {
        for (int b = 0; b < size; b++) *at++ = static_cast<unsigned char>(value >> (8 * b));
    };
    auto tag = [&at](const char* text) {
        std::memcpy(at, text, 4);
        at += 4;
    };
    tag("RIFF");
    put(static_cast<uint32_t>(dataSize + 36), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(wave.channels, 2);
    put(wave.sampleRate, 4);
    put(wave.sampleRate * wave.channels * static_cast<uint32_t>(bytesPerSample), 4);
    put(wave.channels * static_cast<uint32_t>(bytesPerSample), 2);
    put(wave.sampleSize, 2);
    tag("data");
    put(static_cast<uint32_t>(dataSize), 4);
    if (dataSize > 0) std::memcpy(at, wave.data, static_cast<size_t>(dataSize));
    *outSize = dataSize + 44;
    return bytes;
}

MusicCalls RequestMenuMusic(bool& menuPlaying, bool& gamePlaying)
{
    MusicCalls result;
    if (menuPlaying) return result;  // a running track is never restarted
    result.calls[result.count++] = MusicCall::STOP_GAME;
    result.calls[result.count++] = MusicCall::PLAY_MENU;
    gamePlaying = false;
    menuPlaying = true;
    return result;
}

MusicCalls RequestGameMusic(bool& menuPlaying, bool& gamePlaying)
{
    MusicCalls result;
    if (gamePlaying) return result;
    result.calls[result.count++] = MusicCall::STOP_MENU;
    result.calls[result.count++] = MusicCall::PLAY_GAME;
    menuPlaying = false;
    gamePlaying = true;
    return result;
}

MusicCalls RequestStopAllMusic(bool& menuPlaying, bool& gamePlaying)
{
    MusicCalls result;
    result.calls[result.count++] = MusicCall::STOP_MENU;
    result.calls[result.count++] = MusicCall::STOP_GAME;
    menuPlaying = false;
    gamePlaying = false;
    return result;
}

namespace {

Wave MonoWave(int frames)
{
    Wave wave = {};
    wave.frameCount = static_cast<unsigned int>(frames);
    wave.sampleRate = audioSampleRate;
    wave.sampleSize = 16;
    wave.channels = 1;
    wave.data = std::malloc(static_cast<size_t>(frames) * sizeof(int16_t));
    return wave;
}

// The sound holds its own copy of the samples, so the wave goes at once.
Sound SoundFromWave(Wave wave)
{
    Sound sound = LoadSoundFromWave(wave);
    UnloadWave(wave);
    return sound;
}

// The stream reads `data` for as long as it exists, so the caller keeps it.
Music LoadSynthesizedTrack(const MusicTrackParams& track, uint32_t noiseSeed, unsigned char*& data)
{
    Wave wave = MonoWave(musicFrames);
    NoiseSource noise(noiseSeed);
    SynthesizeMusicTrack(static_cast<int16_t*>(wave.data), track, noise);
    int size = 0;
    data = BuildWavBytes(wave, &size);
    UnloadWave(wave);
    Music music = LoadMusicStreamFromMemory(".wav", data, size);
    music.looping = true;
    return music;
}

}  // namespace

AudioManager::~AudioManager()
{
    if (IsAudioDeviceReady()) {
        UnloadSound(crashSound);
        UnloadSound(menuSelectSound);
        UnloadSound(menuConfirmSound);
        UnloadMusicStream(menuMusic);
        UnloadMusicStream(gameMusic);
    }
    std::free(menuMusicData);
    std::free(gameMusicData);
    if (IsAudioDeviceReady()) CloseAudioDevice();
}

void AudioManager::Init()
{
    InitAudioDevice();
    // Without a device nothing could be heard: leave every handle empty and the
    // game runs silently.
    if (!IsAudioDeviceReady()) return;
    SetMasterVolume(0.8f);

    Wave crash = MonoWave(crashFrames);
    NoiseSource crashNoise(crashNoiseSeed);
    SynthesizeCrash(static_cast<int16_t*>(crash.data), crashNoise);
    crashSound = SoundFromWave(crash);
    Wave select = MonoWave(menuSelectFrames);
    SynthesizeMenuSelect(static_cast<int16_t*>(select.data));
    menuSelectSound = SoundFromWave(select);
    Wave confirm = MonoWave(menuConfirmFrames);
    SynthesizeMenuConfirm(static_cast<int16_t*>(confirm.data));
    menuConfirmSound = SoundFromWave(confirm);
    menuMusic = LoadSynthesizedTrack(menuTrackParams, menuMusicNoiseSeed, menuMusicData);
    gameMusic = LoadSynthesizedTrack(gameTrackParams, gameMusicNoiseSeed, gameMusicData);
    SetVolumes(musicPercent, effectsPercent);
}

float VolumeFactor(int percent)
{
    if (percent <= 0) return 0.0f;
    if (percent >= 100) return 1.0f;
    return static_cast<float>(percent) / 100.0f;
}

void AudioManager::SetVolumes(int music, int effects)
{
    musicPercent = music;
    effectsPercent = effects;
    if (!IsAudioDeviceReady()) return;
    float musicVolume = VolumeFactor(music);
    float effectsVolume = VolumeFactor(effects);
    SetMusicVolume(menuMusic, musicVolume);
    SetMusicVolume(gameMusic, musicVolume);
    SetSoundVolume(crashSound, effectsVolume);
    SetSoundVolume(menuSelectSound, effectsVolume);
    SetSoundVolume(menuConfirmSound, effectsVolume);
}

void AudioManager::Update()
{
    if (!IsAudioDeviceReady()) return;
    if (menuMusicPlaying) UpdateMusicStream(menuMusic);
    if (gameMusicPlaying) UpdateMusicStream(gameMusic);
}

void AudioManager::RunMusicCalls(const MusicCalls& calls)
{
    // A stopped track is rewound, so no hold outlives it.
    for (int c = 0; c < calls.count; c++) {
        if (calls.calls[c] == MusicCall::STOP_GAME) gameMusicPaused = false;
    }
    if (!IsAudioDeviceReady()) return;
    for (int c = 0; c < calls.count; c++) {
        switch (calls.calls[c]) {
        case MusicCall::STOP_MENU: StopMusicStream(menuMusic); break;
        case MusicCall::STOP_GAME: StopMusicStream(gameMusic); break;
        case MusicCall::PLAY_MENU: PlayMusicStream(menuMusic); break;
        case MusicCall::PLAY_GAME: PlayMusicStream(gameMusic); break;
        }
    }
}

void AudioManager::PlayMenuMusic()
{
    RunMusicCalls(RequestMenuMusic(menuMusicPlaying, gameMusicPlaying));
}

void AudioManager::PlayGameMusic()
{
    RunMusicCalls(RequestGameMusic(menuMusicPlaying, gameMusicPlaying));
}

void AudioManager::StopAllMusic()
{
    RunMusicCalls(RequestStopAllMusic(menuMusicPlaying, gameMusicPlaying));
}

void AudioManager::PauseGameMusic()
{
    if (!gameMusicPlaying || gameMusicPaused) return;
    gameMusicPaused = true;
    if (IsAudioDeviceReady()) PauseMusicStream(gameMusic);
}

void AudioManager::ResumeGameMusic()
{
    if (!gameMusicPaused) return;
    gameMusicPaused = false;
    if (IsAudioDeviceReady()) ResumeMusicStream(gameMusic);
}

float AudioManager::GameMusicPosition() const
{
    return IsAudioDeviceReady() ? GetMusicTimePlayed(gameMusic) : 0.0f;
}

void AudioManager::PlayCrashSound()
{
    if (IsAudioDeviceReady()) PlaySound(crashSound);
}

void AudioManager::PlayMenuSelectSound()
{
    if (IsAudioDeviceReady()) PlaySound(menuSelectSound);
}

void AudioManager::PlayMenuConfirmSound()
{
    if (IsAudioDeviceReady()) PlaySound(menuConfirmSound);
}
