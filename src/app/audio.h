#pragma once
// Sound effects and music: computed sample by sample at start-up and played
// through raylib's audio device. The synthesis and the music state machine are
// plain functions so they run (and are tested) without any audio device.

#include "raylib.h"

#include <cstdint>

constexpr int audioSampleRate = 44100;      // samples per second, mono, signed 16-bit
constexpr int crashFrames = 22050;          // 0.5 s
constexpr int menuSelectFrames = 3528;      // 0.08 s
constexpr int menuConfirmFrames = 5292;     // 0.12 s
constexpr int musicFrames = 705600;         // 16.0 s per looping track

// The noise of the synthesis: a fixed-seed generator with the range 0 ... 32767,
// so the game sounds the same on every start. Each asset that uses noise has
// its own source, so the tracks can be computed independently.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : state(seed) {}
    // The next raw value, 0 ... 32767.
    int Next();
    // The next noise value ((r mod 20000) - 10000) / 10000, in -1 ... 0.9999.
    float NextNoise();

private:
    uint32_t state;
};

constexpr uint32_t crashNoiseSeed = 1u;
constexpr uint32_t menuMusicNoiseSeed = 2u;
constexpr uint32_t gameMusicNoiseSeed = 3u;

// What tells the two looping tracks apart: beat length, bass root R and
// melodic base F. The bass's angular frequencies are single-precision
// constants, written as the game uses them.
struct MusicTrackParams {
    float beatLength;           // seconds per beat
    float bassRootAngular;      // 2 pi R, rad/s
    float bassRootLowAngular;   // 2 pi R/2
    float bassFifthAngular;     // 2 pi 1.5R
    float bassFifthLowAngular;  // 2 pi 0.75R
    float melodicBase;          // F, Hz
};

extern const MusicTrackParams menuTrackParams;  // 100 bpm, bass 55 Hz, base 110 Hz
extern const MusicTrackParams gameTrackParams;  // 130 bpm, bass 65 Hz, base 130 Hz

// Each fills `samples` (the asset's frame count long) and draws its noise, if any, from `noise`.
void SynthesizeCrash(int16_t* samples, NoiseSource& noise);
void SynthesizeMenuSelect(int16_t* samples);
void SynthesizeMenuConfirm(int16_t* samples);
// Fills musicFrames samples of one looping track.
void SynthesizeMusicTrack(int16_t* samples, const MusicTrackParams& track, NoiseSource& noise);
// A track's mix turned into a sample: beyond +-0.9 it is clipped to +-12600,
// otherwise scaled by 14000 and truncated toward zero.
int16_t LimitMusicSample(float mix);

// The wave wrapped as an in-memory PCM WAV file (44-byte header, then the
// samples unchanged) for raylib to stream from. The caller owns the block and
// releases it with free. On allocation failure returns null and leaves
// *outSize untouched. Only the audio module uses it; it is here for its tests.
unsigned char* BuildWavBytes(const Wave& wave, int* outSize);

// Which stream calls a music request needs, in the order they run. Kept apart
// from the device so the switching rules can be checked on their own.
enum class MusicCall { STOP_MENU, STOP_GAME, PLAY_MENU, PLAY_GAME };
struct MusicCalls {
    int count = 0;
    MusicCall calls[2] = {};
};
// Each updates the two playing flags as the request demands and returns the calls.
MusicCalls RequestMenuMusic(bool& menuPlaying, bool& gamePlaying);
MusicCalls RequestGameMusic(bool& menuPlaying, bool& gamePlaying);
MusicCalls RequestStopAllMusic(bool& menuPlaying, bool& gamePlaying);

class AudioManager {
public:
    AudioManager() = default;  // makes no audio call
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Opens the audio device and builds every sound and both tracks. Without a
    // device the game stays silent and otherwise runs as usual.
    void Init();
    // Feeds the playing music stream; call first thing every frame.
    void Update();
    // Starts the menu track from where it was stopped (its beginning); does
    // nothing while it is already playing.
    void PlayMenuMusic();
    // The same for the game track.
    void PlayGameMusic();
    void StopAllMusic();
    // Holds the game track where it is, and lets it go on from there; a stop or a
    // switch of tracks ends the hold.
    void PauseGameMusic();
    void ResumeGameMusic();
    // Music and effects levels in percent (0 silent, 100 as synthesised), heard at
    // once: the playing track carries on at its new level.
    void SetVolumes(int music, int effects);
    void PlayCrashSound();
    void PlayMenuSelectSound();
    void PlayMenuConfirmSound();

    bool IsMenuMusicPlaying() const { return menuMusicPlaying; }
    bool IsGameMusicPlaying() const { return gameMusicPlaying; }
    bool IsGameMusicPaused() const { return gameMusicPaused; }
    // Seconds into the game track, 0 without a device.
    float GameMusicPosition() const;

private:
    void RunMusicCalls(const MusicCalls& calls);

    Sound crashSound = {};
    Sound menuSelectSound = {};
    Sound menuConfirmSound = {};
    Music menuMusic = {};
    Music gameMusic = {};
    unsigned char* menuMusicData = nullptr;  // the WAV file menuMusic streams from; owned
    unsigned char* gameMusicData = nullptr;  // the WAV file gameMusic streams from; owned
    bool menuMusicPlaying = false;
    bool gameMusicPlaying = false;
    bool gameMusicPaused = false;  // started, and held by PauseGameMusic
    int musicPercent = 100;        // kept for the handles that Init creates
    int effectsPercent = 100;
};

// A percentage as raylib's volume factor, which scales the samples: 50 % is 6 dB down.
float VolumeFactor(int percent);
