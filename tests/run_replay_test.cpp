// Replays: the file keeps a run exactly and small, every damaged or foreign form is
// refused with one clear reason, and a recorded run verifies without a window.

#include "sim/replay.h"
#include "sim/run.h"
#include "run_pilot.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Always sixteen digits, padded with zeros on the left, so 255 becomes 00000000000000ff; the
// buffer's seventeenth byte holds the terminator. The cast is there because uint64_t is not
// unsigned long long on every platform, and %llx needs exactly that type.
std::string HexDigest(uint64_t digest)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

// Keys held for stretches, a pad pushed now and then, and mouse motion in bursts:
// how a player steers.
StepInput Steering(int step)
{
    StepInput input;
    // Eight phases of 90 steps each, repeating after 720. Step 200 gives 200 / 90 = 2, so right
    // and W are held. Phases 0, 3, 5 and 7 set nothing, which leaves idle stretches between the
    // busy ones.
    int phase = (step / 90) % 8;
    if (phase == 1) input.keys = STEP_LEFT;
    if (phase == 2) input.keys = STEP_RIGHT | STEP_W;
    if (phase == 4) input.padY = -20000;
    // The factor runs from -2 to 2 and changes every seven steps, so the motion lies between -24
    // and 24 and is sometimes zero. At step 546, 546 / 7 = 78 and 78 % 5 = 3, which gives 12.
    if (phase == 6 && step % 3 == 0) input.mouseX = 12 * ((step / 7) % 5 - 2);
    return input;
}

// The same count gives the same record, header included. Other tests search the encoded text for
// this seed, sensitivity and sector count, so changing one here means changing their strings too.
// The seed is past INT32_MAX, so it needs all 32 unsigned bits. A replay with more sectors than
// steps is refused, so a caller with fewer than 12 steps must lower the sectors.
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
    // Compared for equality, not within a tolerance: the sensitivity is written in hexadecimal
    // floating point, which loses no bits.
    EXPECT_EQ(back.sensitivity, replay.sensitivity);
    EXPECT_EQ(back.sectors, replay.sectors);
    EXPECT_EQ(back.gameVersion, ReplayGameVersion());
    ASSERT_EQ(back.steps.size(), replay.steps.size());
    // The size check above keeps the index in range, and ASSERT stops at the first step that
    // differs instead of printing thousands.
    for (size_t i = 0; i < replay.steps.size(); i++) ASSERT_TRUE(back.steps[i] == replay.steps[i]) << "step " << i;
    EXPECT_EQ(text.compare(0, 14, "DAZO-REPLAY 2\n"), 0);
}

// A player steering with the mouse alone: the hand's speed drifts towards a new aim
// every half second or so, the motion arrives in whole pixels per frame, and the
// game runs one step per frame, so the mouse moves in every step.
Replay HeavyMouse(int steps, uint32_t seed)
{
    Replay replay;
    replay.seed = seed;
    // The hand draws from its own generator, seeded like the replay, so one seed gives the same
    // motion each time. The order of the draws, x before y, is part of that.
    RunRandom random(seed);
    float vx = 0.0f;
    float vy = 0.0f;
    float aimX = 0.0f;
    float aimY = 0.0f;
    float carryX = 0.0f;
    float carryY = 0.0f;
    for (int i = 0; i < steps; i++) {
        if (i % 30 == 0) {
            aimX = static_cast<float>(random.Range(-400, 400)) / 10.0f;
            aimY = static_cast<float>(random.Range(-250, 250)) / 10.0f;
        }
        // Each step closes 15 % of the gap to the aim and adds at most one pixel of jitter. From
        // rest towards 40, without the jitter, the speed goes 6, then 11.1.
        vx += (aimX - vx) * 0.15f + static_cast<float>(random.Range(-10, 10)) / 10.0f;
        vy += (aimY - vy) * 0.15f + static_cast<float>(random.Range(-10, 10)) / 10.0f;
        // Whole pixels, the rest carried to the next frame, and never a still step.
        float px = roundf(vx + carryX);
        float py = roundf(vy + carryY);
        // With a steady speed of 2.4 the first step moves 2 and carries 0.4; the next rounds 2.8
        // to 3 and carries -0.2. The carry is settled before the forced pixel below, so that pixel
        // is extra motion and is not paid back later.
        carryX += vx - px;
        carryY += vy - py;
        if (px == 0.0f && py == 0.0f) px = 1.0f;
        StepInput input;
        // Scaled only after rounding, so that each recorded value is a whole number of pixels in
        // the replay's finer mouse units.
        input.mouseX = static_cast<int32_t>(px) * mouseUnitsPerPixel;
        input.mouseY = static_cast<int32_t>(py) * mouseUnitsPerPixel;
        replay.steps.push_back(input);
    }
    return replay;
}

