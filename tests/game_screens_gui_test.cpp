// The shell's drawing in a real window: the bloom bright pass, which screens glow
// and which are laid on top unbloomed, and the menu highlights against the hit
// boxes measured with the real font.

#include "game_probe.h"
#include "temp_dir.h"
#include "read_back.h"

#include "rlgl.h"
#include "render/shader_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

// The frame pipeline's steps, reached through the game's own.
struct ScreensProbe : GameProbe {
    RenderTexture2D Scene() const { return game.Frames().SceneTarget(); }
    // The game's bright pass over the window-sized scene as it stands, read back.
    Image BrightPass()
    {
        FramePipeline& frames = game.Frames();
        frames.RunBrightPass(frames.ActiveTargets());
        return ReadUpright(frames.BloomTarget().texture);
    }
    // Draws the next frames' scene at a scale step as slow frames would make the game
    // choose it; it holds for the next 14 frames, until the scaler judges its next window.
    void ScaleTo(int step)
    {
        game.SetFullResolution(false);
        ResolutionScaler scaler;
        // Slow enough that this step is the largest whose predicted time fits, and no
        // smaller one is taken.
        float s = ResolutionScaler::steps[step];
        float slow = ResolutionScaler::roomBelow * ResolutionScaler::frameBudget / (s * s) * 0.999f;
        for (int i = 0; i < ResolutionScaler::windowFrames; i++) scaler.AddFrame(slow);
        game.Frames().SetScaler(scaler, GetScreenWidth(), GetScreenHeight());
    }
    void FullResolution() { game.SetFullResolution(true); }
    int SceneWidth() const { return game.Frames().ActiveTargets().width; }
    int SceneHeight() const { return game.Frames().ActiveTargets().height; }
    void Overlay(GameState shown)
    {
        float scale = static_cast<float>(GetScreenHeight()) / 450.0f;
        if (shown == GameState::PLAYING) DrawHUD(game.Hud(), scale, GetScreenWidth(), GetScreenHeight());
        if (shown == GameState::GAME_OVER) {
            DrawGameOver(DetectionView{Sectors(), BestSectors()}, scale, GetScreenWidth(), GetScreenHeight());
        }
    }
    void DrawOnly() { game.Draw(); }
    // Whether the next frame keeps the last one and draws only the moving parts again.
    bool RedrawsByParts() const { return game.KeepsFrame(GetScreenWidth(), GetScreenHeight()); }
    void ForgetKeptFrame() { game.Frames().Kept().Forget(); }
    void PresentByBoxes(bool on) { game.SetBoxPresents(on); }
    const std::vector<PixelBox>& PresentedBoxes() const { return game.PresentedBoxes(); }
    // The window as the frame's composition leaves it, from the scene target as it
    // stands, with the one-pass composite or the two passes it stands for.
    Image Compose(bool fused)
    {
        FramePipeline& frames = game.Frames();
        frames.SetFusedComposite(fused);
        frames.ComposeFrame(GetScreenWidth(), GetScreenHeight());
        rlDrawRenderBatchActive();
        Image image = LoadImageFromScreen();
        EndDrawing();
        frames.SetFusedComposite(true);
        return image;
    }
};

