// The tunnel on the GPU: the glyph atlas read back pixel by pixel, frames of the tube
// drawn from the run's camera along the path, the hue blend and the fog checked
// against the same formulas on the CPU, and the game's tunnel shader checked against
// the straightforward reference under tests/reference. Needs a display.

#include "image_quality.h"
#include "read_back.h"
#include "tube_rig.h"
#include "render/tunnel.h"

#include "rlgl.h"
#include "render/shader_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int frameWidth = 800;
constexpr int frameHeight = 450;

std::string OutputPath(const std::string& name)
{
    return std::string(DAZO_BINARY_DIR) + "/tunnel_screens/" + name;
}

// The camera as a run places it with the ship centred: on the axis, looking 10 ahead.
Camera3D RunCamera(float z)
{
    Camera3D camera = {};
    camera.position = Tunnel::PlaceInCrossSection(0.0f, 0.0f, z);
    camera.target = Tunnel::PlaceInCrossSection(0.0f, 0.0f, z - 10.0f);
    float r = Tunnel::GetRoll(z);
    camera.up = Vector3{-sinf(r), cosf(r), 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    return camera;
}

struct Rgb {
    float r, g, b;
};

// The shaders' hsvToRgb on the CPU.
Rgb HsvToRgb(float h, float s, float v)
{
    float h6 = fmodf(h, 360.0f);
    if (h6 < 0.0f) h6 += 360.0f;
    h6 /= 60.0f;
    float c = v * s;
    float x = c * (1.0f - fabsf(fmodf(h6, 2.0f) - 1.0f));
    float m = v - c;
    Rgb rgb;
    if (h6 < 1.0f) rgb = {c, x, 0.0f};
    else if (h6 < 2.0f) rgb = {x, c, 0.0f};
    else if (h6 < 3.0f) rgb = {0.0f, c, x};
    else if (h6 < 4.0f) rgb = {0.0f, x, c};
    else if (h6 < 5.0f) rgb = {x, 0.0f, c};
    else rgb = {c, 0.0f, x};
    return Rgb{rgb.r + m, rgb.g + m, rgb.b + m};
}

// The wall's hue between the two gates, the short way round the colour circle.
float LocalHue(float wz, float behindHue, float aheadHue, float behindGateZ, float aheadGateZ)
{
    float gap = std::max(behindGateZ - aheadGateZ, 0.001f);
    float f = std::clamp((wz - aheadGateZ) / gap, 0.0f, 1.0f);
    float d = behindHue - aheadHue;
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    float hue = aheadHue + d * f;
    if (hue < 0.0f) hue += 360.0f;
    if (hue >= 360.0f) hue -= 360.0f;
    return hue;
}

float FogFactor(float dz)
{
    return std::clamp(1.0f - expf(-0.0006f * dz * dz), 0.0f, 1.0f);
}

Rgb FogColour(float hue, float time)
{
    float breath = 0.55f + 0.45f * sinf(time * 1.1f);
    Rgb tint = HsvToRgb(hue, 0.55f, 0.07f);
    float k = 0.7f + 0.4f * breath;
    return Rgb{0.015f + tint.r * k, 0.01f + tint.g * k, 0.03f + tint.b * k};
}

struct Pixel {
    int r, g, b, a;
};

// A frame read back top-down, as it appears on screen.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    Pixel At(int x, int y) const
    {
        const unsigned char* p = &rgba[4 * (static_cast<size_t>(y) * width + x)];
        return Pixel{p[0], p[1], p[2], p[3]};
    }
};

Frame ReadBack(Texture2D texture)
{
    Image image = ReadUpright(texture);
    Frame frame;
    frame.width = image.width;
    frame.height = image.height;
    const unsigned char* data = static_cast<const unsigned char*>(image.data);
    frame.rgba.assign(data, data + 4 * static_cast<size_t>(image.width) * image.height);
    UnloadImage(image);
    return frame;
}

// Tunnel::Draw against the straightforward tube: its deep rings lie wider apart, so
// the walls there are a little off; the whole frame holds this PSNR on luma.
constexpr double tunnelPsnrBudget = 45.0;

