// The picture figures of the frame benchmark: PSNR and SSIM on luma, against values
// worked out by hand for pictures simple enough to know them.

#include "image_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int side = 32;

std::vector<float> Flat(float value)
{
    return std::vector<float>(side * side, value);
}

// Squares of 4 pixels, alternating between mean - amplitude and mean + amplitude.
std::vector<float> Checker(float mean, float amplitude)
{
    std::vector<float> picture(side * side);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            bool odd = ((x / 4) + (y / 4)) % 2 == 1;
            picture[y * side + x] = odd ? mean + amplitude : mean - amplitude;
        }
    }
    return picture;
}

TEST(ImageQuality, LumaWeighsTheChannelsAsBt601)
{
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::vector<float> luma = LumaOf(pixels, 4, 1);
    EXPECT_NEAR(luma[0], 76.245f, 1e-3f);
    EXPECT_NEAR(luma[1], 149.685f, 1e-3f);
    EXPECT_NEAR(luma[2], 29.07f, 1e-3f);
    EXPECT_NEAR(luma[3], 255.0f, 1e-3f);
}

TEST(ImageQuality, EqualPicturesHaveEndlessPsnrAndSsimOne)
{
    std::vector<float> a = Checker(100.0f, 40.0f);
    EXPECT_TRUE(std::isinf(LumaPsnr(a, a)));
    EXPECT_DOUBLE_EQ(LumaSsim(a, a, side, side), 1.0);
}

struct OffsetCase {
    float offset;
    double psnr;  // 20 log10(255 / offset)
};

class PsnrOfAnOffset : public testing::TestWithParam<OffsetCase> {};

TEST_P(PsnrOfAnOffset, IsThePeakOverTheOffset)
{
    std::vector<float> a = Checker(120.0f, 30.0f);
    std::vector<float> b = a;
    for (float& v : b) v += GetParam().offset;
    EXPECT_NEAR(LumaPsnr(a, b), GetParam().psnr, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Offsets, PsnrOfAnOffset,
                         testing::Values(OffsetCase{1.0f, 48.1308}, OffsetCase{4.0f, 36.0896},
                                         OffsetCase{16.0f, 24.0484}, OffsetCase{255.0f, 0.0}));

// Flattened to its mean, a pattern keeps its brightness but loses its structure and
// contrast: each window gives about c2 / (variance + c2), the variance being 400 less
// the little that an 11-pixel window's mean strays from the pattern's.
TEST(ImageQuality, SsimOfAPatternFlattenedToItsMean)
{
    constexpr double c2 = (0.03 * 255.0) * (0.03 * 255.0);
    std::vector<float> stripes(side * side);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) stripes[y * side + x] = 100.0f + ((x / 2) % 2 == 0 ? 20.0f : -20.0f);
    }
    double ssim = LumaSsim(stripes, Flat(100.0f), side, side);
    EXPECT_GT(ssim, c2 / (400.0 + c2));
    EXPECT_LT(ssim, c2 / (300.0 + c2));
}

// A uniform offset leaves the structure whole: SSIM falls only through the
// brightness term, (2 m (m + d) + c1) / (m^2 + (m + d)^2 + c1), far less than a
// blur or noise of the same PSNR would make it fall.
TEST(ImageQuality, SsimOfAnOffsetIsItsBrightnessTerm)
{
    constexpr double c1 = (0.01 * 255.0) * (0.01 * 255.0);
    std::vector<float> a = Flat(100.0f);
    std::vector<float> b = Flat(110.0f);
    double expected = (2.0 * 100.0 * 110.0 + c1) / (100.0 * 100.0 + 110.0 * 110.0 + c1);
    EXPECT_NEAR(LumaSsim(a, b, side, side), expected, 1e-9);
}

}  // namespace
