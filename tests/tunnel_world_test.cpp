// The tunnel's pure parts: the tube mesh as built on the CPU, and the dust motes'
// placement, recycling, fade, shimmer and pulse. No window needed.

#include "render/tunnel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr float twoPi = 6.28318530718f;

// A CPU-only mesh is released with free, as UnloadMesh would after a GPU upload.
struct CpuMesh {
    Mesh mesh;
    explicit CpuMesh(Mesh m) : mesh(m) {}
    ~CpuMesh()
    {
        free(mesh.vertices);
        free(mesh.texcoords);
        free(mesh.normals);
        free(mesh.indices);
    }
    CpuMesh(const CpuMesh&) = delete;
    CpuMesh& operator=(const CpuMesh&) = delete;

    Vector3 Position(int i) const { return {mesh.vertices[3 * i], mesh.vertices[3 * i + 1], mesh.vertices[3 * i + 2]}; }
    Vector3 Normal(int i) const { return {mesh.normals[3 * i], mesh.normals[3 * i + 1], mesh.normals[3 * i + 2]}; }
    Vector2 Uv(int i) const { return {mesh.texcoords[2 * i], mesh.texcoords[2 * i + 1]}; }
};

Vector3 Sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The rings the game draws: all of them up to 25 units ahead of the camera, then ever
// fewer, each stride starting on a multiple of itself, and both ends of each half.
TEST(TunnelTube, DrawnRingsThinOutWithDepth)
{
    constexpr float spacing = 220.0f / 300.0f;
    int horizon = Tunnel::FogHorizonRing();
    std::vector<int> nearRings = Tunnel::LodRings(0, horizon);
    std::vector<int> farRings = Tunnel::LodRings(horizon, 300);
    EXPECT_EQ(nearRings.front(), 0);
    EXPECT_EQ(nearRings.back(), horizon);
    EXPECT_EQ(farRings.front(), horizon);
    EXPECT_EQ(farRings.back(), 300);
    for (const std::vector<int>* rings : {&nearRings, &farRings}) {
        for (size_t i = 1; i < rings->size(); i++) {
            int a = (*rings)[i - 1];
            int b = (*rings)[i];
            float depth = static_cast<float>(a) * spacing - 20.0f;
            EXPECT_LT(a, b);
            if (depth < 25.0f) {
                EXPECT_EQ(b - a, 1) << "ring " << a;
            }
            // Never wider than the widest stride, and never narrower further out.
            EXPECT_LE(b - a, 32) << "ring " << a;
            if (i >= 2 && b != rings->back()) {
                EXPECT_GE(b - a, a - (*rings)[i - 2]) << "ring " << a;
            }
        }
    }
    // The point of it: far fewer rings than the tube's 300.
    EXPECT_LT(nearRings.size() + farRings.size(), 120u);
}

