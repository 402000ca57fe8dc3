// Replays: the file keeps a run exactly and small, every damaged or foreign form is
// refused with one clear reason, and a recorded run verifies without a window.

#include "sim/replay.h"
#include "sim/run.h"
#include "run_pilot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Keys held for stretches, a pad pushed now and then, and mouse motion in bursts:
// how a player steers.
StepInput Steering(int step)
{
    StepInput input;
    int phase = (step / 90) % 8;
    if (phase == 1) input.keys = STEP_LEFT;
    if (phase == 2) input.keys = STEP_RIGHT | STEP_W;
    if (phase == 4) input.padY = -20000;
    if (phase == 6 && step % 3 == 0) input.mouseX = 12 * ((step / 7) % 5 - 2);
    return input;
}

Replay Recorded(int steps)
{
    Replay replay;
    replay.seed = 3141592653u;
    replay.invertY = true;
    replay.sensitivity = 1.75f;
    replay.sectors = 12;
    for (int i = 0; i < steps; i++) replay.steps.push_back(Steering(i));
    return replay;
}

TEST(ReplayFile, KeepsTheRunExactly)
{
    Replay replay = Recorded(5000);
    std::string text = EncodeReplay(replay);
    Replay back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(text, back, error)) << error;
    EXPECT_EQ(back.seed, replay.seed);
    EXPECT_EQ(back.invertY, replay.invertY);
    EXPECT_EQ(back.sensitivity, replay.sensitivity);
    EXPECT_EQ(back.sectors, replay.sectors);
    EXPECT_EQ(back.gameVersion, ReplayGameVersion());
    ASSERT_EQ(back.steps.size(), replay.steps.size());
    for (size_t i = 0; i < replay.steps.size(); i++) ASSERT_TRUE(back.steps[i] == replay.steps[i]) << "step " << i;
    EXPECT_EQ(text.compare(0, 14, "DAZO-REPLAY 1\n"), 0);
}

TEST(ReplayFile, AFiveMinuteRunTakesAFewKilobytes)
{
    Replay keys = Recorded(5 * 60 * stepsPerSecond);
    for (StepInput& step : keys.steps) step.mouseX = 0;
    Replay busyMouse = keys;
    // A player who steers with the mouse moves it in most steps.
    for (size_t i = 0; i < busyMouse.steps.size(); i++) {
        busyMouse.steps[i].mouseX = static_cast<int32_t>((i * 37) % 41) - 20;
        busyMouse.steps[i].mouseY = static_cast<int32_t>((i * 11) % 17) - 8;
    }
    size_t keysSize = EncodeReplay(keys).size();
    size_t mouseSize = EncodeReplay(busyMouse).size();
    std::printf("five minutes: %zu bytes with keys and pad, %zu bytes with the mouse moving every step\n", keysSize,
                mouseSize);
    EXPECT_LT(keysSize, 4096u);
    // Motion in every step costs a few bytes a step, whatever else is held.
    EXPECT_LT(mouseSize, 8u * busyMouse.steps.size());
}