namespace {

Color PixelAt(const Image& image, int x, int y)
{
    return GetImageColor(image, x, y);
}

// settings.cfg and campaign_save.cfg stay the tests' own.
::testing::Environment* const workDir = ::testing::AddGlobalTestEnvironment(new WorkingInTempDir("dazo_gui_test"));

bool IsScoreCyan(Color c)
{
    return c.r < 10 && c.g > 210 && c.g < 230 && c.b > 245;
}

int CountScoreCyan(const Image& image)
{
    int count = 0;
    for (int y = 10; y < 30; y++) {
        for (int x = 10; x < 260; x++) {
            if (IsScoreCyan(PixelAt(image, x, y))) count++;
        }
    }
    return count;
}

float Luminance(Color c)
{
    return (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / 255.0f;
}

bool IsTitleRed(Color c)
{
    return c.r > 240 && c.g < 70 && c.b > 80 && c.b < 120;
}

// Pixels of the detection title's red inside a box.
int CountTitleRed(const Image& image, int x0, int y0, int w, int h)
{
    int count = 0;
    for (int y = y0; y < y0 + h; y++) {
        for (int x = x0; x < x0 + w; x++) {
            if (IsTitleRed(PixelAt(image, x, y))) count++;
        }
    }
    return count;
}

}  // namespace

// One Game for every test: InitWindow may run once per process.
class GameScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetTraceLogLevel(LOG_WARNING);
        game = new Game();
        probe = new ScreensProbe{{*game}};
        probe->Init();
    }
    static void TearDownTestSuite()
    {
        delete probe;
        delete game;  // releases everything, then closes the window
    }
    static Game* game;
    static ScreensProbe* probe;
};
Game* GameScreens::game = nullptr;
ScreensProbe* GameScreens::probe = nullptr;

TEST_F(GameScreens, BloomKeepsDarkPixelsOutAndPassesBrightOnes)
{
    Shader bloom = LoadShaderFiles(nullptr, "shaders/bloom.fs");
    ASSERT_NE(bloom.id, rlGetShaderIdDefault()) << "the bloom shader did not build";
    int resolutionLoc = GetShaderLocation(bloom, "resolution");
    ASSERT_GE(resolutionLoc, 0);
    RenderTexture2D source = LoadRenderTexture(64, 64);
    RenderTexture2D target = LoadRenderTexture(16, 16);
    float resolution[2] = {16.0f, 16.0f};
    SetShaderValue(bloom, resolutionLoc, resolution, SHADER_UNIFORM_VEC2);

    struct Case {
        unsigned char grey;
        int expected;  // output grey level
    } cases[] = {
        {0, 0},
        {38, 0},     // luminance 0.149: below the knee
        {128, 40},   // 0.502 weighs 0.352^2 / 0.4 = 0.31
        {200, 200},  // 0.784 is past the knee: full weight
        {255, 255},
    };
    for (const Case& c : cases) {
        BeginTextureMode(source);
        ClearBackground(Color{c.grey, c.grey, c.grey, 255});
        EndTextureMode();
        BeginTextureMode(target);
        ClearBackground(BLACK);
        BeginShaderMode(bloom);
        DrawTexturePro(source.texture, Rectangle{0, 0, 64, -64}, Rectangle{0, 0, 16, 16}, Vector2{0, 0},
                       0.0f, WHITE);
        EndShaderMode();
        EndTextureMode();
        Image out = LoadImageFromTexture(target.texture);
        Color centre = PixelAt(out, 8, 8);
        EXPECT_NEAR(centre.r, c.expected, 3) << "grey " << int(c.grey);
        EXPECT_EQ(centre.r, centre.g);
        EXPECT_EQ(centre.a, 255);
        UnloadImage(out);
    }
    UnloadRenderTexture(source);
    UnloadRenderTexture(target);
    UnloadShader(bloom);
}

TEST_F(GameScreens, MenuGlowsAndItsHighlightIsTheHitBox)
{
    probe->Show(GameState::MENU, 1);
    probe->Frame();
    Image screen = LoadImageFromScreen();
    Image scene = ReadUpright(probe->Scene().texture);
    ASSERT_EQ(screen.width, 800);
    ASSERT_EQ(scene.width, 800);

    // Around the big title the screen is brighter than the scene it was copied from.
    MenuLayout m = ComputeMenuLayout(1.0f, 800, 450);
    int titleWidth = MeasureText("DAZO", m.titleSize);
    float glow = 0.0f;
    for (int x = 400 - titleWidth / 2; x < 400 + titleWidth / 2; x++) {
        int y = m.titleY - 6;  // between the upper rule and the letters
        glow += Luminance(PixelAt(screen, x, y)) - Luminance(PixelAt(scene, x, y));
    }
    EXPECT_GT(glow / titleWidth, 0.02f) << "no bloom around the title";

    // The highlight's outline lies exactly on the hit box's edges.
    PixelBox box = MenuEntryBox(1.0f, 800, 450, 1, MeasureText(MenuEntryLabel(1), m.entrySize));
    int midY = box.y + box.height / 2;
    Color left = PixelAt(scene, box.x, midY);
    Color right = PixelAt(scene, box.x + box.width - 1, midY);
    Color outside = PixelAt(scene, box.x - 2, midY);
    Color top = PixelAt(scene, box.x + 4, box.y);
    Color bottom = PixelAt(scene, box.x + 4, box.y + box.height - 1);
    for (Color edge : {left, right, top, bottom}) {
        EXPECT_GT(edge.b, 120) << "outline missing at the box edge";
    }
    EXPECT_LT(outside.b, 60);
    UnloadImage(screen);
    UnloadImage(scene);
}