double LumaPsnrOf(const Frame& a, const Frame& b)
{
    return LumaPsnr(LumaOf(a.rgba.data(), a.width, a.height), LumaOf(b.rgba.data(), b.width, b.height));
}

void Save(const Frame& frame, const std::string& name)
{
    Image image = {};
    image.data = const_cast<unsigned char*>(frame.rgba.data());
    image.width = frame.width;
    image.height = frame.height;
    image.mipmaps = 1;
    image.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
    ExportImage(image, OutputPath(name).c_str());
}

const Color clearColour = {255, 0, 255, 255};  // magenta: nothing in the tunnel is this

class TunnelGui : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetTraceLogLevel(LOG_WARNING);
        SetConfigFlags(FLAG_WINDOW_HIDDEN);
        InitWindow(frameWidth, frameHeight, "tunnel render test");
        rlSetClipPlanes(0.01, 1000.0);
        tunnel = new Tunnel();
        tunnel->Init();
        target = LoadRenderTexture(frameWidth, frameHeight);
        char* text = LoadFileText((std::string(DAZO_SOURCE_DIR) + "/tests/reference/tunnel.fs").c_str());
        if (text != nullptr) referenceSource = text;
        UnloadFileText(text);
        std::string dir = std::string(DAZO_BINARY_DIR) + "/tunnel_screens";
        MakeDirectory(dir.c_str());
    }
    static void TearDownTestSuite()
    {
        UnloadRenderTexture(target);
        delete tunnel;
        tunnel = nullptr;
        CloseWindow();
    }

    // One frame into the off-screen target, read back top-down.
    template <typename DrawFn>
    static Frame Render(Camera3D camera, DrawFn draw)
    {
        return RenderInto(target, camera, draw);
    }
    template <typename DrawFn>
    static Frame RenderInto(RenderTexture2D target, Camera3D camera, DrawFn draw)
    {
        BeginTextureMode(target);
        ClearBackground(clearColour);
        BeginMode3D(camera);
        draw();
        EndMode3D();
        EndTextureMode();
        return ReadBack(target.texture);
    }

    static Tunnel* tunnel;
    static RenderTexture2D target;
    static std::string referenceSource;
};

Tunnel* TunnelGui::tunnel = nullptr;
RenderTexture2D TunnelGui::target = {};
std::string TunnelGui::referenceSource;

// ---------------------------------------------------------------- glyph atlas

struct Box {
    int x0, y0, x1, y1;  // inclusive, cell-relative
};

Box CoveredBox(const Frame& atlas, int cell)
{
    int cx = 32 * (cell % 8);
    int cy = 32 * (cell / 8);
    Box box = {32, 32, -1, -1};
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            if (atlas.At(cx + x, cy + y).a == 0) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

TEST_F(TunnelGui, AtlasIsOpaqueWhiteWhereDrawnAndClearElsewhere)
{
    Texture2D texture = tunnel->GetAtlasTexture();
    ASSERT_NE(texture.id, 0u);
    EXPECT_EQ(texture.width, 256);
    EXPECT_EQ(texture.height, 256);
    Frame atlas = ReadBack(texture);
    Save(atlas, "atlas.png");

    int covered = 0;
    for (int y = 0; y < 256; y++) {
        for (int x = 0; x < 256; x++) {
            Pixel p = atlas.At(x, y);
            if (p.a == 0) continue;
            covered++;
            ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255)
                << "partly covered or tinted pixel at " << x << "," << y;
        }
    }
    EXPECT_GT(covered, 64 * 40);
}

