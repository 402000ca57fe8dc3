// The ship as drawn: shader and mesh on the GPU, its place and attitude on
// screen, the wingtip ribbons and the exhaust stream. Each scene is also saved
// as a picture in the build directory to be looked at.

#include "drawn_ship.h"

#include "read_back.h"
#include "render/tunnel.h"

#include "raymath.h"
#include "rlgl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int screenWidth = 800;
constexpr int screenHeight = 450;
constexpr Color background = {20, 22, 30, 255};

struct Pose {
    float bankTilt;
    float pitchTilt;
    float rollAngle;
};

struct Box {
    int count = 0;
    int minX = screenWidth, minY = screenHeight, maxX = -1, maxY = -1;
    double sumX = 0.0, sumY = 0.0;
    void Add(int x, int y) {
        count++;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        sumX += x;
        sumY += y;
    }
    double CentreX() const { return sumX / count; }
    double CentreY() const { return sumY / count; }
};

Camera3D LookDownTheTunnel(float roll = 0.0f) {
    Camera3D camera = {};
    camera.position = {0.0f, 0.0f, 10.0f};
    camera.target = {0.0f, 0.0f, 0.0f};
    camera.up = {-std::sin(roll), std::cos(roll), 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    return camera;
}

Color Pixel(const Image& image, int x, int y) {
    const unsigned char* p = static_cast<const unsigned char*>(image.data) + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool Lit(Color c) {
    return std::abs(c.r - background.r) + std::abs(c.g - background.g) +
               std::abs(c.b - background.b) > 40;
}

// The hull's gold edge lines and amber sheen.
bool Gold(Color c) { return c.r > 150 && c.g > 90 && c.b < 120 && c.r >= c.b + 80; }

class PlayerDrawGui : public testing::Test {
protected:
    static void SetUpTestSuite() {
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(screenWidth, screenHeight, "Dazo ship drawing");
        rlSetClipPlanes(0.01, 1000.0);
        target = LoadRenderTexture(screenWidth, screenHeight);
        ship = new DrawnShip();
        ship->Init();
    }

    static void TearDownTestSuite() {
        delete ship;
        ship = nullptr;
        UnloadRenderTexture(target);
        CloseWindow();
    }

    // Draws `frames` frames of the ship in a pose, ageing its exhaust in between,
    // and returns the last one.
    Image Render(Pose pose, int frames, Camera3D camera = LookDownTheTunnel(),
                 Tunnel* tunnel = nullptr, bool drawShip = true) {
        ship->exhaust.particles.clear();
        ship->bankTilt = pose.bankTilt;
        ship->pitchTilt = pose.pitchTilt;
        ship->rollAngle = pose.rollAngle;
        for (int i = 0; i < frames; i++) {
            if (i > 0) ship->exhaust.Age(1.0f / 60.0f);
            BeginDrawing();
            BeginTextureMode(target);
            ClearBackground(background);
            BeginMode3D(camera);
            if (tunnel != nullptr) {
                tunnel->Draw(camera, 180.0f, 120.0f, camera.position.z + 20.0f,
                             camera.position.z - 30.0f, static_cast<float>(GetTime()));
                tunnel->DrawDust(camera, static_cast<float>(GetTime()));
            }
            if (drawShip) ship->Draw(camera);
            EndMode3D();
            EndTextureMode();
            EndDrawing();
        }
        return ReadUpright(target.texture);
    }

    static void Save(const Image& image, const char* name) {
        std::string path = std::string(DAZO_BINARY_DIR) + "/" + name;
        ExportImage(image, path.c_str());
        // A close-up of the ship, three times larger, for a closer look.
        Image crop = ImageCopy(image);
        ImageCrop(&crop, {280.0f, 200.0f, 240.0f, 150.0f});
        ImageResizeNN(&crop, 720, 450);
        std::string closeUp = path.substr(0, path.size() - 4) + "_closeup.png";
        ExportImage(crop, closeUp.c_str());
        UnloadImage(crop);
    }

    static Box Find(const Image& image, bool (*test)(Color)) {
        Box box;
        for (int y = 0; y < image.height; y++) {
            for (int x = 0; x < image.width; x++) {
                if (test(Pixel(image, x, y))) box.Add(x, y);
            }
        }
        return box;
    }

    // Where a point of the ship's own frame lands on screen.
    static Vector2 OnScreen(Vector3 model, Pose pose, Camera3D camera = LookDownTheTunnel()) {
        Vector3 forward = Vector3Normalize(Vector3Subtract(camera.target, camera.position));
        Matrix m = ShipTransform(forward, ShipWorldPosition(camera), pose.rollAngle,
                                 pose.pitchTilt, pose.bankTilt);
        return GetWorldToScreenEx(Vector3Transform(model, m), camera, screenWidth, screenHeight);
    }

    static DrawnShip* ship;
    static RenderTexture2D target;
};

DrawnShip* PlayerDrawGui::ship = nullptr;
RenderTexture2D PlayerDrawGui::target = {};

TEST_F(PlayerDrawGui, ShaderAndMeshAreOnTheGpu) {
    EXPECT_NE(ship->renderer.shipShader.id, rlGetShaderIdDefault());
    EXPECT_GE(ship->renderer.timeLoc, 0);
    EXPECT_GE(ship->renderer.viewDirLoc, 0);
    EXPECT_GE(ship->renderer.shipHueLoc, 0);
    EXPECT_EQ(ship->renderer.shipMaterial.shader.id, ship->renderer.shipShader.id);
    EXPECT_NE(ship->renderer.shipMesh.vaoId, 0u);
    EXPECT_EQ(ship->renderer.shipMesh.vertexCount, 42);
}

TEST_F(PlayerDrawGui, LevelShipSitsBelowTheViewCentreWithGoldEdges) {
    const Pose level = {0.0f, 0.0f, 0.0f};
    Image image = Render(level, 1);
    Save(image, "player_level.png");
    Box gold = Find(image, Gold);
    ASSERT_GT(gold.count, 30);
    // 3 ahead and 0.5 below the camera: centred left to right, under the middle.
    Vector2 centre = OnScreen({0.0f, 0.0f, 0.0f}, level);
    EXPECT_NEAR(centre.x, 400.0f, 0.5f);
    EXPECT_GT(centre.y, 250.0f);
    EXPECT_NEAR(gold.CentreX(), 400.0, 8.0);
    EXPECT_NEAR(gold.CentreY(), centre.y, 25.0);
    // A flat dart seen from just behind and above: wide, not tall.
    EXPECT_GT(gold.maxX - gold.minX, 2 * (gold.maxY - gold.minY));
    // No lean, no ribbons: nothing lit far behind the wingtips.
    Vector2 trailMiddle = OnScreen({-0.525f, -0.04f, -1.15f}, {0.28f, 0.0f, 0.0f});
    EXPECT_FALSE(Lit(Pixel(image, static_cast<int>(trailMiddle.x), static_cast<int>(trailMiddle.y))));
    UnloadImage(image);
}

TEST_F(PlayerDrawGui, RightBankRaisesTheLeftWingAndShowsTheRibbons) {
    const Pose bank = {0.28f, 0.05f, 0.0f};
    Image image = Render(bank, 1);
    Save(image, "player_bank.png");
    Box gold = Find(image, Gold);
    ASSERT_GT(gold.count, 30);
    // Leaning into a move to the right: the screen-left wing rises.
    Box left;
    Box right;
    for (int y = 0; y < screenHeight; y++) {
        for (int x = 0; x < screenWidth; x++) {
            if (!Gold(Pixel(image, x, y))) continue;
            if (x < 370) left.Add(x, y);
            if (x > 430) right.Add(x, y);
        }
    }
    ASSERT_GT(left.count, 5);
    ASSERT_GT(right.count, 5);
    EXPECT_LT(left.CentreY() + 5.0, right.CentreY());
    // Full intensity ribbons behind both wingtips.
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side);
        Vector2 p = OnScreen({side * 0.525f, -0.04f, -1.15f}, bank);
        ASSERT_TRUE(p.x >= 0 && p.x < screenWidth && p.y >= 0 && p.y < screenHeight);
        EXPECT_TRUE(Lit(Pixel(image, static_cast<int>(p.x), static_cast<int>(p.y))));
    }
    UnloadImage(image);
}