TEST_F(GameScreens, DetectionTitleAndHudSitOnTopUnbloomed)
{
    probe->Show(GameState::GAME_OVER);
    probe->Sectors() = 3;
    probe->Frame();
    Image screen = LoadImageFromScreen();
    Image scene = ReadUpright(probe->Scene().texture);
    GameOverLayout g = ComputeGameOverLayout(1.0f, 450);
    int width = MeasureText("DETECTED", g.titleSize);
    int onScreen = CountTitleRed(screen, 400 - width / 2, g.titleY, width, g.titleSize);
    int inScene = CountTitleRed(scene, 400 - width / 2, g.titleY, width, g.titleSize);
    EXPECT_GT(onScreen, 500) << "the title is missing";
    EXPECT_EQ(inScene, 0) << "the title went through the scene target, so it glows";
    int scoreOnScreen = CountScoreCyan(screen);
    EXPECT_GT(scoreOnScreen, 200) << "the score line is missing";
    EXPECT_LT(CountScoreCyan(scene), scoreOnScreen / 10) << "the score line went through the scene";
    UnloadImage(screen);
    UnloadImage(scene);
}

TEST_F(GameScreens, OnePassCompositeMatchesTheCopyAndAdditiveBloomWithinOneStep)
{
    struct Case {
        const char* name;
        GameState state;
    };
    // A run with gates in view: where translucent plates were blended into the scene
    // its alpha is below one, and the copy onto the black window darkens them. The
    // scene at the window's size: a scaled one is composed at its own size and then
    // stretched, which the two passes do not do.
    probe->FullResolution();
    for (Case c : {Case{"run with gates", GameState::PLAYING}, Case{"menu", GameState::MENU}}) {
        SCOPED_TRACE(c.name);
        if (c.state == GameState::PLAYING) {
            probe->StartRun(30);
            for (int i = 0; i < 120; i++) {
                probe->Frame();
                probe->Show(GameState::PLAYING);  // keep flying through hits
            }
        } else {
            probe->Show(GameState::MENU);
            probe->Frame();
        }
        Image scene = LoadImageFromTexture(probe->Scene().texture);
        int translucent = 0;
        for (int y = 0; y < scene.height; y++) {
            for (int x = 0; x < scene.width; x++) {
                if (GetImageColor(scene, x, y).a < 250) translucent++;
            }
        }
        if (c.state == GameState::PLAYING) {
            EXPECT_GT(translucent, 1000) << "no gate plate in view";
        }
        UnloadImage(scene);

        Image fused = probe->Compose(true);
        Image passes = probe->Compose(false);
        ASSERT_EQ(fused.width, passes.width);
        ASSERT_EQ(fused.height, passes.height);
        int worst = 0;
        int brighter = 0;
        for (int y = 0; y < fused.height; y++) {
            for (int x = 0; x < fused.width; x++) {
                Color a = GetImageColor(fused, x, y);
                Color b = GetImageColor(passes, x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                if (a.r + a.g + a.b > 30) brighter++;
            }
        }
        EXPECT_LE(worst, 1) << "largest difference in 8-bit steps";
        EXPECT_GT(brighter, fused.width * fused.height / 50) << "the frame came out dark";
        UnloadImage(fused);
        UnloadImage(passes);
    }
    probe->Show(GameState::MENU);
}

// Dynamic resolution shrinks only the 3D scene: the HUD and the detection screen's
// texts are drawn on the window afterwards, so wherever they are opaque the window
// holds exactly the same pixels as in a frame drawn at full size.
TEST_F(GameScreens, ScaledSceneLeavesTheHudAndTextsPixelIdentical)
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    probe->StartRun(7);
    for (int i = 0; i < 60; i++) {
        probe->Frame();
        probe->Show(GameState::PLAYING);
    }
    RenderTexture2D overlay = LoadRenderTexture(w, h);
    for (GameState shown : {GameState::PLAYING, GameState::GAME_OVER}) {
        SCOPED_TRACE(shown == GameState::PLAYING ? "HUD" : "detection screen");
        probe->Show(shown);
        probe->FullResolution();
        probe->DrawOnly();
        ASSERT_EQ(probe->SceneWidth(), w);
        Image full = LoadImageFromScreen();
        probe->ScaleTo(8);  // half size
        probe->DrawOnly();
        EXPECT_EQ(probe->SceneWidth(), ScaledSize(w, 0.5f));
        EXPECT_EQ(probe->SceneHeight(), ScaledSize(h, 0.5f));
        Image scaled = LoadImageFromScreen();
        ExportImage(scaled, (std::string(DAZO_BINARY_DIR) + "/scaled_scene_" +
                             (shown == GameState::PLAYING ? "hud" : "detected") + ".png")
                                .c_str());

        // Where the overlay alone, drawn on a clear target, is opaque.
        BeginTextureMode(overlay);
        ClearBackground(BLANK);
        probe->Overlay(shown);
        EndTextureMode();
        Image texts = ReadUpright(overlay.texture);
        int opaque = 0;
        int mismatched = 0;
        int sceneDiffers = 0;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                Color a = PixelAt(full, x, y);
                Color b = PixelAt(scaled, x, y);
                Color t = PixelAt(texts, x, y);
                bool same = a.r == b.r && a.g == b.g && a.b == b.b;
                if (t.a == 255) {
                    opaque++;
                    bool isText = a.r == t.r && a.g == t.g && a.b == t.b;
                    if (!same || !isText) mismatched++;
                } else if (t.a == 0 && !same) {
                    sceneDiffers++;
                }
            }
        }
        EXPECT_GT(opaque, 400) << "no opaque text found";
        EXPECT_EQ(mismatched, 0) << "of " << opaque << " opaque overlay pixels";
        EXPECT_GT(sceneDiffers, w * h / 10) << "the scene did not change with the scale";
        UnloadImage(full);
        UnloadImage(scaled);
        UnloadImage(texts);
    }
    UnloadRenderTexture(overlay);

    // The boot menu is drawn into the window-sized scene target whatever the scale.
    probe->Show(GameState::MENU);
    probe->ScaleTo(8);
    probe->DrawOnly();
    EXPECT_EQ(probe->SceneWidth(), w);
    EXPECT_EQ(probe->SceneHeight(), h);
    probe->FullResolution();
}