TEST_F(TunnelGui, AtlasCharactersSitCentredInTheirCells)
{
    Frame atlas = ReadBack(tunnel->GetAtlasTexture());
    bool sawRoundedOffset = false;
    for (int i = 0; i < Tunnel::atlasGlyphCount; i++) {
        char text[2] = {Tunnel::atlasGlyphs[i], '\0'};
        int w = MeasureText(text, 28);
        int left = (32 - w) / 2;  // truncated toward zero
        if ((32 - w) % 2 != 0) sawRoundedOffset = true;
        Box box = CoveredBox(atlas, i);
        SCOPED_TRACE(std::string("cell ") + std::to_string(i) + " '" + text + "' width " + std::to_string(w));
        ASSERT_GE(box.x1, 0) << "nothing drawn";
        // The glyph starts where the centring put it and stays within its measured
        // width (plus the pixel its truncated fraction may reach) and the 28-pixel
        // line that begins 2 pixels down.
        EXPECT_EQ(box.x0, left);
        EXPECT_LE(box.x1, left + w);
        EXPECT_GE(box.y0, 2);
        EXPECT_LE(box.y1, 2 + 28 - 1);
    }
    EXPECT_TRUE(sawRoundedOffset) << "no glyph of odd margin checked the rounding";
}

TEST_F(TunnelGui, AtlasSymbolsFillTheirShapes)
{
    Frame atlas = ReadBack(tunnel->GetAtlasTexture());

    // Cell 58: exactly the 24 x 24 square from (4, 4) to (27, 27).
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            bool inside = x >= 4 && x <= 27 && y >= 4 && y <= 27;
            ASSERT_EQ(atlas.At(64 + x, 224 + y).a, inside ? 255 : 0) << "cell 58 at " << x << "," << y;
        }
    }

    // Every symbol stays inside the bounds of its shapes (a pixel of slack for the
    // rasterised edges of circles and slanted triangle sides).
    struct SymbolCase {
        int cell;
        Box bounds;
        int samples[2][2];  // points that must be covered
        int holes[2][2];    // points that must stay clear
    };
    const SymbolCase cases[] = {
        {56, {3, 5, 29, 30}, {{10, 12}, {16, 22}}, {{16, 2}, {2, 28}}},      // heart
        {57, {2, 2, 30, 30}, {{16, 16}, {16, 5}}, {{4, 4}, {27, 27}}},       // star
        {59, {4, 4, 27, 27}, {{4, 16}, {5, 16}}, {{16, 16}, {6, 16}}},       // hollow square
        {60, {2, 2, 30, 30}, {{3, 3}, {8, 8}}, {{8, 3}, {3, 8}}},            // dot checker
        {61, {4, 4, 28, 26}, {{16, 20}, {16, 6}}, {{5, 5}, {27, 5}}},        // triangle
        {62, {4, 4, 28, 28}, {{16, 16}, {16, 26}}, {{5, 5}, {27, 27}}},      // diamond
        {63, {4, 4, 27, 27}, {{16, 5}, {5, 16}}, {{6, 6}, {25, 25}}},        // plus
    };
    for (const SymbolCase& c : cases) {
        SCOPED_TRACE("cell " + std::to_string(c.cell));
        Box box = CoveredBox(atlas, c.cell);
        EXPECT_GE(box.x0, c.bounds.x0 - 1);
        EXPECT_GE(box.y0, c.bounds.y0 - 1);
        EXPECT_LE(box.x1, c.bounds.x1);
        EXPECT_LE(box.y1, c.bounds.y1);
        int cx = 32 * (c.cell % 8);
        int cy = 32 * (c.cell / 8);
        for (const auto& s : c.samples) EXPECT_EQ(atlas.At(cx + s[0], cy + s[1]).a, 255) << s[0] << "," << s[1];
        for (const auto& h : c.holes) EXPECT_EQ(atlas.At(cx + h[0], cy + h[1]).a, 0) << h[0] << "," << h[1];
    }
}

// ---------------------------------------------------------------- frames of a run

double Luminance(Pixel p)
{
    return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
}

int CountDiffering(const Frame& a, const Frame& b, int threshold, int* maxDiff = nullptr)
{
    int count = 0;
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); i++) {
        int d = std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
        worst = std::max(worst, d);
        if (d > threshold) count++;
    }
    if (maxDiff != nullptr) *maxDiff = worst;
    return count;
}

bool IsClear(Pixel p)
{
    return p.r == clearColour.r && p.g == clearColour.g && p.b == clearColour.b;
}

