// The flash counter the reduced-flashing test measures the game with, on frames
// made up here: what it counts as a flash, and what it must not.

#include "flash_count.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
constexpr int side = 20;  // frames of 20 x 20 pixels
constexpr int pixels = side * side;

// A frame whose first `area` pixels have luminance lit and the rest base.
std::vector<float> Frame(float base, float lit, int area)
{
    std::vector<float> frame(pixels, base);
    for (int i = 0; i < area; i++) frame[static_cast<size_t>(i)] = lit;
    return frame;
}
}  // namespace

TEST(FlashCount, CountsByTheGeneralFlashRule)
{
    struct Case {
        const char* what;
        int frames;
        std::function<std::vector<float>(int)> frameAt;
        int flashes;
        int mostInOneSecond;
    } cases[] = {
        {"the whole screen black and white every frame", 61,
         [](int f) { return Frame(0.0f, f % 2 ? 1.0f : 0.0f, pixels); }, 30, 30},
        {"a cut every 20 frames", 121, [](int f) { return Frame(0.0f, (f / 20) % 2 ? 1.0f : 0.0f, pixels); }, 3, 2},
        {"a quarter of the screen is enough", 61, [](int f) { return Frame(0.0f, f % 2 ? 0.5f : 0.0f, pixels / 4); },
         30, 30},
        {"a fifth is not", 61, [](int f) { return Frame(0.0f, f % 2 ? 1.0f : 0.0f, pixels / 5); }, 0, 0},
        {"a change under a tenth is not", 61, [](int f) { return Frame(0.2f, f % 2 ? 0.29f : 0.2f, pixels); }, 0, 0},
        {"nor one between states both above 0.8", 61, [](int f) { return Frame(0.0f, f % 2 ? 1.0f : 0.85f, pixels); },
         0, 0},
        {"a fade over half a second is no flash", 61,
         [](int f) { return Frame(0.0f, f < 30 ? f / 30.0f : 1.0f - (f - 30) / 30.0f, pixels); }, 0, 0},
        {"one cut to white and staying there is half a flash", 30,
         [](int f) { return Frame(0.0f, f >= 10 ? 1.0f : 0.0f, pixels); }, 0, 0},
    };
    for (const Case& c : cases) {
        FlashCounter counter(60);
        for (int f = 0; f < c.frames; f++) counter.AddFrame(c.frameAt(f));
        EXPECT_EQ(counter.Flashes(), c.flashes) << c.what;
        EXPECT_EQ(counter.MostFlashesInOneSecond(), c.mostInOneSecond) << c.what;
    }
}

TEST(FlashCount, RelativeLuminanceOfSrgb)
{
    EXPECT_FLOAT_EQ(RelativeLuminance(Color{0, 0, 0, 255}), 0.0f);
    EXPECT_NEAR(RelativeLuminance(Color{255, 255, 255, 255}), 1.0f, 1e-6f);
    EXPECT_NEAR(RelativeLuminance(Color{0, 255, 0, 255}), 0.7152f, 1e-6f);
    // Mid grey is far darker than half: the curve is not linear.
    EXPECT_NEAR(RelativeLuminance(Color{128, 128, 128, 255}), 0.2158f, 1e-3f);
}
