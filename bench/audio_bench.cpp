// Start-up cost of the audio: synthesising the five assets (crash, two blips,
// two 16-second tracks) as AudioManager::Init does before the first frame,
// next to the straightforward one-sample-at-a-time computation of the tracks.
// Prints median and 95th percentile over repeated runs.

#include "app/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// The plain per-sample formula, single precision with the library's sinf.
void StraightforwardTrack(int16_t* out, float beatLength, float root, float rootLow, float fifth, float fifthLow,
                          float base, uint32_t seed)
{
    const float steps[8] = {1.0f, 1.125f, 1.25f, 1.5f, 1.667f, 2.0f, 2.25f, 2.5f};
    const float chords[4] = {1.0f, 1.25f, 1.5f, 1.333f};
    // The generator restarts from the seed on each call, so repeated runs write the same samples.
    NoiseSource noise(seed);
    for (int i = 0; i < musicFrames; i++) {
        float t = (float)i / 44100.0f;
        // Worked example with a beat of 0.6 s: sample 44100 is t = 1.0, so k = 1, phi = 0.667, q =
        // 2.667, s = 2 (the third quarter of the beat) and h = 0.667 (how far into that quarter).
        int k = (int)(t / beatLength);
        float phi = fmodf(t, beatLength) / beatLength;
        float q = 4.0f * phi;
        int s = (int)q;
        float h = fmodf(q, 1.0f);
        // The bass holds the root for four beats, then the fifth for four. These arguments are
        // already in radians per second (345.5752 is 55 Hz), unlike base, which is in Hz and gets
        // its factor of 2 pi below.
        float bass = (k % 8 < 4) ? 0.3f * sinf(root * t) + 0.15f * sinf(rootLow * t)
                                 : 0.3f * sinf(fifth * t) + 0.15f * sinf(fifthLow * t);
        // Each beat plays four consecutive steps and the next beat starts three further on, so it
        // repeats the last note: 0 1 2 3, then 3 4 5 6, then 6 7 0 1. The squared factor fades
        // each note to nothing by the end of its quarter.
        float arp = 0.12f * sinf(((steps[(3 * k + s) % 8] * base) * 6.2831855f) * t) * ((1.0f - h) * (1.0f - h));
        float w = (chords[(k / 4) % 4] * base) * 6.2831855f;
        float pad = (0.06f * sinf(w * t) + 0.04f * sinf(1.5f * w * t)) * (0.7f + 0.3f * sinf(12.566371f * t));
        // Noise is drawn only inside the first 5% of a quarter, so the generator's position
        // depends on how many samples passed this test. One sample falling on the other side of
        // the limit shifts the noise of all later hats.
        float hat = (h < 0.05f) ? noise.NextNoise() * 0.08f * (1.0f - h / 0.05f) : 0.0f;
        float m = bass + arp + pad + hat;
        // 0.9 * 14000 is 12600, so the clamp meets the scaled range without a jump.
        out[i] = (m > 0.9f) ? 12600 : (m < -0.9f) ? -12600 : (int16_t)(m * 14000.0f);
    }
}

struct Figures {
    double median;
    double p95;
    double cpuMedian;  // this thread's processor time: less disturbed by other busy processes
};

double ThreadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The two clocks are sorted separately, so the wall and processor medians may come from different
// runs. `runs` must be at least 1, as the results are indexed without an empty check.
Figures Measure(int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    std::vector<double> cpu;
    work();  // warm caches and page in the buffers
    for (int r = 0; r < runs; r++) {
        // The processor clock is read outside the wall-clock interval, so its own cost stays out
        // of the wall time.
        double cpuStart = ThreadCpuMs();
        auto start = std::chrono::steady_clock::now();
        work();
        auto end = std::chrono::steady_clock::now();
        cpu.push_back(ThreadCpuMs() - cpuStart);
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    // With 31 runs the median is index 15, and the 95th percentile is ceil(29.45) - 1 = 29, the
    // second slowest.
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, (size_t)std::ceil(0.95 * ms.size()) - 1)],
            cpu[cpu.size() / 2]};
}

void Print(const char* what, const Figures& f)
{
    std::printf("%-52s median %7.2f ms   p95 %7.2f ms   cpu median %7.2f ms\n", what, f.median, f.p95,
                f.cpuMedian);
}

}  // namespace

int main()
{
    constexpr int runs = 31;
    // Buffers are allocated once, outside the timed work, and keep the last run's samples for the
    // WAV block and the comparison below.
    std::vector<int16_t> crash(crashFrames), select(menuSelectFrames), confirm(menuConfirmFrames);
    std::vector<int16_t> menu(musicFrames), game(musicFrames);

    Figures all = Measure(runs, [&] {
        NoiseSource crashNoise(crashNoiseSeed);
        SynthesizeCrash(crash.data(), crashNoise);
        SynthesizeMenuSelect(select.data());
        SynthesizeMenuConfirm(confirm.data());
        NoiseSource menuNoise(menuMusicNoiseSeed);
        SynthesizeMusicTrack(menu.data(), menuTrackParams, menuNoise);
        NoiseSource gameNoise(gameMusicNoiseSeed);
        SynthesizeMusicTrack(game.data(), gameTrackParams, gameNoise);
    });
    Figures effects = Measure(runs, [&] {
        NoiseSource crashNoise(crashNoiseSeed);
        SynthesizeCrash(crash.data(), crashNoise);
        SynthesizeMenuSelect(select.data());
        SynthesizeMenuConfirm(confirm.data());
    });
    Figures tracks = Measure(runs, [&] {
        NoiseSource menuNoise(menuMusicNoiseSeed);
        SynthesizeMusicTrack(menu.data(), menuTrackParams, menuNoise);
        NoiseSource gameNoise(gameMusicNoiseSeed);
        SynthesizeMusicTrack(game.data(), gameTrackParams, gameNoise);
    });
    std::vector<int16_t> plainMenu(musicFrames), plainGame(musicFrames);
    Figures plain = Measure(runs, [&] {
        // The sample comparison below is meaningful only while these literals describe the same
        // tracks as menuTrackParams and gameTrackParams, with the same seeds.
        StraightforwardTrack(plainMenu.data(), 0.6f, 345.5752f, 172.7876f, 518.3628f, 259.1814f, 110.0f,
                             menuMusicNoiseSeed);
        StraightforwardTrack(plainGame.data(), 0.46153846f, 408.40704f, 204.20352f, 612.6106f, 306.3053f, 130.0f,
                             gameMusicNoiseSeed);
    });
    Figures wav = Measure(runs, [&] {
        Wave wave = {(unsigned int)musicFrames, 44100, 16, 1, menu.data()};
        int size = 0;
        // The caller owns the returned block, so the timing covers freeing it as well as building
        // it.
        std::free(BuildWavBytes(wave, &size));
    });

    int differing = 0;
    for (int i = 0; i < musicFrames; i++) {
        // Any inequality counts, so a sample off by one rounding step weighs as much as a large
        // error.
        differing += (menu[i] != plainMenu[i]) + (game[i] != plainGame[i]);
    }

    std::printf("audio synthesis at start-up, %d runs each\n", runs);
    Print("all five assets (as AudioManager::Init builds them)", all);
    Print("  three sound effects", effects);
    Print("  two music tracks", tracks);
    Print("two music tracks, straightforward per-sample sinf", plain);
    Print("one track's WAV block (BuildWavBytes)", wav);
    std::printf("samples differing from the straightforward tracks: %d of %d\n", differing, 2 * musicFrames);
    return 0;
}
