// The dart hull as built on the CPU, and the pure parts of drawing the ship:
// trail ribbons, exhaust cube looks, the ship's place and its model transform.

#include "render/exhaust_trail.h"
#include "render/ship.h"

#include "raymath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Frees a mesh that was never uploaded (UnloadMesh would call into OpenGL).
void FreeCpuMesh(Mesh& mesh) {
    free(mesh.vertices);
    free(mesh.texcoords);
    free(mesh.normals);
    free(mesh.colors);
    mesh = Mesh{};
}

Vector3 Corner(const Mesh& m, int v) {
    return {m.vertices[v * 3], m.vertices[v * 3 + 1], m.vertices[v * 3 + 2]};
}

Vector3 Normal(const Mesh& m, int v) {
    return {m.normals[v * 3], m.normals[v * 3 + 1], m.normals[v * 3 + 2]};
}

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(ShipRenderer, OwnsNothingBeforeInit) {
    ShipRenderer renderer;
    EXPECT_EQ(renderer.timeLoc, -1);
    EXPECT_EQ(renderer.viewDirLoc, -1);
    EXPECT_EQ(renderer.shipHueLoc, -1);
    EXPECT_EQ(renderer.shipShader.id, 0u);
}

TEST(ShipMesh, HasFourteenUnsharedTrianglesWithUnitFaceNormals) {
    Mesh m = BuildShipMesh();
    EXPECT_EQ(m.vertexCount, 42);
    EXPECT_EQ(m.triangleCount, 14);
    EXPECT_EQ(m.indices, nullptr);
    EXPECT_EQ(m.texcoords2, nullptr);
    EXPECT_EQ(m.tangents, nullptr);
    ASSERT_NE(m.texcoords, nullptr);
    for (int i = 0; i < 42 * 2; i++) EXPECT_EQ(m.texcoords[i], 0.0f);
    for (int t = 0; t < 14; t++) {
        SCOPED_TRACE(t + 1);
        Vector3 n = Normal(m, t * 3);
        EXPECT_NEAR(Vector3Length(n), 1.0f, 1e-5f);
        // Flat shading: one normal on all three corners, across the face.
        for (int c = 1; c < 3; c++) ExpectNear(Normal(m, t * 3 + c), n, 0.0f);
        Vector3 a = Corner(m, t * 3);
        EXPECT_NEAR(Vector3DotProduct(n, Vector3Subtract(Corner(m, t * 3 + 1), a)), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3DotProduct(n, Vector3Subtract(Corner(m, t * 3 + 2), a)), 0.0f, 1e-5f);
    }
    FreeCpuMesh(m);
}

TEST(ShipMesh, FaceNormalsFollowTheWinding) {
    Mesh m = BuildShipMesh();
    // Triangle 1 (an upper face wound clockwise) points down into the hull.
    ExpectNear(Normal(m, 0), {0.0312f, -0.9983f, -0.0499f}, 5e-5f);
    // Triangle 13, the tail fin's upper half.
    ExpectNear(Normal(m, 12 * 3), {-1.0f, 0.0f, 0.0f}, 1e-6f);
    // Each wing appears twice, with opposite windings.
    ExpectNear(Normal(m, 8 * 3), Vector3Negate(Normal(m, 4 * 3)), 1e-6f);
    ExpectNear(Normal(m, 10 * 3), Vector3Negate(Normal(m, 6 * 3)), 1e-6f);
    FreeCpuMesh(m);
}

TEST(ShipMesh, CornersAndEdgeMarkersFollowTheHull) {
    const Vector3 points[11] = {
        {0.0f, 0.0f, 0.7f},      {0.0f, 0.03f, 0.1f},      {0.0f, -0.02f, 0.1f},
        {0.0f, 0.12f, -0.45f},   {0.0f, 0.0f, -0.45f},     {-0.08f, 0.03f, 0.05f},
        {0.08f, 0.03f, 0.05f},   {-0.55f, -0.04f, -0.15f}, {0.55f, -0.04f, -0.15f},
        {-0.25f, 0.0f, -0.4f},   {0.25f, 0.0f, -0.4f},
    };
    const int triangles[14][3] = {
        {0, 5, 1}, {0, 1, 6},  {0, 2, 5}, {0, 6, 2},  {5, 7, 9},  {5, 9, 1},  {6, 10, 8},
        {6, 1, 10}, {5, 9, 7}, {5, 2, 9}, {6, 8, 10}, {6, 10, 2}, {1, 3, 4}, {1, 4, 2},
    };
    // Nose, fin, tail, wingtips and wing corners glow; the body points do not.
    const unsigned char alphaOf[11] = {0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    Mesh m = BuildShipMesh();
    for (int t = 0; t < 14; t++) {
        for (int c = 0; c < 3; c++) {
            SCOPED_TRACE(testing::Message() << "triangle " << t + 1 << " corner " << c);
            int v = t * 3 + c;
            int point = triangles[t][c];
            ExpectNear(Corner(m, v), points[point], 0.0f);
            EXPECT_EQ(m.colors[v * 4 + 0], 255);
            EXPECT_EQ(m.colors[v * 4 + 1], 255);
            EXPECT_EQ(m.colors[v * 4 + 2], 255);
            EXPECT_EQ(m.colors[v * 4 + 3], alphaOf[point]);
        }
    }
    FreeCpuMesh(m);
}

TEST(ShipTrails, IntensityFollowsTheStrongerLean) {
    struct Case {
        float bank;
        float pitch;
        float intensity;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},     {0.25f, 0.0f, 1.0f},  {-0.28f, 0.0f, 1.0f},
        {0.1f, 0.0f, 0.4f},     {0.0f, 0.28f, 0.56f}, {0.0f, -0.28f, 0.56f},
        {0.1f, 0.28f, 0.56f},   {0.2f, 0.1f, 0.8f},   {0.01f, 0.0f, 0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bank << ", " << c.pitch);
        EXPECT_NEAR(TrailIntensity(c.bank, c.pitch), c.intensity, 1e-6f);
    }
}