// The two screens drawn by parts: the highlighted entry or row (setup row 2's arrows blink).
struct PartsScreen {
    const char* name;
    GameState state;
    int index;
};
const PartsScreen partsScreens[] = {{"boot menu", GameState::MENU, 1}, {"setup screen", GameState::SETTINGS, 2}};

// How many pixels of `shown` differ from `expected` and from `first`; on a difference
// both pictures are written beside the tests, named after `what`, to be looked at.
struct PictureChange {
    int differing = 0;
    int moved = 0;
};
PictureChange ComparePictures(const Image& shown, const Image& expected, const Image& first, const char* what)
{
    PictureChange change;
    for (int y = 0; y < shown.height; y++) {
        for (int x = 0; x < shown.width; x++) {
            Color a = PixelAt(shown, x, y);
            Color b = PixelAt(expected, x, y);
            Color f = PixelAt(first, x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) change.differing++;
            if (a.r != f.r || a.g != f.g || a.b != f.b) change.moved++;
        }
    }
    if (change.differing > 0) {
        ExportImage(shown, (std::string(DAZO_BINARY_DIR) + "/" + what + "_shown.png").c_str());
        ExportImage(expected, (std::string(DAZO_BINARY_DIR) + "/" + what + "_whole.png").c_str());
    }
    return change;
}