TEST_F(TunnelGui, RunCameraSeesAFoggedTubeThatFillsTheView)
{
    const float depths[] = {9.8f, 0.0f, -35.0f, -400.0f, -1000.0f};
    // The walls breathe and scan rings sweep down the tube, so each view is drawn
    // at fixed moments spread over a few seconds rather than at whatever time the
    // clock shows: a ring passing far ahead brightens the view's centre for a moment.
    const float times[] = {0.0f, 0.7f, 1.4f, 2.1f, 2.8f, 3.5f, 4.2f, 4.9f};
    for (float z : depths) {
        Camera3D camera = RunCamera(z);
        // Past the gate ahead the walls take its hue.
        const float aheadHue = 300.0f;
        std::vector<int> centreRedOverTime;
        std::vector<double> centreOverTime;
        for (float time : times) {
            SCOPED_TRACE("camera z " + std::to_string(z) + ", time " + std::to_string(time));
            Frame frame = Render(camera, [&]() {
                tunnel->Draw(camera, 200.0f, aheadHue, z + 10.0f, z - 25.0f, time);
                tunnel->DrawDust(camera, static_cast<float>(GetTime()));
            });
            if (time == times[0]) {
                char name[64];
                std::snprintf(name, sizeof(name), "run_z%+.0f.png", z);
                Save(frame, name);
            }

            // The tube ends 200 units ahead; where a straight stretch lets the eye reach
            // that open end, only a speck inside total fog may show what lies behind
            // (dust drawn in front of it aside).
            int clear = 0;
            for (int y = 0; y < frame.height; y++) {
                for (int x = 0; x < frame.width; x++) {
                    if (!IsClear(frame.At(x, y))) continue;
                    clear++;
                    std::vector<double> around;
                    for (int ny = std::max(0, y - 3); ny <= std::min(frame.height - 1, y + 3); ny++) {
                        for (int nx = std::max(0, x - 3); nx <= std::min(frame.width - 1, x + 3); nx++) {
                            if (!IsClear(frame.At(nx, ny))) around.push_back(Luminance(frame.At(nx, ny)));
                        }
                    }
                    std::sort(around.begin(), around.end());
                    if (!around.empty()) {
                        ASSERT_LT(around[around.size() / 2], 30.0) << "clear pixel beside a lit wall at " << x << "," << y;
                    }
                }
            }
            EXPECT_LT(clear, frame.width * frame.height / 2000) << "pixels left at the clear colour";

            std::vector<double> centre;
            std::vector<int> centreRed;
            for (int y = 215; y < 235; y++) {
                for (int x = 390; x < 410; x++) {
                    if (IsClear(frame.At(x, y))) continue;
                    centre.push_back(Luminance(frame.At(x, y)));
                    centreRed.push_back(frame.At(x, y).r);
                }
            }
            ASSERT_GT(centre.size(), 300u);
            std::nth_element(centreRed.begin(), centreRed.begin() + centreRed.size() / 2, centreRed.end());
            centreRedOverTime.push_back(centreRed[centreRed.size() / 2]);
            std::sort(centre.begin(), centre.end());
            centreOverTime.push_back(centre[centre.size() / 2]);

            // The walls near the camera glow far brighter than the fogged centre.
            std::vector<double> all;
            for (int y = 0; y < frame.height; y += 2)
                for (int x = 0; x < frame.width; x += 2) all.push_back(Luminance(frame.At(x, y)));
            std::sort(all.begin(), all.end());
            EXPECT_GT(all[all.size() * 9 / 10], 3.0 * centre[centre.size() / 2]);
        }

        // Far down the tube the fog leaves only its own dim tint of the wall's hue,
        // over the whole breath cycle: the view's centre at its typical moment.
        SCOPED_TRACE("camera z " + std::to_string(z));
        std::sort(centreRedOverTime.begin(), centreRedOverTime.end());
        std::sort(centreOverTime.begin(), centreOverTime.end());
        int typicalRed = centreRedOverTime[centreRedOverTime.size() / 2];
        Rgb fog = FogColour(aheadHue, 0.0f);
        float tintRed = (fog.r - 0.015f) / (0.7f + 0.4f * 0.55f);
        float lowRed = 255.0f * (0.015f + tintRed * 0.74f);
        float highRed = 255.0f * (0.015f + tintRed * 1.1f);
        EXPECT_GE(typicalRed, lowRed - 2.0f);
        EXPECT_LE(typicalRed, highRed + 4.0f);
        EXPECT_LT(centreOverTime[centreOverTime.size() / 2], 20.0);
    }
}