TEST(ShipTrails, RibbonNarrowsDriftsInwardAndFades) {
    struct Case {
        Vector3 tip;
        float side;
        float intensity;
        int segment;
        Vector3 a;  // near upper corner
        Vector3 d;  // far lower corner
        unsigned char alpha;
    };
    const float w1 = 0.035f;   // half-height at full intensity
    const float w56 = 0.02f * 0.56f + 0.015f;
    const Case cases[] = {
        {leftWingtip, -1.0f, 1.0f, 0, {-0.55f, -0.04f + w1, -0.15f},
         {-0.55f + 0.05f / 6.0f, -0.04f - (1.0f - 0.7f / 6.0f) * w1, -0.15f - 2.0f / 6.0f}, 140},
        {leftWingtip, -1.0f, 1.0f, 5,
         {-0.55f + 0.05f * 5.0f / 6.0f, -0.04f + (1.0f - 3.5f / 6.0f) * w1, -0.15f - 2.0f * 5.0f / 6.0f},
         {-0.5f, -0.04f - 0.3f * w1, -2.15f}, 12},
        {rightWingtip, 1.0f, 1.0f, 5,
         {0.55f - 0.05f * 5.0f / 6.0f, -0.04f + (1.0f - 3.5f / 6.0f) * w1, -0.15f - 2.0f * 5.0f / 6.0f},
         {0.5f, -0.04f - 0.3f * w1, -2.15f}, 12},
        {rightWingtip, 1.0f, 0.56f, 0, {0.55f, -0.04f + w56, -0.15f},
         {0.55f - 0.05f / 6.0f, -0.04f - (1.0f - 0.7f / 6.0f) * w56, -0.15f - 1.472f / 6.0f}, 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " k " << c.intensity << " segment "
                                        << c.segment);
        TrailSegment s = WingTrailSegment(c.tip, c.side, c.intensity, c.segment);
        ExpectNear(s.a, c.a, 1e-5f);
        ExpectNear(s.d, c.d, 1e-5f);
        // The ribbon is vertical: each end is one upper and one lower corner.
        EXPECT_FLOAT_EQ(s.a.x, s.b.x);
        EXPECT_FLOAT_EQ(s.a.z, s.b.z);
        EXPECT_FLOAT_EQ(s.c.x, s.d.x);
        EXPECT_FLOAT_EQ(s.c.z, s.d.z);
        EXPECT_NEAR(s.a.y + s.b.y, 2.0f * c.tip.y, 1e-6f);
        EXPECT_EQ(s.color.r, 255);
        EXPECT_EQ(s.color.g, 255);
        EXPECT_EQ(s.color.b, 255);
        EXPECT_EQ(s.color.a, c.alpha);
    }
    // Each segment is fainter than the one before it.
    for (int i = 1; i < trailSegmentCount; i++) {
        EXPECT_LT(WingTrailSegment(leftWingtip, -1.0f, 1.0f, i).color.a,
                  WingTrailSegment(leftWingtip, -1.0f, 1.0f, i - 1).color.a);
    }
}