// At 60 steps a second this is 18000 steps, so the limit of 16384 bytes leaves less than one byte
// for a step that always has motion. Each file is also decoded and compared, so that the size
// cannot be bought by losing input.
TEST(ReplayFile, FiveMinutesOfHeavyMousePlayStayUnder16KiB)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        Replay replay = HeavyMouse(5 * 60 * stepsPerSecond, seed);
        std::string text = EncodeReplay(replay);
        std::printf("five minutes of heavy mouse play (hand %u): %zu bytes\n", seed, text.size());
        EXPECT_LT(text.size(), 16u * 1024u);
        Replay back;
        std::string error;
        ASSERT_TRUE(DecodeReplay(text, back, error)) << error;
        ASSERT_EQ(back.steps.size(), replay.steps.size());
        for (size_t i = 0; i < replay.steps.size(); i++) ASSERT_TRUE(back.steps[i] == replay.steps[i]) << "step " << i;
    }
}

TEST(ReplayFile, ExtremeInputSurvivesTheCoder)
{
    // Every kind of value the live game can record, at its ends, and changes between them.
    Replay replay = Recorded(10);
    // The list below has six steps, and the 12 sectors from Recorded would be more than that,
    // which the reader refuses.
    replay.sectors = 1;
    // Between the first two steps the mouse values swing across the whole int32_t range, a change
    // of 4294967295 that a signed 32-bit difference cannot hold. The repeated step covers no
    // change at all.
    replay.steps = {
        StepInput{255, padUnits, -padUnits, INT32_MAX, INT32_MIN},
        StepInput{0, -padUnits, padUnits, INT32_MIN, INT32_MAX},
        StepInput{1, 0, 0, 0, 0},
        StepInput{128, 1, -1, 1, -1},
        StepInput{128, 1, -1, 1, -1},
        StepInput{0, 0, 0, 8000000, -8000000},
    };
    Replay back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(EncodeReplay(replay), back, error)) << error;
    ASSERT_EQ(back.steps.size(), replay.steps.size());
    for (size_t i = 0; i < replay.steps.size(); i++) EXPECT_TRUE(back.steps[i] == replay.steps[i]) << "step " << i;
}

// A record made by 0.1.0, in the first format: run-length coded input.
const char* const format1Replay =
    "DAZO-REPLAY 1\ngame 0.1.0\nseed 7\ninvert 1\nsensitivity 0x1.cp+0\nsteps 9\nsectors 1\n"
    "input AwEAAgIBAwIEAAIgDw==\ncrc32 7ff5ccdd\n";

TEST(ReplayFile, TheFirstFormatIsStillRead)
{
    Replay replay;
    std::string error;
    ASSERT_TRUE(DecodeReplay(format1Replay, replay, error)) << error;
    // The decoded replay remembers its format, and EncodeReplay goes by it: that is what lets the
    // last check get the old text back instead of a format 2 file.
    EXPECT_EQ(replay.format, 1);
    EXPECT_EQ(replay.gameVersion, "0.1.0");
    EXPECT_EQ(replay.seed, 7u);
    EXPECT_EQ(replay.sensitivity, 1.75f);
    EXPECT_EQ(replay.steps.size(), 9u);
    // Written back in its own format, byte for byte.
    EXPECT_EQ(EncodeReplay(replay), format1Replay);
}