TEST_F(TunnelGui, TunnelDrawBindsTheGlyphAtlas)
{
    ASSERT_FALSE(referenceSource.empty());
    // A solid atlas stands for the fault where the sampler reads no glyphs at all.
    Image solid = GenImageColor(256, 256, WHITE);
    Texture2D solidTexture = LoadTextureFromImage(solid);
    UnloadImage(solid);
    {
        TubeRig withAtlas(FindShaderSource("shaders/tunnel.fs"), tunnel->GetAtlasTexture());
        TubeRig withSolid(FindShaderSource("shaders/tunnel.fs"), solidTexture);
        ASSERT_TRUE(withAtlas.Built());

        Camera3D camera = RunCamera(-35.0f);
        const float time = 3.25f;
        Frame game = Render(camera, [&]() { tunnel->Draw(camera, 200.0f, 300.0f, -25.0f, -60.0f, time); });
        TubeUniforms u = UniformsFor(camera, time);
        u.behindGateZ = -25.0f;
        u.aheadGateZ = -60.0f;
        Frame glyphs = Render(camera, [&]() { withAtlas.Draw(u); });
        Frame cells = Render(camera, [&]() { withSolid.Draw(u); });
        Save(game, "glyphs_game.png");
        Save(cells, "glyphs_solid_atlas.png");

        // The tunnel's own drawing agrees with the atlas-bound rig at the same
        // moment (but for its wider spaced deep rings), and not with solid cells.
        int total = frameWidth * frameHeight * 4;
        EXPECT_GE(LumaPsnrOf(game, glyphs), tunnelPsnrBudget);
        EXPECT_GT(CountDiffering(game, cells, 8), total / 20);
    }
    UnloadTexture(solidTexture);
}

// ---------------------------------------------------------------- hue and fog

// A camera standing in the tube at depth z, looking sideways at the wall with the
// tunnel's depth running across the screen: the middle column shows depth z alone.
Camera3D SideCamera(float z)
{
    Camera3D camera = {};
    camera.position = Tunnel::PlaceInCrossSection(0.0f, 0.0f, z);
    camera.target = Tunnel::PlaceInCrossSection(0.0f, 6.0f, z);
    float r = Tunnel::GetRoll(z);
    camera.up = Vector3{cosf(r), sinf(r), 0.0f};  // the cross-section's own x axis
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    return camera;
}