TEST_F(PlayerDrawGui, BarrelRollTurnsTheShipAboutItsNose) {
    struct Case {
        const char* file;
        float roll;
        bool tall;
    };
    const Case cases[] = {
        {"player_roll_quarter.png", 1.5707964f, true},
        {"player_roll_half.png", 3.1415927f, false},  // upside down, still drawn: culling is off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Image image = Render({0.0f, 0.0f, c.roll}, 1);
        Save(image, c.file);
        Box lit = Find(image, Lit);
        ASSERT_GT(lit.count, 40);
        int width = lit.maxX - lit.minX;
        int height = lit.maxY - lit.minY;
        if (c.tall) {
            EXPECT_GT(height, width);
        } else {
            EXPECT_GT(width, 2 * height);
        }
        UnloadImage(image);
    }
    // Mid-roll with a bank, for the eye: the ribbons roll with the ship.
    Image image = Render({0.25f, 0.1f, 2.2f}, 24);
    Save(image, "player_midroll.png");
    UnloadImage(image);
}

TEST_F(PlayerDrawGui, ShipStaysLevelWithWorldUpWhenTheViewRolls) {
    // The ship's attitude comes from the view direction only, so under a
    // rolled camera its wings stay level in the world and look tilted on screen.
    const float roll = 0.4375f;
    Camera3D rolled = LookDownTheTunnel(roll);
    Image image = Render({0.0f, 0.0f, 0.0f}, 1, rolled);
    Save(image, "player_rolled_view.png");
    Vector2 left = OnScreen({-0.55f, -0.04f, -0.15f}, {0.0f, 0.0f, 0.0f}, rolled);
    Vector2 right = OnScreen({0.55f, -0.04f, -0.15f}, {0.0f, 0.0f, 0.0f}, rolled);
    float screenAngle = std::atan2(right.y - left.y, right.x - left.x);
    EXPECT_GT(std::fabs(std::fabs(screenAngle) - 3.1415927f), 0.3f);
    // And it is still where its centre projects.
    Box lit = Find(image, Lit);
    ASSERT_GT(lit.count, 30);
    Vector2 centre = OnScreen({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, rolled);
    EXPECT_NEAR(lit.CentreX(), centre.x, 30.0);
    EXPECT_NEAR(lit.CentreY(), centre.y, 30.0);
    UnloadImage(image);
}

TEST_F(PlayerDrawGui, ExhaustStreamsBackFromTheShip) {
    const Pose level = {0.0f, 0.0f, 0.0f};
    Image first = Render(level, 1);
    Image stream = Render(level, 30);
    Save(stream, "player_exhaust.png");
    // About 50 cubes alive after half a second; they leave the ship toward the
    // camera and show up well outside the hull's own area.
    EXPECT_GT(ship->exhaust.particles.size(), 30u);
    EXPECT_LT(ship->exhaust.particles.size(), 80u);
    // The hull spans rows 299 to 328; new cubes are born up to 0.05 below its
    // centre and reach row 330, so the box leaves a margin under the hull.
    auto outsideHull = [](const Image& image) {
        int count = 0;
        for (int y = 0; y < screenHeight; y++) {
            for (int x = 0; x < screenWidth; x++) {
                bool nearShip = std::abs(x - 400) < 110 && y > 240 && y < 345;
                if (!nearShip && Lit(Pixel(image, x, y))) count++;
            }
        }
        return count;
    };
    EXPECT_EQ(outsideHull(first), 0);
    EXPECT_GT(outsideHull(stream), 20);
    UnloadImage(first);
    UnloadImage(stream);
}

TEST_F(PlayerDrawGui, ShipShowsOverTheTunnelInABankAndMidRoll) {
    // The camera placed as in a run: at the ship's offset in the rolled cross-section.
    const float z = -20.0f;
    const Vector2 offset = {1.0f, 0.8f};
    Camera3D camera = LookDownTheTunnel();
    camera.position = Tunnel::PlaceInCrossSection(offset.x, offset.y, z);
    camera.target = Tunnel::PlaceInCrossSection(offset.x, offset.y, z - 10.0f);
    camera.up = {-std::sin(Tunnel::GetRoll(z)), std::cos(Tunnel::GetRoll(z)), 0.0f};
    Tunnel tunnel;
    tunnel.Init();
    struct Case {
        const char* file;
        Pose pose;
    };
    const Case cases[] = {
        {"player_tunnel_bank.png", {0.28f, -0.1f, 0.0f}},
        {"player_tunnel_midroll.png", {0.2f, 0.0f, 2.4f}},
    };
    // The walls have yellow streaks of their own: count the hull's gold against
    // the same view without the ship.
    auto goldNear = [](const Image& image, Vector2 centre) {
        int count = 0;
        for (int y = 0; y < screenHeight; y++) {
            for (int x = 0; x < screenWidth; x++) {
                bool close = std::fabs(x - centre.x) < 120.0f && std::fabs(y - centre.y) < 80.0f;
                if (close && Gold(Pixel(image, x, y))) count++;
            }
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Image image = Render(c.pose, 20, camera, &tunnel);
        Image empty = Render(c.pose, 1, camera, &tunnel, false);
        Save(image, c.file);
        Vector2 centre = OnScreen({0.0f, 0.0f, 0.0f}, c.pose, camera);
        EXPECT_GT(goldNear(image, centre), goldNear(empty, centre) + 100);
        UnloadImage(image);
        UnloadImage(empty);
    }
}

TEST_F(PlayerDrawGui, HullShaderLightsFacesByViewEdgeAndFiber) {
    // A tiny quad of the hull's own frame, blown up to fill the middle of the
    // picture, with a chosen normal, edge marker, model x and clock. The view
    // looks down -z, and the ship's view direction points back along +z.
    struct Case {
        const char* what;
        Vector3 normal;
        unsigned char alpha;   // 0 on the edge lines
        float time;
        float fiberPhase;      // 60 x + 3 t at the sampled point: 3π/2 puts it between fibers
        Color expected;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        // Head-on: no rim, only the dark base, the amber wash and a little cool reflection.
        {"head-on", {0.0f, 0.0f, 1.0f}, 255, pi / 2.0f, 1.5f * pi, {34, 29, 18, 255}},
        // On the edge lines the gold breathes between 1.0 and 0.1 of full.
        {"edge at full breath", {0.0f, 0.0f, 1.0f}, 0, pi / 2.0f / 1.1f, 1.5f * pi, {255, 227, 43, 255}},
        {"edge at low breath", {0.0f, 0.0f, 1.0f}, 0, 1.5f * pi / 1.1f, 1.5f * pi, {60, 49, 20, 255}},
        // Seen edge-on the rim is full; an up-facing normal shifts the iridescence toward red.
        {"edge-on, sideways normal", {1.0f, 0.0f, 0.0f}, 255, pi / 2.0f, 1.5f * pi, {167, 236, 49, 255}},
        {"edge-on, upward normal", {0.0f, 1.0f, 0.0f}, 255, pi / 2.0f, 1.5f * pi, {241, 236, 49, 255}},
        // Tilted 45 degrees: the reflection of the cool sky is at its brightest.
        {"sky reflection", {0.0f, 0.7071068f, 0.7071068f}, 255, pi / 2.0f, 1.5f * pi, {59, 54, 44, 255}},
        // On a fiber: gold plus the crimson pulse.
        {"on a fiber", {0.0f, 0.0f, 1.0f}, 255, pi / 2.0f, 0.5f * pi, {255, 136, 125, 255}},
    };
    Camera3D camera = {};
    camera.position = {0.0f, 0.0f, 5.0f};
    camera.target = {0.0f, 0.0f, 0.0f};
    camera.up = {0.0f, 1.0f, 0.0f};
    camera.fovy = 4.0f;
    camera.projection = CAMERA_ORTHOGRAPHIC;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float x0 = (c.fiberPhase - 3.0f * c.time) / 60.0f;
        const float h = 0.001f;
        const Vector3 corners[6] = {{x0 - h, -h, 0.0f}, {x0 + h, -h, 0.0f}, {x0 + h, h, 0.0f},
                                    {x0 - h, -h, 0.0f}, {x0 + h, h, 0.0f},  {x0 - h, h, 0.0f}};
        Mesh quad = {};
        quad.vertexCount = 6;
        quad.triangleCount = 2;
        quad.vertices = static_cast<float*>(malloc(6 * 3 * sizeof(float)));
        quad.texcoords = static_cast<float*>(calloc(6 * 2, sizeof(float)));
        quad.normals = static_cast<float*>(malloc(6 * 3 * sizeof(float)));
        quad.colors = static_cast<unsigned char*>(malloc(6 * 4));
        for (int v = 0; v < 6; v++) {
            quad.vertices[v * 3] = corners[v].x;
            quad.vertices[v * 3 + 1] = corners[v].y;
            quad.vertices[v * 3 + 2] = corners[v].z;
            quad.normals[v * 3] = c.normal.x;
            quad.normals[v * 3 + 1] = c.normal.y;
            quad.normals[v * 3 + 2] = c.normal.z;
            quad.colors[v * 4] = quad.colors[v * 4 + 1] = quad.colors[v * 4 + 2] = 255;
            quad.colors[v * 4 + 3] = c.alpha;
        }
        UploadMesh(&quad, false);
        Matrix blowUp = MatrixMultiply(MatrixTranslate(-x0, 0.0f, 0.0f), MatrixScale(1000.0f, 1000.0f, 1.0f));

        Vector3 viewDir = {0.0f, 0.0f, 1.0f};
        float hue = 45.0f;
        BeginDrawing();
        BeginTextureMode(target);
        ClearBackground(BLACK);
        BeginMode3D(camera);
        SetShaderValue(ship->renderer.shipShader, ship->renderer.timeLoc, &c.time, SHADER_UNIFORM_FLOAT);
        SetShaderValue(ship->renderer.shipShader, ship->renderer.viewDirLoc, &viewDir, SHADER_UNIFORM_VEC3);
        SetShaderValue(ship->renderer.shipShader, ship->renderer.shipHueLoc, &hue, SHADER_UNIFORM_FLOAT);
        rlDisableBackfaceCulling();
        DrawMesh(quad, ship->renderer.shipMaterial, blowUp);
        rlEnableBackfaceCulling();
        EndMode3D();
        EndTextureMode();
        EndDrawing();
        Image image = LoadImageFromTexture(target.texture);
        ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
        Color got = Pixel(image, screenWidth / 2, screenHeight / 2);
        EXPECT_NEAR(got.r, c.expected.r, 4);
        EXPECT_NEAR(got.g, c.expected.g, 4);
        EXPECT_NEAR(got.b, c.expected.b, 4);
        UnloadImage(image);
        UnloadMesh(quad);
    }
}

}  // namespace
