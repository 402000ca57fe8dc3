// The score's maths: the same bits as pinned on every build, within a float's
// rounding of the exact value, and sine and cosine where they must be exactly.

#include "sim/score_math.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

float FromBits(uint32_t bits)
{
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uint32_t BitsOf(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

TEST(ScoreMath, GivesThePinnedBits)
{
    std::ifstream pins(DAZO_SOURCE_DIR "/tests/score_math_pins.txt");
    ASSERT_TRUE(pins.good());
    std::string line;
    int checked = 0;
    while (std::getline(pins, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        std::string input;
        std::string result;
        ASSERT_TRUE(static_cast<bool>(fields >> name >> input >> result)) << line;
        float x = FromBits(static_cast<uint32_t>(std::stoul(input, nullptr, 16)));
        uint32_t want = static_cast<uint32_t>(std::stoul(result, nullptr, 16));
        float got = name == "sin" ? ScoreSin(x) : name == "cos" ? ScoreCos(x) : ScoreExp(x);
        ASSERT_TRUE(name == "sin" || name == "cos" || name == "exp") << line;
        EXPECT_EQ(BitsOf(got), want) << name << "(" << x << ") = " << got << ", pinned " << FromBits(want);
        checked++;
    }
    EXPECT_GT(checked, 100);
}

// How far a result lies from the exact value (here: the double library's, rounded
// once more), in units of the float's last place.
double UlpsOff(float got, double exact)
{
    float nearest = static_cast<float>(exact);
    float ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    return std::fabs(static_cast<double>(got) - exact) / ulp;
}

TEST(ScoreMath, StaysWithinAFloatsRoundingOverTheRangeTheGameUses)
{
    struct Case {
        const char* name;
        float (*ours)(float);
        double (*exact)(double);
        float from, to, stride;
    } cases[] = {
        {"sin", ScoreSin, std::sin, -40000.0f, 40000.0f, 0.0377f},
        {"cos", ScoreCos, std::cos, -40000.0f, 40000.0f, 0.0377f},
        {"sin near zero", ScoreSin, std::sin, -0.01f, 0.01f, 1.3e-8f},
        {"exp", ScoreExp, std::exp, -103.0f, 88.7f, 0.000713f},
    };
    for (const Case& c : cases) {
        double worst = 0.0;
        long off = 0;
        long n = 0;
        for (float x = c.from; x < c.to; x += c.stride, n++) {
            double exact = c.exact(static_cast<double>(x));
            float got = c.ours(x);
            if (got != static_cast<float>(exact)) off++;
            worst = std::max(worst, UlpsOff(got, exact));
        }
        std::printf("%s: %ld arguments, %ld not the nearest float, worst %.3f ulp\n", c.name, n, off, worst);
        EXPECT_LT(worst, 1.0) << c.name;
        EXPECT_LE(off * 100000, n) << c.name << ": at most one in 100000 not the nearest float";
    }
}

TEST(ScoreMath, KnownValuesAndTheEnds)
{
    EXPECT_EQ(ScoreSin(0.0f), 0.0f);
    EXPECT_EQ(ScoreCos(0.0f), 1.0f);
    EXPECT_EQ(ScoreExp(0.0f), 1.0f);
    EXPECT_EQ(ScoreSin(1.5707964f), 1.0f);
    EXPECT_EQ(ScoreCos(3.1415927f), -1.0f);
    EXPECT_FLOAT_EQ(ScoreExp(1.0f), 2.7182817f);
    // Past the direct reduction the values stay sines: bounded, and the same each call.
    EXPECT_LE(std::fabs(ScoreSin(3.0e20f)), 1.0f);
    EXPECT_EQ(BitsOf(ScoreSin(3.0e20f)), BitsOf(ScoreSin(3.0e20f)));
    EXPECT_EQ(ScoreExp(100.0f), INFINITY);
    EXPECT_EQ(ScoreExp(-200.0f), 0.0f);
    EXPECT_TRUE(std::isnan(ScoreSin(INFINITY)));
    EXPECT_TRUE(std::isnan(ScoreCos(-INFINITY)));
    EXPECT_TRUE(std::isnan(ScoreExp(NAN)));
    // A subnormal result is rounded, not flushed.
    EXPECT_GT(ScoreExp(-100.0f), 0.0f);
}

}  // namespace