// The boot menu and the setup screen keep their frame and draw only their moving parts
// again (the disk, the blinking marks): frame after frame the window must hold
// exactly what drawing the whole screen gives at the same moment, while those parts
// do move.
TEST_F(GameScreens, MenusDrawnByPartsMatchTheWholeScreen)
{
    probe->FixClock(1.0f / 60.0f);
    for (const PartsScreen& c : partsScreens) {
        SCOPED_TRACE(c.name);
        probe->Show(GameState::MENU, c.index);
        probe->Show(GameState::SETTINGS, c.index);
        probe->Show(c.state);
        probe->Frame();
        Image first = LoadImageFromScreen();
        int comparisons = 0;
        int movedFrames = 0;
        for (int frame = 1; frame <= 48; frame++) {
            bool byParts = probe->RedrawsByParts();
            probe->Frame();
            if (frame % 6 != 0 || !byParts) continue;
            Image parts = LoadImageFromScreen();
            probe->ForgetKeptFrame();
            probe->DrawOnly();
            Image whole = LoadImageFromScreen();
            PictureChange change = ComparePictures(parts, whole, first, "menu_by_parts");
            EXPECT_EQ(change.differing, 0) << "frame " << frame;
            if (change.moved > 0) movedFrames++;
            comparisons++;
            UnloadImage(parts);
            UnloadImage(whole);
        }
        UnloadImage(first);
        EXPECT_GE(comparisons, 4) << "the frames were not drawn by parts";
        EXPECT_EQ(movedFrames, comparisons) << "the moving parts stood still";
    }
    probe->FixClock(0.0f);
    probe->Show(GameState::SETTINGS, 0);
    probe->Show(GameState::MENU, 0);
}

// The window as the X server shows it, not the back buffer: the picture a present by
// boxes leaves on the screen, grabbed by ImageMagick's import as the script tests do.
Image GrabWindow()
{
    unsigned long window = *static_cast<unsigned long*>(GetWindowHandle());
    std::string path = std::string(DAZO_BINARY_DIR) + "/window_grab.png";
    std::string command = "import -window " + std::to_string(window) + " " + path;
    if (std::system(command.c_str()) != 0) return Image{};
    Image grabbed = LoadImage(path.c_str());
    std::remove(path.c_str());
    return grabbed;
}

// Where the window can present boxes (Mesa's GLX here), the boot menu and the setup
// screen present only their moving parts' boxes on a move, onto a back buffer that
// kept the picture: move after move, the window itself must show exactly what the
// same moment drawn whole and swapped shows, with no box left stale, misplaced or
// flipped. The clock is fixed, so the second pass draws the same moments whole.
TEST_F(GameScreens, MenusPresentedByBoxesShowTheWholeScreen)
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    PixelBox whole{0, 0, w, h};
    constexpr int frames = 40;
    for (const PartsScreen& c : partsScreens) {
        SCOPED_TRACE(c.name);
        probe->Show(GameState::MENU, c.index);
        probe->Show(GameState::SETTINGS, c.index);
        probe->Show(c.state);
        // The game's own frames from a whole one, the window grabbed after each present.
        probe->PresentByBoxes(true);
        probe->ForgetKeptFrame();
        probe->FixClock(1.0f / 60.0f);
        struct Shot {
            int frame;
            Image window;
        };
        std::vector<Shot> shots;
        int byBoxes = 0;
        for (int frame = 1; frame <= frames; frame++) {
            probe->Frame();
            const std::vector<PixelBox>& boxes = probe->PresentedBoxes();
            if (boxes.empty()) continue;
            if (!(boxes.size() == 1 && BoxContains(boxes[0], whole))) byBoxes++;
            Image grabbed = GrabWindow();
            ASSERT_EQ(grabbed.width, w) << "the window could not be grabbed";
            ASSERT_EQ(grabbed.height, h);
            shots.push_back(Shot{frame, grabbed});
        }
        EXPECT_GE(byBoxes, 3) << "the moves were not presented by boxes";
        // The same moments drawn whole and swapped, grabbed the same way.
        probe->PresentByBoxes(false);
        probe->FixClock(1.0f / 60.0f);
        size_t next = 0;
        int movedShots = 0;
        for (int frame = 1; frame <= frames && next < shots.size(); frame++) {
            probe->Update();
            if (frame != shots[next].frame) continue;
            probe->ForgetKeptFrame();
            probe->Draw();
            EXPECT_TRUE(probe->PresentedBoxes().empty()) << "frame " << frame << " was not swapped";
            Image reference = GrabWindow();
            ASSERT_EQ(reference.width, w);
            ASSERT_EQ(reference.height, h);
            const Image& shown = shots[next].window;
            PictureChange change = ComparePictures(shown, reference, shots[0].window, "window_by_boxes");
            EXPECT_EQ(change.differing, 0) << "frame " << frame;
            if (change.moved > 0) movedShots++;
            UnloadImage(reference);
            next++;
        }
        EXPECT_EQ(next, shots.size()) << "not every present was compared";
        EXPECT_GE(movedShots, 3) << "the moving parts stood still";
        for (Shot& shot : shots) UnloadImage(shot.window);
    }
    probe->PresentByBoxes(true);
    probe->FixClock(0.0f);
    probe->Show(GameState::SETTINGS, 0);
    probe->Show(GameState::MENU, 0);
}