TEST(ReplayFile, EveryDamagedOrForeignFormIsRefused)
{
    const std::string good = EncodeReplay(Recorded(600));
    auto withLine = [&good](const char* key, const std::string& value) {
        // The line replaced and the checksum made right again, so that only the value is wrong.
        size_t at = good.find(std::string("\n") + key + " ") + 1;
        size_t end = good.find('\n', at);
        std::string body = good.substr(0, at) + key + " " + value + good.substr(end, good.rfind("crc32 ") - end);
        char crc[32];
        std::snprintf(crc, sizeof crc, "crc32 %08x\n", Crc32(body.data(), body.size()));
        return body + crc;
    };
    std::string flipped = good;
    flipped[good.find("input ") + 10] ^= 0x01;
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a Dazo replay"},
        {"a settings file", "fullscreen=0\ninvertMouseY=0\n", "not a Dazo replay"},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8), "not a Dazo replay"},
        {"cut in the magic word", "DAZO-REP", "not a Dazo replay"},
        {"cut after the magic word", "DAZO-REPLAY 1", "truncated"},
        {"cut in the middle", good.substr(0, good.size() / 2), "truncated"},
        {"cut before the last newline", good.substr(0, good.size() - 1), "truncated"},
        {"a newer format", "DAZO-REPLAY 2\n" + good.substr(14), "newer Dazo (replay format 2"},
        {"format 0", "DAZO-REPLAY 0\n" + good.substr(14), "not a Dazo replay"},
        {"a flipped bit", flipped, "checksum mismatch"},
        {"a bad checksum line", good.substr(0, good.rfind("crc32 ")) + "crc32 xyz\n", "bad checksum line"},
        {"no steps", withLine("steps", "0"), "bad steps"},
        {"more steps than the input", withLine("steps", "601"), "shorter than its steps"},
        {"fewer steps than the input", withLine("steps", "599"), "bad input"},
        {"absurdly many steps", withLine("steps", "99999999999"), "bad steps"},
        {"a negative seed", withLine("seed", "-1"), "bad seed"},
        {"a seed past 32 bits", withLine("seed", "4294967296"), "bad seed"},
        {"a sensitivity out of range", withLine("sensitivity", "0x1p+4"), "bad sensitivity"},
        {"a sensitivity that is no number", withLine("sensitivity", "nan"), "bad sensitivity"},
        {"more sectors than steps", withLine("sectors", "601"), "bad sectors"},
        {"input that is not base64", withLine("input", "!!!!"), "bad input"},
        {"input with a run of zero steps", withLine("input", "AAAA"), "bad input"},
        {"invert that is not 0 or 1", withLine("invert", "2"), "bad invert"},
        {"a game version with control bytes", withLine("game", std::string("0.1\0\r0", 6)), "bad game"},
    };
    for (const Case& c : cases) {
        Replay replay;
        std::string error;
        EXPECT_FALSE(DecodeReplay(c.text, replay, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    }
}

TEST(ReplayFile, ReadingNamesTheFileAndRefusesWhatIsNotThere)
{
    Replay replay;
    std::string error;
    EXPECT_FALSE(ReadReplayFile("/nonexistent/dir/run.replay", replay, error));
    EXPECT_EQ(error.find("/nonexistent/dir/run.replay: "), 0u) << error;
    EXPECT_FALSE(ReadReplayFile("/", replay, error)) << "a directory";
}

TEST(VerifyReplay, ARecordedRunPlaysOutAsRecordedAndAnAlteredOneDoesNot)
{
    Replay replay = FlyAndRecord(2026);
    ASSERT_GT(replay.sectors, 5) << "the pilot flies a real run";
    ReplayCheck check = VerifyReplay(replay);
    EXPECT_TRUE(check.reproduced);
    EXPECT_EQ(check.sectors, replay.sectors);
    EXPECT_EQ(check.detectedStep, static_cast<int>(replay.steps.size()));
    EXPECT_EQ(RunResultLine("replay", check.sectors, check.detectedStep, replay.seed),
              "replay: " + std::to_string(replay.sectors) + " sectors, detected at step " +
                  std::to_string(replay.steps.size()) + ", seed 2026");

    struct Case {
        const char* what;
        void (*alter)(Replay&);
    } cases[] = {
        {"a higher score claimed", [](Replay& r) { r.sectors++; }},
        {"another seed", [](Replay& r) { r.seed++; }},
        {"steps after the detection", [](Replay& r) { r.steps.push_back(StepInput{}); }},
        {"the detection cut off", [](Replay& r) { r.steps.pop_back(); }},
    };
    for (const Case& c : cases) {
        Replay altered = replay;
        c.alter(altered);
        EXPECT_FALSE(VerifyReplay(altered).reproduced) << c.what;
    }
}

}  // namespace
