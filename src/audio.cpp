#include "audio.h"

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

// Everything of one music sample except its six sines, computed in single
// precision exactly as the plain formula does.
struct MusicSampleParts {
    float bassArg;
    float bassLowArg;
    float arpArg;
    float padArg;
    float padFifthArg;
    float tremoloArg;
    float arpDecay;
    float hat;
};

MusicSampleParts MusicSampleAt(int i, const MusicTrackParams& track, NoiseSource& noise)
{
    float t = static_cast<float>(i) / sampleRateF;
    float beatLength = track.beatLength;
    int beat = static_cast<int>(t / beatLength);
    float withinBeat = std::fmod(t, beatLength) / beatLength;
    float quarterBeat = 4.0f * withinBeat;
    int sixteenth = static_cast<int>(quarterBeat);
    float h = std::fmod(quarterBeat, 1.0f);

    MusicSampleParts parts = {};
    bool fifth = beat % 8 >= 4;  // the bass figure: four beats on the root, four on the fifth
    parts.bassArg = (fifth ? track.bassFifthAngular : track.bassRootAngular) * t;
    parts.bassLowArg = (fifth ? track.bassFifthLowAngular : track.bassRootLowAngular) * t;
    float arpAngular = (stepRatios[(3 * beat + sixteenth) % 8] * track.melodicBase) * twoPi;
    parts.arpArg = arpAngular * t;
    parts.arpDecay = (1.0f - h) * (1.0f - h);
    float padAngular = (chordRatios[(beat / 4) % 4] * track.melodicBase) * twoPi;
    parts.padArg = padAngular * t;
    parts.padFifthArg = 1.5f * padAngular * t;
    parts.tremoloArg = tremoloAngular * t;
    parts.hat = (h < hatLength) ? noise.NextNoise() * hatWeight * (1.0f - h / hatLength) : 0.0f;
    return parts;
}

int16_t LimitMusicSample(float m)
{
    if (m > musicLimit) return musicClipped;
    if (m < -musicLimit) return -musicClipped;
    return static_cast<int16_t>(m * musicScale);
}

// The sample exactly as the plain single-precision formula gives it.
int16_t ExactMusicSample(const MusicSampleParts& p)
{
    float bass = bassWeight * std::sin(p.bassArg) + bassLowWeight * std::sin(p.bassLowArg);
    float arp = arpWeight * std::sin(p.arpArg) * p.arpDecay;
    float pad = (padWeight * std::sin(p.padArg) + padFifthWeight * std::sin(p.padFifthArg)) *
                (0.7f + 0.3f * std::sin(p.tremoloArg));
    return LimitMusicSample(bass + arp + pad + p.hat);
}

// sin of a single-precision argument (|x| < 2^20) to about 1e-14, much faster
// than the library's sinf for the large arguments the tracks reach.
// Adding and subtracting it rounds a double to the nearest integer.
constexpr double roundingShift = 6755399441055744.0;  // 1.5 * 2^52

inline double PreciseSin(double x)
{
    constexpr double invHalfPi = 0.63661977236758134308;
    constexpr double halfPiHead = 1.57079632673412561417e+00;  // 33 bits: k * head is exact
    constexpr double halfPiTail = 6.07710050650619224932e-11;
    double k = (x * invHalfPi + roundingShift) - roundingShift;
    double r = (x - k * halfPiHead) - k * halfPiTail;
    double r2 = r * r;
    double sinR = r + r * r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0 + r2 * (1.0 / 362880.0 +
                  r2 * (-1.0 / 39916800.0 + r2 * (1.0 / 6227020800.0))))));
    double cosR = 1.0 + r2 * (-0.5 + r2 * (1.0 / 24.0 + r2 * (-1.0 / 720.0 + r2 * (1.0 / 40320.0 +
                  r2 * (-1.0 / 3628800.0 + r2 * (1.0 / 479001600.0 + r2 * (-1.0 / 87178291200.0)))))));
    int quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    double v = (quadrant & 1) ? cosR : sinR;
    return (quadrant & 2) ? -v : v;
}

// How far the single-precision mix can stray from the exact mix of the same
// inputs: sinf is within 0.57 ulp, every other step within half an ulp; the
// sum of those bounds is below 3e-7, so 1e-6 leaves room to spare.
constexpr double mixErrorBound = 1e-6;

}  // namespace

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
    for (int i = 0; i < musicFrames; i++) {
        MusicSampleParts p = MusicSampleAt(i, track, noise);
        double bass = static_cast<double>(bassWeight) * PreciseSin(p.bassArg) +
                      static_cast<double>(bassLowWeight) * PreciseSin(p.bassLowArg);
        double arp = static_cast<double>(arpWeight) * PreciseSin(p.arpArg) * static_cast<double>(p.arpDecay);
        double pad = (static_cast<double>(padWeight) * PreciseSin(p.padArg) +
                      static_cast<double>(padFifthWeight) * PreciseSin(p.padFifthArg)) *
                     (static_cast<double>(0.7f) + static_cast<double>(0.3f) * PreciseSin(p.tremoloArg));
        double m = bass + arp + pad + static_cast<double>(p.hat);
        double limit = static_cast<double>(musicLimit);
        if (std::fabs(std::fabs(m) - limit) < mixErrorBound) {
            samples[i] = ExactMusicSample(p);
        } else if (m > limit) {
            samples[i] = musicClipped;
        } else if (m < -limit) {
            samples[i] = -musicClipped;
        } else {
            double scaled = m * static_cast<double>(musicScale);
            double nearestInteger = (scaled + roundingShift) - roundingShift;
            if (std::fabs(scaled - nearestInteger) < scaledGuard) {
                samples[i] = ExactMusicSample(p);
            } else {
                samples[i] = static_cast<int16_t>(scaled);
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
}

void AudioManager::Update()
{
    if (!IsAudioDeviceReady()) return;
    if (menuMusicPlaying) UpdateMusicStream(menuMusic);
    if (gameMusicPlaying) UpdateMusicStream(gameMusic);
}

void AudioManager::RunMusicCalls(const MusicCalls& calls)
{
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