TEST_F(TunnelGui, HueBlendsTheShortWayBetweenGates)
{
    TubeRig rig(FindShaderSource("shaders/tunnel.fs"), tunnel->GetAtlasTexture());
    ASSERT_TRUE(rig.Built());
    // 160 units from the camera's depth the fog has swallowed everything but its
    // own tint, which carries the wall's hue.
    const float cameraZ = 0.0f;
    const float wallZ = cameraZ - 160.0f;
    struct HueCase {
        const char* name;
        float behindHue, aheadHue, behindGateZ, aheadGateZ;
    };
    const HueCase cases[] = {
        {"halfway from 350 to 10 is red", 10.0f, 350.0f, wallZ + 20.0f, wallZ - 20.0f},
        {"at the gate ahead", 10.0f, 350.0f, wallZ + 20.0f, wallZ},
        {"at the gate behind", 10.0f, 350.0f, wallZ, wallZ - 20.0f},
        {"halfway from 100 to 260 passes 0", 100.0f, 260.0f, wallZ + 30.0f, wallZ - 30.0f},
        {"halfway from 60 to 180 is 120", 180.0f, 60.0f, wallZ + 5.0f, wallZ - 5.0f},
        {"ahead of both gates takes the ahead hue", 0.0f, 180.0f, wallZ + 50.0f, wallZ + 40.0f},
        {"behind both gates takes the behind hue", 0.0f, 180.0f, wallZ - 40.0f, wallZ - 50.0f},
    };
    Camera3D camera = SideCamera(wallZ);
    for (const HueCase& c : cases) {
        SCOPED_TRACE(c.name);
        TubeUniforms u;
        u.cameraZ = cameraZ;
        u.time = 0.0f;
        u.cameraPos = camera.position;
        u.behindHue = c.behindHue;
        u.aheadHue = c.aheadHue;
        u.behindGateZ = c.behindGateZ;
        u.aheadGateZ = c.aheadGateZ;
        Frame frame = Render(camera, [&]() { rig.Draw(u); });
        float hue = LocalHue(wallZ, c.behindHue, c.aheadHue, c.behindGateZ, c.aheadGateZ);
        Rgb fog = FogColour(hue, 0.0f);
        for (int y = 150; y <= 300; y += 50) {
            Pixel p = frame.At(frameWidth / 2, y);
            EXPECT_NEAR(p.r, fog.r * 255.0f, 1.0f) << "row " << y << " hue " << hue;
            EXPECT_NEAR(p.g, fog.g * 255.0f, 1.0f) << "row " << y << " hue " << hue;
            EXPECT_NEAR(p.b, fog.b * 255.0f, 1.0f) << "row " << y << " hue " << hue;
        }
    }
    EXPECT_NEAR(LocalHue(wallZ, 10.0f, 350.0f, wallZ + 20.0f, wallZ - 20.0f), 0.0f, 1e-3f);
}

TEST_F(TunnelGui, GatesAtOneDepthSplitTheHueWithoutDividingByZero)
{
    TubeRig rig(FindShaderSource("shaders/tunnel.fs"), tunnel->GetAtlasTexture());
    ASSERT_TRUE(rig.Built());
    const float cameraZ = 0.0f;
    const float wallZ = cameraZ - 160.0f;
    Camera3D camera = SideCamera(wallZ);
    TubeUniforms u;
    u.cameraZ = cameraZ;
    u.cameraPos = camera.position;
    u.behindHue = 180.0f;
    u.aheadHue = 0.0f;
    u.behindGateZ = wallZ;
    u.aheadGateZ = wallZ;
    Frame frame = Render(camera, [&]() { rig.Draw(u); });
    Save(frame, "hue_split.png");
    // Depth runs across the screen; find which side is ahead from the camera's axes.
    Rgb ahead = FogColour(0.0f, 0.0f);
    Rgb behind = FogColour(180.0f, 0.0f);
    Pixel left = frame.At(100, frameHeight / 2);
    Pixel right = frame.At(700, frameHeight / 2);
    bool leftIsAhead = std::abs(left.r - ahead.r * 255.0f) <= 1.0f;
    Pixel aheadPixel = leftIsAhead ? left : right;
    Pixel behindPixel = leftIsAhead ? right : left;
    EXPECT_NEAR(aheadPixel.r, ahead.r * 255.0f, 1.0f);
    EXPECT_NEAR(aheadPixel.b, ahead.b * 255.0f, 1.0f);
    EXPECT_NEAR(behindPixel.r, behind.r * 255.0f, 1.0f);
    EXPECT_NEAR(behindPixel.b, behind.b * 255.0f, 1.0f);
}

