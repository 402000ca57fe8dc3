// Which music plays when: the switching rules, run against a model of how
// raylib's streams react (a stop rewinds, a play of a playing stream restarts
// its buffers and stutters), without any audio device.

#include "app/audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct StreamModel {
    bool playing = false;
    int position = 0;          // frames into the track
    int playedWhilePlaying = 0;  // each one is an audible stutter
};

// The two flags and the two streams are driven separately: the request functions get the flags by
// reference and may change them, while the streams change only through the calls those functions
// return. Comparing both after each step shows whether the flags have drifted from what the device
// would do.
struct MusicModel {
    bool menuFlag = false;
    bool gameFlag = false;
    StreamModel menu;
    StreamModel game;

    // Calls are applied in index order and only up to count, so entries beyond count are not
    // looked at.
    void Apply(const MusicCalls& calls)
    {
        for (int c = 0; c < calls.count; c++) {
            StreamModel& stream =
                (calls.calls[c] == MusicCall::STOP_MENU || calls.calls[c] == MusicCall::PLAY_MENU) ? menu : game;
            if (calls.calls[c] == MusicCall::STOP_MENU || calls.calls[c] == MusicCall::STOP_GAME) {
                stream.playing = false;
                stream.position = 0;
            } else {
                // A play does not rewind, so a track resumed without a stop before it would show
                // its old position in the final check.
                if (stream.playing) stream.playedWhilePlaying++;
                stream.playing = true;
            }
        }
    }

    void Advance(int frames)
    {
        if (menu.playing) menu.position += frames;
        if (game.playing) game.position += frames;
    }
};

struct Expected {
    bool playing;
    int position;
};

struct Scenario {
    const char* name;
    std::string steps;  // M menu music, G game music, S stop all, digit: that many x 10 frames pass
    Expected menu;
    Expected game;
};

}  // namespace

TEST(AudioPlayback, MusicSwitchesAsTheScreensChange)
{
    // The last two members are the expected end state of menu and game. Traced for "M9G5S3G": the
    // menu track reaches 90, G rewinds it and starts the game track, 5 takes that to 50, S rewinds
    // it, 3 moves nothing because both are silent, and the last G leaves the game track playing at
    // 0.
    const Scenario scenarios[] = {
        {"start-up starts the menu track at its beginning", "M", {true, 0}, {false, 0}},
        {"menu music asked for every frame keeps running", "M1M1M1M1", {true, 40}, {false, 0}},
        {"setup screen and back leave the menu track alone", "M5M5", {true, 100}, {false, 0}},
        {"a run starts the game track from its first sample", "M9G", {false, 0}, {true, 0}},
        {"the game track runs on through the run", "M9G5G5", {false, 0}, {true, 100}},
        {"detection stops both tracks", "M9G5S", {false, 0}, {false, 0}},
        {"retry after detection starts the game track again from the top", "M9G5S3G", {false, 0}, {true, 0}},
        {"back to the menu from a run restarts the menu track", "M9G5M", {true, 0}, {false, 0}},
        {"back to the menu from detection restarts the menu track", "M9G5S3M2", {true, 20}, {false, 0}},
        {"stopping in silence is harmless", "SS", {false, 0}, {false, 0}},
        {"music after a stop in silence starts at the beginning", "SSG2", {false, 0}, {true, 20}},
        {"a second run after returning to the menu starts fresh", "M9G5M4G1", {false, 0}, {true, 10}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        MusicModel model;
        for (char step : s.steps) {
            switch (step) {
            case 'M': model.Apply(RequestMenuMusic(model.menuFlag, model.gameFlag)); break;
            case 'G': model.Apply(RequestGameMusic(model.menuFlag, model.gameFlag)); break;
            case 'S': model.Apply(RequestStopAllMusic(model.menuFlag, model.gameFlag)); break;
            // Subtracting '0' turns the digit into its value, so '5' moves the playing track on by
            // 50 frames.
            default: model.Advance(10 * (step - '0')); break;
            }
            // The flags say exactly which stream plays, and never both.
            ASSERT_EQ(model.menuFlag, model.menu.playing);
            ASSERT_EQ(model.gameFlag, model.game.playing);
            // The invariant is asserted after each step, not just at the end, so a scenario aborts
            // at the step that breaks it.
            ASSERT_FALSE(model.menuFlag && model.gameFlag);
        }
        EXPECT_EQ(model.menu.playing, s.menu.playing);
        EXPECT_EQ(model.menu.position, s.menu.position);
        EXPECT_EQ(model.game.playing, s.game.playing);
        EXPECT_EQ(model.game.position, s.game.position);
        // Positions alone cannot reveal a repeated play, since the model leaves the position
        // untouched then. This counter catches it.
        EXPECT_EQ(model.menu.playedWhilePlaying + model.game.playedWhilePlaying, 0) << "a playing track was restarted";
    }
}

TEST(AudioPlayback, RequestForThePlayingTrackMakesNoCall)
{
    // The flags are set by hand to the state in which the wanted track already plays. Besides
    // returning no calls, the request must leave both flags as they were.
    bool menu = true;
    bool game = false;
    EXPECT_EQ(RequestMenuMusic(menu, game).count, 0);
    EXPECT_TRUE(menu);
    EXPECT_FALSE(game);
    menu = false;
    game = true;
    EXPECT_EQ(RequestGameMusic(menu, game).count, 0);
    EXPECT_FALSE(menu);
    EXPECT_TRUE(game);
}

TEST(AudioPlayback, SwitchingStopsTheOtherTrackBeforeStartingTheNew)
{
    struct Case {
        const char* name;
        MusicCalls (*request)(bool&, bool&);
        MusicCall first;
        MusicCall second;
    };
    const Case cases[] = {
        {"menu", RequestMenuMusic, MusicCall::STOP_GAME, MusicCall::PLAY_MENU},
        {"game", RequestGameMusic, MusicCall::STOP_MENU, MusicCall::PLAY_GAME},
        {"stop", RequestStopAllMusic, MusicCall::STOP_MENU, MusicCall::STOP_GAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags start false, yet two calls are expected: the stop is issued even when the
        // other track is not playing. From silence the menu request gives STOP_GAME and then
        // PLAY_MENU.
        bool menu = false;
        bool game = false;
        MusicCalls calls = c.request(menu, game);
        ASSERT_EQ(calls.count, 2);
        EXPECT_EQ(calls.calls[0], c.first);
        EXPECT_EQ(calls.calls[1], c.second);
    }
}

TEST(AudioPlayback, WithoutADeviceEverythingIsSilentAndHarmless)
{
    // No audio device exists in a unit test run unless one is configured; the
    // manager must then neither crash nor stall, and still track the music state.
    setenv("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf", 1);
    AudioManager audio;
    // The environment variable has to be set before this call, because the ALSA library looks it
    // up when a device is opened.
    audio.Init();
    if (IsAudioDeviceReady()) GTEST_SKIP() << "an audio device is present";
    audio.PlayMenuMusic();
    audio.Update();
    audio.PlayMenuSelectSound();
    audio.PlayMenuConfirmSound();
    // The query reports the track that was asked for, although nothing can be heard without a
    // device.
    EXPECT_TRUE(audio.IsMenuMusicPlaying());
    audio.PlayGameMusic();
    audio.Update();
    EXPECT_TRUE(audio.IsGameMusicPlaying());
    EXPECT_FALSE(audio.IsMenuMusicPlaying());
    audio.PlayCrashSound();
    audio.StopAllMusic();
    EXPECT_FALSE(audio.IsGameMusicPlaying());
    EXPECT_FALSE(audio.IsMenuMusicPlaying());
}
