// Where the arrow to an off-screen ghost goes: nothing while the ghost is in the
// picture, otherwise at the window's edge (a margin inside it) on the line from the
// centre towards the ghost, pointing that way; a ghost behind the camera, whose
// projection comes out mirrored, is pointed to the right way round.

#include "render/ghost_arrow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr float pi = 3.14159265f;
}

TEST(GhostArrow, PlacedAtTheEdgeTowardsTheGhost)
{
    const int w = 800;
    const int h = 450;
    const float m = 14.0f;
    struct Case {
        const char* what;
        Vector2 projected;
        bool inFront;
        bool shown;
        Vector2 tip;
        float angle;
    } cases[] = {
        {"in the middle of the picture", {400.0f, 225.0f}, true, false, {}, 0.0f},
        {"at a corner, still in it", {0.0f, 0.0f}, true, false, {}, 0.0f},
        {"at the far corner", {800.0f, 450.0f}, true, false, {}, 0.0f},
        {"just past the right edge", {801.0f, 225.0f}, true, true, {786.0f, 225.0f}, 0.0f},
        {"far to the right", {5000.0f, 225.0f}, true, true, {786.0f, 225.0f}, 0.0f},
        {"to the left", {-500.0f, 225.0f}, true, true, {14.0f, 225.0f}, pi},
        {"above", {400.0f, -1000.0f}, true, true, {400.0f, 14.0f}, -pi / 2.0f},
        {"below", {400.0f, 5000.0f}, true, true, {400.0f, 436.0f}, pi / 2.0f},
        {"right and down: the side edge first",
         {1400.0f, 725.0f},
         true,
         true,
         {786.0f, 418.0f},
         std::atan2(500.0f, 1000.0f)},
        {"up and a little left: the top edge first",
         {300.0f, -775.0f},
         true,
         true,
         {378.9f, 14.0f},
         std::atan2(-1000.0f, -100.0f)},
        {"behind, mirrored to the right: it is to the left", {600.0f, 225.0f}, false, true, {14.0f, 225.0f}, pi},
        {"behind, mirrored up: it is below", {400.0f, 100.0f}, false, true, {400.0f, 436.0f}, pi / 2.0f},
        {"straight behind", {400.0f, 225.0f}, false, true, {400.0f, 436.0f}, pi / 2.0f},
    };
    for (const Case& c : cases) {
        EdgeArrow arrow = PlaceEdgeArrow(c.projected, c.inFront, w, h, m);
        EXPECT_EQ(arrow.shown, c.shown) << c.what;
        if (!c.shown || !arrow.shown) continue;
        EXPECT_NEAR(arrow.tip.x, c.tip.x, 0.1f) << c.what;
        EXPECT_NEAR(arrow.tip.y, c.tip.y, 0.1f) << c.what;
        // The same way, whichever of -pi and pi names it.
        EXPECT_NEAR(std::cos(arrow.angle), std::cos(c.angle), 1e-4f) << c.what;
        EXPECT_NEAR(std::sin(arrow.angle), std::sin(c.angle), 1e-4f) << c.what;
    }
}

TEST(GhostArrow, EveryWayOutEndsOnTheMarginsFrameAndPointsOut)
{
    // Round a circle of ghosts well outside the picture, at two window sizes: the tip
    // is always on the frame a margin inside the window, on the ray to the ghost.
    struct Size {
        int w;
        int h;
        float margin;
    } sizes[] = {{800, 450, 14.0f}, {1920, 1080, 33.6f}};
    for (const Size& s : sizes) {
        const float cx = s.w * 0.5f;
        const float cy = s.h * 0.5f;
        for (int i = 0; i < 360; i += 7) {
            float a = static_cast<float>(i) * pi / 180.0f;
            Vector2 ghost = {cx + 3000.0f * std::cos(a), cy + 3000.0f * std::sin(a)};
            EdgeArrow arrow = PlaceEdgeArrow(ghost, true, s.w, s.h, s.margin);
            ASSERT_TRUE(arrow.shown) << i;
            float dx = arrow.tip.x - cx;
            float dy = arrow.tip.y - cy;
            bool onSide = std::fabs(std::fabs(dx) - (cx - s.margin)) < 0.05f && std::fabs(dy) <= cy - s.margin + 0.05f;
            bool onTopOrBottom =
                std::fabs(std::fabs(dy) - (cy - s.margin)) < 0.05f && std::fabs(dx) <= cx - s.margin + 0.05f;
            EXPECT_TRUE(onSide || onTopOrBottom)
                << s.w << " at " << i << " degrees: " << arrow.tip.x << ", " << arrow.tip.y;
            EXPECT_NEAR(std::cos(arrow.angle), std::cos(a), 1e-3f) << i;
            EXPECT_NEAR(std::sin(arrow.angle), std::sin(a), 1e-3f) << i;
        }
    }
}