TEST(TunnelTube, GameTubeHasTheCountsAndEndVertices)
{
    CpuMesh tube(Tunnel::BuildTubeMesh(6.0f, 200.0f, 20.0f, 300, 32));
    ASSERT_EQ(tube.mesh.vertexCount, 9933);
    ASSERT_EQ(tube.mesh.triangleCount, 19200);
    EXPECT_EQ(tube.mesh.colors, nullptr);
    EXPECT_EQ(tube.mesh.tangents, nullptr);
    EXPECT_EQ(tube.mesh.texcoords2, nullptr);
    EXPECT_EQ(tube.mesh.vaoId, 0u);  // not uploaded

    Vector3 first = tube.Position(0);
    EXPECT_FLOAT_EQ(first.x, 6.0f);
    EXPECT_FLOAT_EQ(first.y, 0.0f);
    EXPECT_FLOAT_EQ(first.z, 20.0f);
    Vector3 firstNormal = tube.Normal(0);
    EXPECT_FLOAT_EQ(firstNormal.x, -1.0f);
    EXPECT_NEAR(firstNormal.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(firstNormal.z, 0.0f);
    EXPECT_FLOAT_EQ(tube.Uv(0).x, 0.0f);
    EXPECT_FLOAT_EQ(tube.Uv(0).y, 0.0f);

    Vector3 last = tube.Position(9932);
    EXPECT_NEAR(last.x, 6.0f, 1e-5f);
    EXPECT_NEAR(last.y, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(last.z, -200.0f);
    EXPECT_FLOAT_EQ(tube.Uv(9932).x, 1.0f);
    EXPECT_FLOAT_EQ(tube.Uv(9932).y, 1.0f);

    // Rings 220 / 300 units apart, ring-major with 33 vertices a ring.
    EXPECT_NEAR(tube.Position(33).z - tube.Position(0).z, -220.0f / 300.0f, 1e-5f);
    EXPECT_FLOAT_EQ(tube.Position(33 * 150).z, 20.0f - 110.0f);
    // The seam closes: segment 32 repeats segment 0's position at u = 1.
    for (int ring : {0, 1, 150, 300}) {
        Vector3 a = tube.Position(ring * 33);
        Vector3 b = tube.Position(ring * 33 + 32);
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_EQ(a.z, b.z);
        EXPECT_FLOAT_EQ(tube.Uv(ring * 33 + 32).x, 1.0f);
    }
}

TEST(TunnelTube, EveryVertexLiesOnTheWallWithItsNormalAtTheAxis)
{
    CpuMesh tube(Tunnel::BuildTubeMesh(6.0f, 200.0f, 20.0f, 300, 32));
    for (int a = 0; a <= 300; a++) {
        for (int k = 0; k <= 32; k++) {
            int i = a * 33 + k;
            Vector3 p = tube.Position(i);
            Vector3 n = tube.Normal(i);
            Vector2 uv = tube.Uv(i);
            ASSERT_NEAR(std::hypot(p.x, p.y), 6.0f, 1e-4f) << "vertex " << i;
            ASSERT_NEAR(p.z, 20.0f - (a / 300.0f) * 220.0f, 1e-4f) << "vertex " << i;
            // Unit length, in the cross-section, and pointing back at the axis.
            ASSERT_NEAR(std::hypot(n.x, n.y), 1.0f, 1e-5f);
            ASSERT_EQ(n.z, 0.0f);
            ASSERT_NEAR(n.x, -p.x / 6.0f, 1e-5f);
            ASSERT_NEAR(n.y, -p.y / 6.0f, 1e-5f);
            ASSERT_NEAR(uv.x, k / 32.0f, 1e-6f);
            ASSERT_NEAR(uv.y, a / 300.0f, 1e-6f);
            float theta = uv.x * twoPi;
            ASSERT_NEAR(p.x, 6.0f * cosf(theta), 1e-4f);
            ASSERT_NEAR(p.y, 6.0f * sinf(theta), 1e-4f);
        }
    }
}

TEST(TunnelTube, TrianglesWindOutwardAndCoverEachQuad)
{
    CpuMesh tube(Tunnel::BuildTubeMesh(6.0f, 200.0f, 20.0f, 300, 32));
    const unsigned short* idx = tube.mesh.indices;
    // The first quad, as the construction rule gives it.
    const unsigned short firstQuad[6] = {0, 33, 1, 1, 33, 34};
    for (int i = 0; i < 6; i++) EXPECT_EQ(idx[i], firstQuad[i]);
    // The last quad: ring 299, segment 31.
    int b = 299 * 33 + 31;
    const int lastQuad[6] = {b, b + 33, b + 1, b + 1, b + 33, b + 34};
    for (int i = 0; i < 6; i++) EXPECT_EQ(idx[3 * 19200 - 6 + i], lastQuad[i]);

    for (int t = 0; t < tube.mesh.triangleCount; t++) {
        int i0 = idx[3 * t];
        int i1 = idx[3 * t + 1];
        int i2 = idx[3 * t + 2];
        ASSERT_LT(i0, 9933);
        ASSERT_LT(i1, 9933);
        ASSERT_LT(i2, 9933);
        Vector3 p0 = tube.Position(i0);
        Vector3 p1 = tube.Position(i1);
        Vector3 p2 = tube.Position(i2);
        // Counter-clockwise seen from outside the tube: the face normal points away
        // from the axis, so from inside every face is a back face (culling goes off).
        Vector3 face = Cross(Sub(p1, p0), Sub(p2, p0));
        Vector3 centre = {(p0.x + p1.x + p2.x) / 3.0f, (p0.y + p1.y + p2.y) / 3.0f, 0.0f};
        ASSERT_GT(face.x * centre.x + face.y * centre.y, 0.0f) << "triangle " << t;
    }
}

TEST(TunnelTube, SmallTubeFollowsTheSameRules)
{
    // One ring of three segments: 2 x 4 vertices, 6 triangles.
    CpuMesh tube(Tunnel::BuildTubeMesh(1.0f, 10.0f, 2.0f, 1, 3));
    ASSERT_EQ(tube.mesh.vertexCount, 8);
    ASSERT_EQ(tube.mesh.triangleCount, 6);
    EXPECT_FLOAT_EQ(tube.Position(0).z, 2.0f);
    EXPECT_FLOAT_EQ(tube.Position(4).z, -10.0f);
    EXPECT_NEAR(tube.Position(1).x, cosf(twoPi / 3.0f), 1e-6f);
    EXPECT_NEAR(tube.Position(1).y, sinf(twoPi / 3.0f), 1e-6f);
    const unsigned short expected[18] = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7};
    for (int i = 0; i < 18; i++) EXPECT_EQ(tube.mesh.indices[i], expected[i]) << i;
}

// ---------------------------------------------------------------- dust

// The mote's offset from the tunnel axis, measured in the rolled cross-section.
Vector2 LocalOffset(const DustMote& mote)
{
    Vector2 c = Tunnel::GetCenter(mote.position.z);
    float r = Tunnel::GetRoll(mote.position.z);
    float dx = mote.position.x - c.x;
    float dy = mote.position.y - c.y;
    return Vector2{dx * cosf(r) + dy * sinf(r), -dx * sinf(r) + dy * cosf(r)};
}

void ExpectFreshMote(const DustMote& mote, float cameraZ)
{
    float ahead = cameraZ - mote.position.z;
    EXPECT_GE(ahead, 5.0f);
    EXPECT_LE(ahead, 70.0f);
    EXPECT_NEAR(ahead, std::round(ahead), 1e-3f * std::max(1.0f, std::fabs(cameraZ)));
    Vector2 local = LocalOffset(mote);
    float d = std::hypot(local.x, local.y);
    EXPECT_GE(d, 0.5f - 1e-3f);
    EXPECT_LE(d, 4.5f + 1e-3f);
    EXPECT_GE(mote.size, 0.02f - 1e-6f);
    EXPECT_LE(mote.size, 0.08f + 1e-6f);
    EXPECT_GE(mote.phase, 0.0f);
    EXPECT_LE(mote.phase, 6.28f + 1e-6f);
    EXPECT_GE(mote.color.r, 180);
    EXPECT_GE(mote.color.g, 160);
    EXPECT_LE(mote.color.g, 230);
    EXPECT_GE(mote.color.b, 140);
    EXPECT_LE(mote.color.b, 200);
    EXPECT_EQ(mote.color.a, 200);
}

TEST(TunnelDust, RespawnDrawsItsRandomNumbersInOrder)
{
    const float cameraZ = -123.0f;
    for (unsigned int seed : {1u, 7u, 4242u}) {
        SetRandomSeed(seed);
        DustMote mote = {};
        Tunnel::RespawnDust(mote, cameraZ);

        // The same stream drawn by hand, in the order the mote is built.
        SetRandomSeed(seed);
        float z = cameraZ - GetRandomValue(5, 70);
        float a = GetRandomValue(0, 628) / 100.0f;
        float d = GetRandomValue(5, 45) / 10.0f;
        float size = GetRandomValue(2, 8) / 100.0f;
        float phase = GetRandomValue(0, 628) / 100.0f;
        int red = GetRandomValue(180, 255);
        int green = GetRandomValue(160, 230);
        int blue = GetRandomValue(140, 200);

        Vector3 expected = Tunnel::PlaceInCrossSection(d * cosf(a), d * sinf(a), z);
        EXPECT_FLOAT_EQ(mote.position.z, z);
        EXPECT_NEAR(mote.position.x, expected.x, 1e-5f);
        EXPECT_NEAR(mote.position.y, expected.y, 1e-5f);
        EXPECT_FLOAT_EQ(mote.size, size);
        EXPECT_FLOAT_EQ(mote.phase, phase);
        EXPECT_EQ(mote.color.r, red);
        EXPECT_EQ(mote.color.g, green);
        EXPECT_EQ(mote.color.b, blue);
        EXPECT_EQ(mote.color.a, 200);
    }
}

TEST(TunnelDust, RespawnStaysInsideItsRanges)
{
    SetRandomSeed(99);
    const float cameraZs[] = {9.8f, 0.0f, -35.0f, -1000.0f, 250.0f};
    for (float cameraZ : cameraZs) {
        for (int i = 0; i < 400; i++) {
            DustMote mote = {};
            Tunnel::RespawnDust(mote, cameraZ);
            ExpectFreshMote(mote, cameraZ);
            if (testing::Test::HasFailure()) return;
        }
    }
}

TEST(TunnelDust, FirstFramePlacesEveryMoteAheadOfTheCamera)
{
    auto tunnel = std::make_unique<Tunnel>();  // no Init: the dust needs no window
    EXPECT_FALSE(tunnel->IsDustInitialized());
    const float cameraZ = 9.8f;
    tunnel->UpdateDust(cameraZ);
    EXPECT_TRUE(tunnel->IsDustInitialized());
    const DustMote* dust = tunnel->GetDust();
    for (int i = 0; i < Tunnel::dustCount; i++) {
        SCOPED_TRACE("mote " + std::to_string(i));
        ExpectFreshMote(dust[i], cameraZ);
    }

    // Standing still recycles nothing.
    DustMote before[Tunnel::dustCount];
    std::copy(dust, dust + Tunnel::dustCount, before);
    tunnel->UpdateDust(cameraZ);
    for (int i = 0; i < Tunnel::dustCount; i++) {
        EXPECT_EQ(dust[i].position.z, before[i].position.z);
        EXPECT_EQ(dust[i].position.x, before[i].position.x);
    }
}

TEST(TunnelDust, NewRunRespawnsEveryMoteLeftFarAhead)
{
    auto tunnel = std::make_unique<Tunnel>();
    // A long run: the camera flies on at the top pace and the motes keep up.
    float z = 9.8f;
    for (int frame = 0; frame < 5000; frame++) {
        tunnel->UpdateDust(z);
        z -= 0.55f;
    }
    const DustMote* dust = tunnel->GetDust();
    for (int i = 0; i < Tunnel::dustCount; i++) {
        ASSERT_LE(dust[i].position.z, z + 0.55f + 5.0f);
        ASSERT_GE(dust[i].position.z, z + 0.55f - 75.0f);
    }
    // The new run's first frame puts the camera back at the start.
    tunnel->UpdateDust(9.8f);
    for (int i = 0; i < Tunnel::dustCount; i++) {
        SCOPED_TRACE("mote " + std::to_string(i));
        ExpectFreshMote(dust[i], 9.8f);
    }
}

TEST(TunnelDust, RecyclingBoundariesAreExclusive)
{
    auto tunnel = std::make_unique<Tunnel>();
    tunnel->UpdateDust(0.0f);  // motes at whole depths between -70 and -5
    const DustMote* dust = tunnel->GetDust();
    const float z0 = dust[0].position.z;

    // Exactly 5 behind the camera: kept. A hair more: respawned.
    tunnel->UpdateDust(z0 - 5.0f);
    EXPECT_EQ(dust[0].position.z, z0);
    tunnel->UpdateDust(z0 - 5.25f);
    EXPECT_NE(dust[0].position.z, z0);
    ExpectFreshMote(dust[0], z0 - 5.25f);

    // Exactly 75 ahead: kept (and not drawn, its fade is 0). Beyond: respawned.
    const float z1 = dust[1].position.z;
    tunnel->UpdateDust(z1 + 75.0f);
    EXPECT_EQ(dust[1].position.z, z1);
    tunnel->UpdateDust(z1 + 75.5f);
    EXPECT_NE(dust[1].position.z, z1);
}

TEST(TunnelDust, FadeAndAlphaByDepthDistance)
{
    struct FadeCase {
        float dz;
        float fade;
        bool drawn;
        int alpha;  // of a mote with alpha 200
    };
    const FadeCase cases[] = {
        {75.0f, 0.0f, false, 0},     {80.0f, -1.0f / 7.0f, false, 0}, {57.5f, 0.5f, true, 100},
        {40.0f, 1.0f, true, 200},    {20.0f, 1.0f, true, 200},        {3.0f, 1.0f, true, 200},
        {4.0f, 1.0f, true, 200},     {1.5f, 0.5f, true, 100},         {2.0f, 2.0f / 3.0f, true, 133},
        {0.0f, 0.0f, false, 0},      {47.0f, 0.8f, true, 160},        {74.0f, 1.0f / 35.0f, true, 5},
    };
    DustMote mote = {};
    mote.color = Color{200, 190, 170, 200};
    for (const FadeCase& c : cases) {
        SCOPED_TRACE("dz " + std::to_string(c.dz));
        float fade = Tunnel::DustFade(c.dz);
        EXPECT_NEAR(fade, c.fade, 1e-5f);
        EXPECT_EQ(fade > 0.0f, c.drawn);
        if (c.drawn) {
            Color drawn = Tunnel::DustDrawColor(mote, fade);
            EXPECT_EQ(drawn.a, c.alpha);
            EXPECT_EQ(drawn.r, 200);
            EXPECT_EQ(drawn.g, 190);
            EXPECT_EQ(drawn.b, 170);
        }
    }
}

TEST(TunnelDust, ShimmerAndPulseStayWithinTheirBounds)
{
    DustMote mote = {};
    mote.position = Vector3{1.0f, -2.0f, -30.0f};
    mote.size = 0.05f;
    mote.phase = 1.3f;
    float minEdge = 1.0f;
    float maxEdge = 0.0f;
    for (int i = 0; i < 2000; i++) {
        float t = i * 0.01f;
        Vector3 c = Tunnel::DustDrawCenter(mote, t);
        EXPECT_NEAR(c.x, 1.0f + 0.01f * cosf(0.5f * t + 1.3f * mote.phase), 1e-6f);
        EXPECT_NEAR(c.y, -2.0f + 0.02f * sinf(0.8f * t + mote.phase), 1e-6f);
        EXPECT_EQ(c.z, -30.0f);
        float edge = Tunnel::DustEdge(mote, t);
        minEdge = std::min(minEdge, edge);
        maxEdge = std::max(maxEdge, edge);
    }
    // The stored position never moves.
    EXPECT_EQ(mote.position.x, 1.0f);
    EXPECT_EQ(mote.position.y, -2.0f);
    // The edge pulses between 0.4 and 1.0 times the size.
    EXPECT_NEAR(minEdge, 0.4f * 0.05f, 1e-4f);
    EXPECT_NEAR(maxEdge, 1.0f * 0.05f, 1e-4f);
    EXPECT_NEAR(Tunnel::DustEdge(mote, 0.0f), (0.3f * sinf(1.3f) + 0.7f) * 0.05f, 1e-7f);
}

}  // namespace