// The bright pass runs in two passes, rows then columns, where the straightforward one
// of tests/reference takes all 81 taps at once: the same taps, so the glow of a real
// frame (the boot menu) agrees but for rounding. At a window size that is a multiple
// of 16 the taps land on scene texel edges, and on a one-pixel line the two passes'
// rounding can pick the texel beside the reference's: a tap is an 81st of the glow,
// about 3 steps on the menu's brightest lines, and it happens at a few texels.
TEST_F(GameScreens, TwoPassBrightPassMatchesTheReference)
{
    char* text = LoadFileText((std::string(DAZO_SOURCE_DIR) + "/tests/reference/bloom.fs").c_str());
    ASSERT_NE(text, nullptr);
    Shader reference = LoadShaderFromMemory(nullptr, text);
    UnloadFileText(text);
    ASSERT_NE(reference.id, rlGetShaderIdDefault());
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    float resolution[2] = {static_cast<float>(w / 4), static_cast<float>(h / 4)};
    SetShaderValue(reference, GetShaderLocation(reference, "resolution"), resolution, SHADER_UNIFORM_VEC2);

    probe->Show(GameState::MENU);
    probe->Frame();
    Image game = probe->BrightPass();
    RenderTexture2D target = LoadRenderTexture(w / 4, h / 4);
    BeginTextureMode(target);
    ClearBackground(BLACK);
    BeginShaderMode(reference);
    DrawTexturePro(probe->Scene().texture, Rectangle{0, 0, static_cast<float>(w), -static_cast<float>(h)},
                   Rectangle{0, 0, static_cast<float>(w / 4), static_cast<float>(h / 4)}, Vector2{0, 0}, 0.0f,
                   WHITE);
    EndShaderMode();
    EndTextureMode();
    Image want = ReadUpright(target.texture);
    int worst = 0;
    int offByMore = 0;
    int glowing = 0;
    for (int y = 0; y < want.height; y++) {
        for (int x = 0; x < want.width; x++) {
            Color a = PixelAt(game, x, y);
            Color b = PixelAt(want, x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            if (d > 1) offByMore++;
            if (b.g > 8) glowing++;
        }
    }
    EXPECT_LE(worst, 9) << "largest difference in 8-bit steps: more than three taps";
    EXPECT_LT(offByMore, want.width * want.height / 100) << "texels more than a step off";
    EXPECT_GT(glowing, want.width * want.height / 50) << "the menu hardly glows";
    UnloadImage(game);
    UnloadImage(want);
    UnloadRenderTexture(target);
    UnloadShader(reference);
}