TEST(ShipExhaust, CubesShrinkFadeAndCoolWithAge) {
    struct Case {
        float life;
        float maxLife;
        float edgeFraction;
        Color color;
    };
    const Case cases[] = {
        {0.3f, 0.3f, 1.0f, {240, 230, 210, 200}},    // newborn: full size, warm white
        {0.75f, 1.0f, 0.875f, {240, 230, 210, 150}},
        {0.7f, 1.0f, 0.85f, {210, 195, 170, 140}},   // 0.7 itself is already tan
        {0.2f, 0.4f, 0.75f, {210, 195, 170, 100}},
        {0.4f, 1.0f, 0.7f, {180, 165, 145, 80}},
        {0.2f, 1.0f, 0.6f, {180, 165, 145, 40}},
        {0.001f, 1.0f, 0.5005f, {180, 165, 145, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life / c.maxLife);
        ExhaustParticle p = {};
        p.life = c.life;
        p.maxLife = c.maxLife;
        p.size = 0.04f;
        ExhaustLook look = ExhaustParticleLook(p);
        EXPECT_NEAR(look.edge, 0.04f * c.edgeFraction, 1e-6f);
        EXPECT_EQ(look.color.r, c.color.r);
        EXPECT_EQ(look.color.g, c.color.g);
        EXPECT_EQ(look.color.b, c.color.b);
        EXPECT_EQ(look.color.a, c.color.a);
    }
}

TEST(ShipPlacement, ThreeAheadAndHalfBelowWhateverTheRoll) {
    struct Case {
        Vector3 position;
        Vector3 target;
        Vector3 up;
        Vector3 ship;
    };
    const float r = 0.4375f;
    const Case cases[] = {
        {{1.0f, 2.0f, 10.0f}, {1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.5f, 7.0f}},
        {{1.0f, 2.0f, 10.0f}, {1.0f, 2.0f, 0.0f}, {-std::sin(r), std::cos(r), 0.0f},
         {1.0f, 1.5f, 7.0f}},
        {{0.0f, 0.0f, 0.0f}, {3.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.8f, 1.9f, 0.0f}},
        {{2.0f, -1.0f, 5.0f}, {2.0f, -1.0f, 4.0f}, {0.0f, 1.0f, 0.0f}, {2.0f, -1.5f, 2.0f}},
    };
    for (const Case& c : cases) {
        Camera3D camera = {};
        camera.position = c.position;
        camera.target = c.target;
        camera.up = c.up;
        camera.fovy = 60.0f;
        ExpectNear(ShipWorldPosition(camera), c.ship, 1e-5f);
    }
}

TEST(ShipPlacement, ModelTransformPointsTheNoseAlongTheView) {
    const Vector3 forwards[] = {
        {0.0f, 0.0f, -1.0f},
        {0.0f, 0.0f, 1.0f},
        Vector3Normalize({0.3f, -0.2f, -1.0f}),
        Vector3Normalize({-0.5f, 0.4f, -0.7f}),
    };
    const Vector3 ship = {1.0f, -2.0f, 3.0f};
    for (Vector3 f : forwards) {
        SCOPED_TRACE(testing::Message() << f.x << ", " << f.y << ", " << f.z);
        Matrix m = ShipTransform(f, ship, 0.0f, 0.0f, 0.0f);
        ExpectNear(Vector3Transform({0.0f, 0.0f, 0.0f}, m), ship, 1e-5f);
        ExpectNear(Vector3Transform({0.0f, 0.0f, 1.0f}, m), Vector3Add(ship, f), 1e-5f);
        // No tilt or roll: the wings stay level with world up.
        Vector3 wing = Vector3Subtract(Vector3Transform({1.0f, 0.0f, 0.0f}, m), ship);
        EXPECT_NEAR(wing.y, 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3DotProduct(wing, f), 0.0f, 1e-5f);
    }
}

TEST(ShipPlacement, TiltsAndRollTurnTheShipTheRightWay) {
    // Flying down the tunnel, toward -z: world +x is the screen's right.
    const Vector3 f = {0.0f, 0.0f, -1.0f};
    const Vector3 ship = {0.0f, 0.0f, 0.0f};
    const Vector3 plusXWing = {0.55f, 0.0f, 0.0f};
    const Vector3 nose = {0.0f, 0.0f, 0.7f};

    // The +x wing sits on the screen's left.
    Vector3 level = Vector3Transform(plusXWing, ShipTransform(f, ship, 0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(level.x, -0.55f, 1e-5f);

    // A positive bank (a move to the right) raises that left wing.
    Vector3 banked = Vector3Transform(plusXWing, ShipTransform(f, ship, 0.0f, 0.0f, 0.28f));
    EXPECT_GT(banked.y, 0.1f);
    EXPECT_LT(banked.x, 0.0f);

    // A positive pitch tilt dips the nose.
    Vector3 dipped = Vector3Transform(nose, ShipTransform(f, ship, 0.0f, 0.28f, 0.0f));
    EXPECT_LT(dipped.y, -0.1f);
    EXPECT_LT(dipped.z, 0.0f);

    // The barrel roll turns about the nose axis: the nose does not move, the wing does.
    Matrix half = ShipTransform(f, ship, 3.14159265f, 0.0f, 0.0f);
    ExpectNear(Vector3Transform(nose, half), {0.0f, 0.0f, -0.7f}, 1e-5f);
    ExpectNear(Vector3Transform(plusXWing, half), {0.55f, 0.0f, 0.0f}, 1e-5f);

    // The roll acts first, in the ship's own frame: with a bank on top, the
    // rolled wing still lies in the banked plane.
    Matrix bankOnly = ShipTransform(f, ship, 0.0f, 0.0f, 0.2f);
    Matrix rolledAndBanked = ShipTransform(f, ship, 3.14159265f, 0.0f, 0.2f);
    ExpectNear(Vector3Transform(plusXWing, rolledAndBanked),
               Vector3Transform({-0.55f, 0.0f, 0.0f}, bankOnly), 1e-5f);
}