// A run has a single valid spelling in each format. The altered bodies get a fresh checksum, so a
// refusal has to come from the form itself and not from a mismatch.
TEST(ReplayFile, OnlyTheFormTheGameWritesIsRead)
{
    const std::string good = EncodeReplay(Recorded(600));
    const std::string old = format1Replay;
    // Each form below decodes to the same run as the file it came from.
    auto withCrc = [](const std::string& body) {
        char crc[32];
        // The checksum covers everything before its own line, including the newline that ends the
        // input line.
        std::snprintf(crc, sizeof crc, "crc32 %08x\n", Crc32(body.data(), body.size()));
        return body + crc;
    };
    auto bodyOf = [](const std::string& text) { return text.substr(0, text.rfind("crc32 ")); };
    auto replaced = [&](const std::string& text, const std::string& from, const std::string& to) {
        std::string body = bodyOf(text);
        size_t at = body.find(from);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // string.
        EXPECT_NE(at, std::string::npos) << from;
        return withCrc(body.replace(at, from.size(), to));
    };
    std::string upperCrc = good;
    // Skips the six characters of the line's key, so only the hex digits are raised.
    for (size_t i = good.rfind("crc32 ") + 6; i < good.size(); i++) {
        upperCrc[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upperCrc[i])));
    }
    // The base64's last character carries spare bits when the bytes are not a multiple of 3.
    std::string input = bodyOf(old).substr(bodyOf(old).find("input ") + 6);
    // The body ends with the input line, so what was cut out still has its newline; it goes,
    // leaving the base64 alone.
    input.pop_back();
    std::string spareBits = input;
    // The input ends in "==", so its last byte is spread over two characters and four of the last
    // one's six bits are unused. The writer leaves them zero; adding one sets the lowest without
    // changing the decoded byte.
    size_t lastChar = spareBits.find('=') - 1;
    spareBits[lastChar] = static_cast<char>(spareBits[lastChar] + 1);
    // Cases made from good try format 2, those made from old try format 1. The scaled sensitivity
    // is still 1.75, since 0x3.8p-1 is 3.5 / 2. The last case drops the body's newline so that the
    // four extra characters join the input line.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a leading zero in the seed", replaced(good, "seed 3141592653", "seed 03141592653")},
        {"a leading zero in the steps", replaced(good, "steps 600", "steps 0600")},
        {"a leading zero in the sectors", replaced(good, "sectors 12", "sectors 012")},
        {"an upper-case checksum", upperCrc},
        {"base64 with spare bits set", replaced(old, input, spareBits)},
        {"a run split in two", replaced(old, "input AwEAAgIBAwIEAAIgDw==", "input AQEAAgEAAgIBAwIEAAIgDw==")},
        {"an overlong varint", replaced(old, "input AwEAAgIBAwIEAAIgDw==", "input g4CAAAEAAgIBAwIEAAIgDw==")},
        {"the sensitivity as a decimal", replaced(good, "sensitivity 0x1.cp+0", "sensitivity 1.75")},
        {"the sensitivity with a sign", replaced(good, "sensitivity 0x1.cp+0", "sensitivity +0x1.cp+0")},
        {"the sensitivity with a space", replaced(good, "sensitivity 0x1.cp+0", "sensitivity  0x1.cp+0")},
        {"the sensitivity with a trailing zero", replaced(good, "sensitivity 0x1.cp+0", "sensitivity 0x1.c0p+0")},
        {"the sensitivity in upper case", replaced(good, "sensitivity 0x1.cp+0", "sensitivity 0x1.Cp+0")},
        {"the sensitivity scaled", replaced(good, "sensitivity 0x1.cp+0", "sensitivity 0x3.8p-1")},
        {"bytes of nothing after the coded input", withCrc(bodyOf(good).substr(0, bodyOf(good).size() - 1) + "AAAA\n")},
    };
    for (const Case& c : cases) {
        Replay replay;
        std::string error;
        // Guards the case itself: a checksum without any letters, for one, would come through the
        // upper-casing unchanged and prove nothing.
        EXPECT_NE(c.text, good) << c.what;
        EXPECT_FALSE(DecodeReplay(c.text, replay, error)) << c.what;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ReplayFile, AFiveMinuteRunTakesAFewKilobytes)
{
    Replay keys = Recorded(5 * 60 * stepsPerSecond);
    // Steering moves the mouse in one of its phases; clearing that leaves keys and pad only for
    // the first size.
    for (StepInput& step : keys.steps) step.mouseX = 0;
    Replay busyMouse = keys;
    // A player who steers with the mouse moves it in most steps.
    for (size_t i = 0; i < busyMouse.steps.size(); i++) {
        // Cast before subtracting, since size_t would wrap below zero. The values stay within -20
        // to 20 and jump about: 17 at step 1, 13 at step 2. With y repeating every 17 steps, the
        // pair repeats only after 697.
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
        // The tail starts at the old line's newline and stops before the checksum line, so "steps
        // 600" becomes "steps 0" with all the other lines untouched.
        std::string body = good.substr(0, at) + key + " " + value + good.substr(end, good.rfind("crc32 ") - end);
        char crc[32];
        std::snprintf(crc, sizeof crc, "crc32 %08x\n", Crc32(body.data(), body.size()));
        return body + crc;
    };
    std::string flipped = good;
    // Changes the fifth character of the input value and leaves the checksum as it was, so the
    // mismatch must be reported whatever the changed character would decode to.
    flipped[good.find("input ") + 10] ^= 0x01;
    // The reason is a part of the expected message. The foreign formats keep the old checksum, yet
    // their reason is the format: the first line is judged before the checksum. The control-byte
    // version is built with its length, as the string would otherwise end at its zero byte.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a Dazo replay"},
        {"a settings file", "fullscreen=0\ninvertMouseY=0\n", "not a Dazo replay"},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8), "not a Dazo replay"},
        {"cut in the magic word", "DAZO-REP", "not a Dazo replay"},
        {"cut after the magic word", "DAZO-REPLAY 2", "truncated"},
        {"cut in the middle", good.substr(0, good.size() / 2), "truncated"},
        {"cut before the last newline", good.substr(0, good.size() - 1), "truncated"},
        {"a newer format", "DAZO-REPLAY 3\n" + good.substr(14), "newer Dazo (replay format 3"},
        {"format 0", "DAZO-REPLAY 0\n" + good.substr(14), "not a Dazo replay"},
        {"a flipped bit", flipped, "checksum mismatch"},
        {"a bad checksum line", good.substr(0, good.rfind("crc32 ")) + "crc32 xyz\n", "bad checksum line"},
        {"no steps", withLine("steps", "0"), "bad steps"},
        {"more steps than the input", withLine("steps", "601"), "not in the form Dazo writes"},
        {"fewer steps than the input", withLine("steps", "599"), "not in the form Dazo writes"},
        {"absurdly many steps", withLine("steps", "99999999999"), "bad steps"},
        {"a negative seed", withLine("seed", "-1"), "bad seed"},
        {"a seed past 32 bits", withLine("seed", "4294967296"), "bad seed"},
        {"a sensitivity out of range", withLine("sensitivity", "0x1p+4"), "bad sensitivity"},
        {"a sensitivity that is no number", withLine("sensitivity", "nan"), "bad sensitivity"},
        {"more sectors than steps", withLine("sectors", "601"), "bad sectors"},
        {"input that is not base64", withLine("input", "!!!!"), "bad input"},
        {"input of too few bytes", withLine("input", "AAAA"), "damaged replay"},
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
    // The file cannot be opened, so fopen hands over a null pointer; the reader has to turn that
    // into an error that begins with the path.
    EXPECT_FALSE(ReadReplayFile(std::fopen("/nonexistent/dir/run.replay", "rb"), "/nonexistent/dir/run.replay", replay, error));
    EXPECT_EQ(error.find("/nonexistent/dir/run.replay: "), 0u) << error;
    // On Linux a directory opens for reading and only the read fails, so this takes a different
    // way to refusal than the missing file.
    EXPECT_FALSE(ReadReplayFile(std::fopen("/", "rb"), "/", replay, error)) << "a directory";
}