TEST_F(TunnelGui, FogThickensWithDepthDistanceAsTheFormulaSays)
{
    TubeRig rig(FindShaderSource("shaders/tunnel.fs"), tunnel->GetAtlasTexture());
    ASSERT_TRUE(rig.Built());
    // With and without fog, the same frame: mix(col, fog, F) against col gives F.
    EXPECT_NEAR(FogFactor(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(FogFactor(30.0f), 0.417f, 0.001f);
    EXPECT_NEAR(FogFactor(80.0f), 0.978f, 0.001f);
    const float distances[] = {0.0f, 10.0f, 30.0f, 50.0f, 80.0f};
    for (float dz : distances) {
        SCOPED_TRACE("depth distance " + std::to_string(dz));
        const float cameraZ = 0.0f;
        const float wallZ = cameraZ - dz;
        Camera3D camera = SideCamera(wallZ);
        TubeUniforms u;
        u.cameraZ = cameraZ;
        u.time = 0.0f;
        u.cameraPos = camera.position;
        u.cameraDir = Vector3{0.0f, 0.0f, -1.0f};
        u.behindHue = 120.0f;
        u.aheadHue = 120.0f;
        u.behindGateZ = wallZ;  // gate light at full strength keeps the wall bright
        u.aheadGateZ = wallZ - 30.0f;
        u.fogEnabled = 0.0f;
        Frame clearAir = Render(camera, [&]() { rig.Draw(u); });
        u.fogEnabled = 1.0f;
        Frame fogged = Render(camera, [&]() { rig.Draw(u); });
        Rgb fog = FogColour(120.0f, 0.0f);
        float expected = FogFactor(dz);
        int measured = 0;
        for (int y = 0; y < frameHeight; y += 3) {
            Pixel a = clearAir.At(frameWidth / 2, y);
            Pixel b = fogged.At(frameWidth / 2, y);
            // Solve on the channel that stands farthest from the fog colour, and only
            // where that lever is long enough for 8-bit steps to resolve F.
            float lever = a.g / 255.0f - fog.g;
            if (fabsf(lever) < 0.4f || a.g == 255) continue;
            float f = (a.g - b.g) / 255.0f / lever;
            EXPECT_NEAR(f, expected, 0.02f) << "row " << y;
            measured++;
        }
        EXPECT_GT(measured, 3) << "too few bright wall pixels to measure the fog";
    }
}

// ---------------------------------------------------------------- against the reference

TEST_F(TunnelGui, GameShaderMatchesTheReferenceWithinOneStep)
{
    ASSERT_FALSE(referenceSource.empty()) << "tests/reference/tunnel.fs not found";
    TubeRig game(FindShaderSource("shaders/tunnel.fs"), tunnel->GetAtlasTexture());
    TubeRig reference(referenceSource.c_str(), tunnel->GetAtlasTexture());
    ASSERT_TRUE(game.Built());
    ASSERT_TRUE(reference.Built());

    struct View {
        float z;
        float time;
        float behindHue, aheadHue;
        float behindGate, aheadGate;  // gate depths relative to the camera
    };
    const View views[] = {
        {9.8f, 0.0f, 200.0f, 300.0f, 10.0f, -25.0f},
        {-35.0f, 1.7f, 350.0f, 10.0f, 10.0f, -25.0f},
        {-160.0f, 12.3f, 90.0f, 270.0f, 10.0f, -25.0f},
        {-500.0f, 40.0f, 0.0f, 180.0f, 10.0f, -25.0f},
        {-1000.0f, 123.4f, 45.0f, 45.0f, 10.0f, -25.0f},
        {-3000.0f, 600.0f, 300.0f, 20.0f, 10.0f, -25.0f},
        // An hour into a run: the waves' arguments are large and the cell hues wrap.
        {-9000.0f, 3600.0f, 170.0f, 355.0f, 10.0f, -25.0f},
        // Both gates deep in the fog, where the tube is drawn with the fog alone: their
        // light is at its brightest there.
        {-240.0f, 33.0f, 60.0f, 200.0f, -104.0f, -108.0f},
        {-700.0f, 71.5f, 0.0f, 120.0f, -140.0f, -180.0f},
    };
    for (const View& v : views) {
        SCOPED_TRACE("camera z " + std::to_string(v.z));
        Camera3D camera = RunCamera(v.z);
        TubeUniforms u = UniformsFor(camera, v.time);
        u.behindHue = v.behindHue;
        u.aheadHue = v.aheadHue;
        u.behindGateZ = v.z + v.behindGate;
        u.aheadGateZ = v.z + v.aheadGate;
        Frame a = Render(camera, [&]() { game.Draw(u); });
        Frame b = Render(camera, [&]() { reference.Draw(u); });
        // Tunnel::Draw itself, near rings and far rings as it splits them.
        Frame c = Render(camera, [&]() {
            tunnel->Draw(camera, u.behindHue, u.aheadHue, u.behindGateZ, u.aheadGateZ, u.time);
        });
        int worst = 0;
        EXPECT_EQ(CountDiffering(a, b, 1, &worst), 0) << "shader: largest difference " << worst;
        // Tunnel::Draw spaces its deep rings wider apart: the walls there sit a little
        // off the curved tube's, far in the fog, and the picture stays within budget.
        double psnr = LumaPsnrOf(c, b);
        EXPECT_GE(psnr, tunnelPsnrBudget) << "Tunnel::Draw";
        std::printf("  Tunnel::Draw at camera z %.0f: PSNR %.1f dB against the reference\n", v.z, psnr);
        if (v.z == -35.0f) {
            Save(a, "compare_game.png");
            Save(b, "compare_reference.png");
            Save(c, "compare_tunnel_draw.png");
        }
    }
}

// The far rings go to their own shader past the fog horizon: at a larger frame, where
// they cover more pixels, they still join the near rings without a crack and keep to
// the straightforward walls within the budget, also from off the axis where the tube
// bends across the view.
TEST_F(TunnelGui, TunnelDrawMatchesTheReferenceAt1280x720)
{
    ASSERT_FALSE(referenceSource.empty()) << "tests/reference/tunnel.fs not found";
    TubeRig reference(referenceSource.c_str(), tunnel->GetAtlasTexture());
    ASSERT_TRUE(reference.Built());
    RenderTexture2D large = LoadRenderTexture(1280, 720);
    struct View {
        float z;
        Vector2 offset;  // the ship's place in the cross-section
        float time;
        float aheadGate;  // relative to the camera
    };
    const View views[] = {
        {-35.0f, {0.0f, 0.0f}, 1.7f, -25.0f},
        {-420.0f, {3.5f, -2.0f}, 17.0f, -60.0f},
        {-1333.0f, {-4.0f, 1.5f}, 250.0f, -140.0f},
        {-5200.0f, {1.0f, 4.2f}, 900.0f, -8.0f},
    };
    for (const View& v : views) {
        SCOPED_TRACE("camera z " + std::to_string(v.z));
        Camera3D camera = {};
        camera.position = Tunnel::PlaceInCrossSection(v.offset.x, v.offset.y, v.z);
        camera.target = Tunnel::PlaceInCrossSection(v.offset.x, v.offset.y, v.z - 10.0f);
        float r = Tunnel::GetRoll(v.z);
        camera.up = Vector3{-sinf(r), cosf(r), 0.0f};
        camera.fovy = 45.0f;
        camera.projection = CAMERA_PERSPECTIVE;
        TubeUniforms u = UniformsFor(camera, v.time);
        u.behindHue = 40.0f;
        u.aheadHue = 250.0f;
        u.aheadGateZ = v.z + v.aheadGate;
        Frame a = RenderInto(large, camera, [&]() {
            tunnel->Draw(camera, u.behindHue, u.aheadHue, u.behindGateZ, u.aheadGateZ, u.time);
        });
        Frame b = RenderInto(large, camera, [&]() { reference.Draw(u); });
        ASSERT_EQ(a.width, 1280);
        EXPECT_GE(LumaPsnrOf(a, b), tunnelPsnrBudget);
        // The magenta clear shows nowhere but through the tube's far end.
        int clear = 0;
        for (int y = 0; y < a.height; y++) {
            for (int x = 0; x < a.width; x++) {
                Pixel p = a.At(x, y);
                if (p.r == 255 && p.g == 0 && p.b == 255) clear++;
            }
        }
        EXPECT_LT(clear, 2000);
    }
    UnloadRenderTexture(large);
}

}  // namespace
