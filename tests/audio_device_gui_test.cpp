// The AudioManager on a real (captured) audio device. The test points ALSA's
// default device, through a HOME of its own, at a pipe that the test reads at
// a sound card's pace, then compares what was played with the synthesised
// samples: tracks that run on unbroken, restart from their first sample, and a
// crash heard alone. Needs no window, but runs in real time, so it is run
// with the display tests, one at a time.

#include "app/audio.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// raylib 6.0's UnloadMusicStream uninitialises a WAV stream's decoder but
// does not free it; that is raylib's, not the AudioManager's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:LoadMusicStreamFromMemory\n";
}

namespace {

constexpr int rate = 44100;
// What reaches the device of a synthesised level: master volume 0.8 times
// raylib's centre pan (0.6875 per channel).
constexpr double deviceGain = 0.8 * 0.6875;

// Reads the pipe no faster than a sound card would play it, keeping the left channel.
class Capture {
public:
    explicit Capture(const std::string& fifoPath)
    {
        // Read-write, so that opening never waits for ALSA and no EOF comes between writes.
        fd = open(fifoPath.c_str(), O_RDWR);
        reader = std::thread([this] { Run(); });
    }
    ~Capture()
    {
        stop = true;
        reader.join();
        close(fd);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<double> Left()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return left;
    }

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point start;
        bool started = false;
        long long frames = 0;
        std::vector<int16_t> buf(rate / 100 * 2);
        size_t pendingBytes = 0;  // a frame split between reads
        unsigned char partial[4];
        while (!stop) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            unsigned char raw[rate / 100 * 4];
            ssize_t n = read(fd, raw, sizeof(raw));
            if (n <= 0) continue;
            if (!started) {
                start = Clock::now();
                started = true;
            }
            std::vector<unsigned char> bytes(partial, partial + pendingBytes);
            bytes.insert(bytes.end(), raw, raw + n);
            size_t whole = bytes.size() / 4;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (size_t f = 0; f < whole; f++) {
                    left.push_back(static_cast<int16_t>(bytes[4 * f] | (bytes[4 * f + 1] << 8)));
                }
            }
            pendingBytes = bytes.size() - whole * 4;
            for (size_t b = 0; b < pendingBytes; b++) partial[b] = bytes[whole * 4 + b];
            frames += static_cast<long long>(whole);
            std::this_thread::sleep_until(start + std::chrono::microseconds(frames * 1000000 / rate));
        }
    }

    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread reader;
    std::mutex mutex;
    std::vector<double> left;
};

struct Match {
    long offset = -1;
    double correlation = 0.0;
    double gain = 0.0;
};

// How well capture[offset ...] follows expected[0 ... length): the normalised
// correlation and the gain between them.
Match Compare(const std::vector<double>& capture, long offset, const std::vector<int16_t>& expected, long length)
{
    Match m;
    m.offset = offset;
    if (offset < 0 || offset + length > static_cast<long>(capture.size()) || length > (long)expected.size()) return m;
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (long k = 0; k < length; k++) {
        double x = expected[k];
        double y = capture[offset + k];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    if (xx > 0.0 && yy > 0.0) {
        m.correlation = xy / std::sqrt(xx * yy);
        m.gain = xy / xx;
    }
    return m;
}

// Where in [from, to) the capture best starts following `expected`.
Match FindStart(const std::vector<double>& capture, long from, long to, const std::vector<int16_t>& expected)
{
    constexpr long probeLength = 2048;
    Match best;
    for (long offset = std::max(0L, from); offset < to; offset++) {
        Match m = Compare(capture, offset, expected, probeLength);
        if (m.correlation > best.correlation) best = m;
    }
    return best;
}

std::vector<int16_t> Track(const MusicTrackParams& params, uint32_t seed)
{
    std::vector<int16_t> samples(musicFrames);
    NoiseSource noise(seed);
    SynthesizeMusicTrack(samples.data(), params, noise);
    return samples;
}

long FirstSound(const std::vector<double>& capture, long from)
{
    for (long i = from; i < static_cast<long>(capture.size()); i++) {
        if (capture[i] != 0.0) return i;
    }
    return -1;
}

// Frames of the game loop: Update first, then whatever the frame asks for.
template <typename Each>
void RunFrames(AudioManager& audio, int frames, Each each)
{
    for (int f = 0; f < frames; f++) {
        audio.Update();
        each();
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
}

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dazo_audio_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::string home = dir + "/home";
        mkdir(home.c_str(), 0700);
        std::string fifo = dir + "/capture.fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        FILE* conf = std::fopen((home + "/.asoundrc").c_str(), "w");
        ASSERT_NE(conf, nullptr);
        std::fprintf(conf,
                     "pcm.!default {\n"
                     "    type plug\n"
                     "    slave { pcm \"dazocapture\"; format S16_LE; rate 44100; channels 2 }\n"
                     "}\n"
                     "pcm.dazocapture { type file; slave.pcm \"null\"; file \"%s\"; format \"raw\" }\n",
                     fifo.c_str());
        std::fclose(conf);
        // ALSA reads its configuration on first use, which comes after this.
        setenv("HOME", home.c_str(), 1);
        capture = new Capture(fifo);
    }

    void TearDown() override
    {
        delete capture;
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }

    // Lets the last played audio through the pipe before looking at it.
    std::vector<double> Captured()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return capture->Left();
    }

    std::string dir;
    Capture* capture = nullptr;
};

}  // namespace