TEST(VerifyReplay, ARecordedRunPlaysOutAsRecordedAndAnAlteredOneDoesNot)
{
    Replay replay = FlyAndRecord(2026);
    // Without a few sectors passed, the checks below would hold for a run in which hardly anything
    // happened.
    ASSERT_GT(replay.sectors, 5) << "the pilot flies a real run";
    ReplayCheck check = VerifyReplay(replay);
    EXPECT_TRUE(check.reproduced);
    EXPECT_EQ(check.sectors, replay.sectors);
    // FlyAndRecord stores each input before stepping and stops once detected, so the last recorded
    // step is the one that ends the run, and steps count from 1.
    EXPECT_EQ(check.detectedStep, static_cast<int>(replay.steps.size()));
    EXPECT_EQ(RunResultLine("replay", check.sectors, check.detectedStep, replay.seed, check.digest),
              "replay: " + std::to_string(replay.sectors) + " sectors, detected at step " +
                  std::to_string(replay.steps.size()) + ", seed 2026, state " + HexDigest(check.digest));

    // Each change breaks one thing that verification ties together: the claimed sectors, the seed,
    // or the detection falling exactly on the last step.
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
        // A copy for each case, so that the changes do not pile up.
        Replay altered = replay;
        c.alter(altered);
        EXPECT_FALSE(VerifyReplay(altered).reproduced) << c.what;
    }
}

}  // namespace
