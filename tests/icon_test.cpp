// The disk emblem drawn as the game's icon, without a window: size, transparency
// around the disk and the menu's colours where each part of the disk lies.

#include "render/icon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The disk's radius in an icon: the square less the halo (2 pixels of the menu's
// 49.5) and half a pixel of margin.
float DiskRadius(int size)
{
    return 0.5f * static_cast<float>(size) / (1.0f + 2.0f / 49.5f) - 0.5f;
}

// The pixel at a radius (in disk radii) and an angle (degrees, clockwise on screen).
Color PixelAt(const Image& image, float radius, float angleDegrees)
{
    float half = 0.5f * static_cast<float>(image.width);
    float r = radius * DiskRadius(image.width);
    float a = angleDegrees * 0.017453292f;
    int x = static_cast<int>(half + r * cosf(a));
    int y = static_cast<int>(half + r * sinf(a));
    return GetImageColor(image, x, y);
}

class EmblemTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { image = RenderDiskEmblem(GetParam()); }
    void TearDown() override { UnloadImage(image); }
    Image image = {};
};

TEST_P(EmblemTest, IsASquareOfRgbaPixels)
{
    EXPECT_EQ(image.width, GetParam());
    EXPECT_EQ(image.height, GetParam());
    EXPECT_EQ(image.format, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    EXPECT_EQ(image.mipmaps, 1);
}

TEST_P(EmblemTest, CornersAreTransparent)
{
    int last = GetParam() - 1;
    for (int corner = 0; corner < 4; corner++) {
        Color c = GetImageColor(image, (corner & 1) ? last : 0, (corner & 2) ? last : 0);
        EXPECT_EQ(c.a, 0) << "corner " << corner;
    }
}

// The rim is one and a half pixels wide at 48 and may straddle two: along each ray,
// its brightest pixel counts, and it must stand far above the dark disk (blue 18).
TEST_P(EmblemTest, RimIsCyanAllRound)
{
    for (float angle = 0.0f; angle < 360.0f; angle += 30.0f) {
        Color rim = {};
        for (float radius = 0.9f; radius <= 1.05f; radius += 0.005f) {
            Color c = PixelAt(image, radius, angle);
            if (c.b > rim.b) rim = c;
        }
        EXPECT_GT(rim.a, 140) << angle;
        EXPECT_LT(rim.r, 40) << angle;
        EXPECT_GT(rim.b, 110) << angle;
        EXPECT_GT(rim.g, 90) << angle;
    }
}

TEST_P(EmblemTest, HaloFadesOutsideTheRim)
{
    Color c = PixelAt(image, 1.025f, 90.0f);
    EXPECT_GT(c.a, 0);
    EXPECT_LT(c.a, 255);
}

// Stopped 2.5 s into the menu: spokes at 150 + k * 45 degrees, the sweep from 300 to 318.
TEST_P(EmblemTest, DiskBetweenSpokesIsTheMenusDarkBlue)
{
    for (float angle : {127.5f, 172.5f, 262.5f, 352.5f}) {
        Color c = PixelAt(image, 0.6f, angle);
        EXPECT_EQ(c.a, 255) << angle;
        EXPECT_NEAR(c.r, 8, 3) << angle;
        EXPECT_NEAR(c.g, 12, 3) << angle;
        EXPECT_NEAR(c.b, 18, 3) << angle;
    }
}

TEST_P(EmblemTest, SpokesAreFaintAndTheSweepBright)
{
    Color spoke = PixelAt(image, 0.6f, 150.0f);
    Color sweep = PixelAt(image, 0.6f, 309.0f);
    Color disk = PixelAt(image, 0.6f, 172.5f);
    EXPECT_GT(spoke.b, disk.b + 25);
    EXPECT_GT(sweep.b, spoke.b + 40);
    EXPECT_LT(sweep.r, 20);
}

TEST_P(EmblemTest, HubIsGreyAroundADarkSpindle)
{
    Color hub = PixelAt(image, 0.15f, 45.0f);
    EXPECT_NEAR(hub.r, 105, 20);
    EXPECT_GT(hub.b, hub.r + 10);
    Color spindle = PixelAt(image, 0.0f, 0.0f);
    EXPECT_LT(spindle.r, 45);
    EXPECT_LT(spindle.b, 55);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmblemTest, testing::Values(48, 64, 128, 256),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Size" + std::to_string(info.param);
                         });

TEST(EmblemDrawingTest, TheSameSizeDrawsTheSamePixels)
{
    Image a = RenderDiskEmblem(64);
    Image b = RenderDiskEmblem(64);
    ASSERT_EQ(a.width, b.width);
    EXPECT_EQ(memcmp(a.data, b.data, static_cast<size_t>(a.width) * a.height * 4), 0);
    UnloadImage(a);
    UnloadImage(b);
}

TEST(EmblemDrawingTest, SmallSizesStillDrawAnOpaqueCentre)
{
    for (int size : {16, 24, 32}) {
        Image image = RenderDiskEmblem(size);
        EXPECT_EQ(image.width, size);
        Color centre = GetImageColor(image, size / 2, size / 2);
        EXPECT_GT(centre.a, 200) << size;
        UnloadImage(image);
    }
}

}  // namespace