TEST_F(AudioDevice, MenuTrackAskedForEveryFramePlaysOnUnbroken)
{
    AudioManager audio;
    audio.Init();
    ASSERT_TRUE(IsAudioDeviceReady());
    audio.PlayMenuMusic();
    RunFrames(audio, 120, [&] { audio.PlayMenuMusic(); });
    audio.StopAllMusic();
    std::vector<double> heard = Captured();

    std::vector<int16_t> menu = Track(menuTrackParams, menuMusicNoiseSeed);
    long onset = FirstSound(heard, 0);
    ASSERT_GE(onset, 0) << "nothing was played";
    Match start = FindStart(heard, onset - 50, onset + 50, menu);
    // 1.5 s from its first sample on, the track is exactly what was synthesised, scaled.
    Match whole = Compare(heard, start.offset, menu, rate * 3 / 2);
    EXPECT_GT(whole.correlation, 0.9999);
    EXPECT_NEAR(whole.gain, deviceGain, 0.01 * deviceGain);
}

TEST_F(AudioDevice, DetectionSilencesTheMusicUnderTheCrashAndRetryRestartsTheGameTrack)
{
    AudioManager audio;
    audio.Init();
    ASSERT_TRUE(IsAudioDeviceReady());
    audio.PlayMenuMusic();
    RunFrames(audio, 30, [] {});
    audio.PlayGameMusic();  // a run starts
    RunFrames(audio, 60, [] {});
    audio.PlayCrashSound();  // detection: both in one frame
    audio.StopAllMusic();
    RunFrames(audio, 60, [] {});
    audio.PlayGameMusic();  // R: the next run
    RunFrames(audio, 90, [] {});
    audio.StopAllMusic();
    std::vector<double> heard = Captured();

    std::vector<int16_t> menu = Track(menuTrackParams, menuMusicNoiseSeed);
    std::vector<int16_t> game = Track(gameTrackParams, gameMusicNoiseSeed);
    std::vector<int16_t> crash(crashFrames);
    NoiseSource crashNoise(crashNoiseSeed);
    SynthesizeCrash(crash.data(), crashNoise);

    long onset = FirstSound(heard, 0);
    ASSERT_GE(onset, 0) << "nothing was played";
    Match menuStart = FindStart(heard, onset - 50, onset + 50, menu);
    EXPECT_GT(menuStart.correlation, 0.999);
    // The game track takes over half a second later, from its own first sample.
    Match firstRun = FindStart(heard, menuStart.offset + rate / 4, menuStart.offset + rate, game);
    EXPECT_GT(Compare(heard, firstRun.offset, game, rate * 3 / 4).correlation, 0.9999);
    // The crash follows a second later, on its own: no music under it.
    Match crashAt = FindStart(heard, firstRun.offset + rate * 3 / 4, firstRun.offset + rate * 3 / 2, crash);
    Match crashWhole = Compare(heard, crashAt.offset, crash, crashFrames * 9 / 10);
    EXPECT_GT(crashWhole.correlation, 0.9999);
    EXPECT_NEAR(crashWhole.gain, deviceGain, 0.01 * deviceGain);
    // Then silence, until the retry starts the game track from its first sample again.
    long after = FirstSound(heard, crashAt.offset + crashFrames);
    ASSERT_GT(after, crashAt.offset + crashFrames + rate / 4) << "music went on after the crash";
    Match retry = FindStart(heard, after - 50, after + 50, game);
    Match retryWhole = Compare(heard, retry.offset, game, rate);
    EXPECT_GT(retryWhole.correlation, 0.9999);
    EXPECT_NEAR(retryWhole.gain, deviceGain, 0.01 * deviceGain);
}

TEST_F(AudioDevice, ReturningToTheMenuStartsItsTrackFromTheBeginning)
{
    AudioManager audio;
    audio.Init();
    ASSERT_TRUE(IsAudioDeviceReady());
    audio.PlayMenuMusic();
    RunFrames(audio, 60, [&] { audio.PlayMenuMusic(); });
    audio.PlayGameMusic();  // a run
    RunFrames(audio, 45, [] {});
    audio.PlayMenuMusic();  // Escape back to the menu
    RunFrames(audio, 75, [&] { audio.PlayMenuMusic(); });
    audio.StopAllMusic();
    std::vector<double> heard = Captured();

    std::vector<int16_t> menu = Track(menuTrackParams, menuMusicNoiseSeed);
    std::vector<int16_t> game = Track(gameTrackParams, gameMusicNoiseSeed);
    long onset = FirstSound(heard, 0);
    ASSERT_GE(onset, 0) << "nothing was played";
    Match first = FindStart(heard, onset - 50, onset + 50, menu);
    Match run = FindStart(heard, first.offset + rate / 2, first.offset + rate * 3 / 2, game);
    EXPECT_GT(Compare(heard, run.offset, game, rate / 2).correlation, 0.9999);
    // The menu track takes over straight from the game track, from its own first sample.
    Match back = FindStart(heard, run.offset + rate / 2, run.offset + rate, menu);
    Match backWhole = Compare(heard, back.offset, menu, rate);
    EXPECT_GT(backWhole.correlation, 0.9999);
    EXPECT_GT(back.offset - run.offset, rate / 2);
    EXPECT_LT(back.offset - run.offset, rate);
}
