// The detection screen and the run's corner in a real window, read back: what a
// replay's end offers, how readable the verdict is over the frozen world in both
// flashing modes (WCAG's contrast ratio), and the run's label stepping aside for F3.

#include "game_probe.h"
#include "screens/hint_readout.h"
#include "temp_dir.h"
#include "read_back.h"

#include "rlgl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// settings.cfg and campaign_save.cfg stay the tests' own.
::testing::Environment* const workDir = ::testing::AddGlobalTestEnvironment(new WorkingInTempDir("dazo_detection_test"));

// WCAG's relative luminance of an sRGB colour.
double Luminance(Color c)
{
    auto linear = [](unsigned char v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Where a text's glyphs fall, drawn centred as the screens draw it: one flag a pixel
// of a w x h window.
std::vector<bool> TextMaskAt(const char* text, int x, int y, int size, int w, int h)
{
    RenderTexture2D target = LoadRenderTexture(w, h);
    BeginTextureMode(target);
    ClearBackground(BLANK);
    DrawText(text, x, y, size, WHITE);
    EndTextureMode();
    Image image = ReadUpright(target.texture);
    std::vector<bool> mask(static_cast<size_t>(w * h), false);
    for (int py = 0; py < h; py++) {
        for (int px = 0; px < w; px++) mask[static_cast<size_t>(py * w + px)] = GetImageColor(image, px, py).a > 128;
    }
    UnloadImage(image);
    UnloadRenderTexture(target);
    return mask;
}

std::vector<bool> TextMask(const char* text, int centreX, int y, int size, int w, int h)
{
    return TextMaskAt(text, centreX - MeasureText(text, size) / 2, y, size, w, h);
}

// The share of a text's glyph pixels that show `match` in the frame.
double ShareShowing(const Image& frame, const std::vector<bool>& mask, bool (*match)(Color))
{
    int glyphs = 0;
    int shown = 0;
    for (int y = 0; y < frame.height; y++) {
        for (int x = 0; x < frame.width; x++) {
            if (!mask[static_cast<size_t>(y * frame.width + x)]) continue;
            glyphs++;
            if (match(GetImageColor(frame, x, y))) shown++;
        }
    }
    return glyphs > 0 ? static_cast<double>(shown) / glyphs : 0.0;
}

bool IsCyan(Color c)
{
    return c.r < 40 && c.g > 190 && c.b > 225;
}

bool IsLabelColour(Color c)
{
    return c.r < 60 && c.g > 120 && c.b > 140 && c.b > c.r + 80;
}

// The contrast of a line of text with what lies around it: the glyphs' mean luminance
// against the brightest tenth of the background in the line's box (two pixels clear
// of any glyph), as WCAG rates text against its background.
double LineContrast(const Image& frame, const char* text, int centreX, int y, int size)
{
    std::vector<bool> mask = TextMask(text, centreX, y, size, frame.width, frame.height);
    int width = MeasureText(text, size);
    int x0 = std::max(0, centreX - width / 2 - 4);
    int x1 = std::min(frame.width, centreX + width / 2 + 4);
    int y0 = std::max(0, y - 4);
    int y1 = std::min(frame.height, y + size + 4);
    auto nearGlyph = [&](int px, int py) {
        for (int dy = -2; dy <= 2; dy++) {
            for (int dx = -2; dx <= 2; dx++) {
                int qx = px + dx;
                int qy = py + dy;
                if (qx < 0 || qy < 0 || qx >= frame.width || qy >= frame.height) continue;
                if (mask[static_cast<size_t>(qy * frame.width + qx)]) return true;
            }
        }
        return false;
    };
    double textSum = 0.0;
    int textCount = 0;
    std::vector<double> background;
    for (int py = y0; py < y1; py++) {
        for (int px = x0; px < x1; px++) {
            double l = Luminance(GetImageColor(frame, px, py));
            if (mask[static_cast<size_t>(py * frame.width + px)]) {
                textSum += l;
                textCount++;
            } else if (!nearGlyph(px, py)) {
                background.push_back(l);
            }
        }
    }
    if (textCount == 0 || background.empty()) return 0.0;
    std::sort(background.begin(), background.end());
    double back = background[background.size() * 9 / 10];
    double glyphs = textSum / textCount;
    return (std::max(glyphs, back) + 0.05) / (std::min(glyphs, back) + 0.05);
}

// A replay of `seed` flown with no steering until a gate stops it.
Replay CrashReplay(uint32_t seed)
{
    Replay replay;
    replay.seed = seed;
    RunSimulation sim(seed, false, 1.0f);
    while (!sim.Detected() && replay.steps.size() < 20000) {
        replay.steps.push_back(StepInput{});
        sim.Step(StepInput{});
    }
    replay.sectors = sim.Sectors();
    return replay;
}

}  // namespace

class Detection : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetTraceLogLevel(LOG_WARNING);
        game = new Game();
        probe = new GameProbe{*game};
        probe->Init();
        SetTargetFPS(0);
        probe->FixClock(stepSeconds);
    }
    static void TearDownTestSuite()
    {
        delete probe;
        delete game;
    }
    // Frames until the run in flight is detected.
    static void FlyToDetection()
    {
        for (int i = 0; i < 20000 && probe->State() == GameState::PLAYING; i++) probe->Frame();
        ASSERT_EQ(probe->State(), GameState::GAME_OVER);
    }
    static Image Frame()
    {
        probe->DrawFrame();
        rlDrawRenderBatchActive();
        Image image = LoadImageFromScreen();
        ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
        EndDrawing();
        return image;
    }
    static Game* game;
    static GameProbe* probe;
};
Game* Detection::game = nullptr;
GameProbe* Detection::probe = nullptr;

// The verdict's lines over the frozen world at its brightest: the run is stopped at
// its first gate, whose plate fills the middle of the view, and the moments of the
// walls' shimmer are searched for the worst contrast, with reduced flashing off and on.
TEST_F(Detection, TheVerdictReadsAtTheBrightestMomentInBothFlashingModes)
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    float scale = static_cast<float>(h) / 450.0f;
    GameOverLayout g = ComputeGameOverLayout(scale, h);
    // Seed 7's first gate stands across the middle: flown straight, each run is detected
    // there at 0 sectors (a run left to chance got through one now and then).
    probe->SeedRuns(7);
    for (bool reduced : {false, true}) {
        probe->ChangeSettings([reduced](Settings& s) { s.reducedFlashing = reduced; });
        probe->ChooseMenuEntry(0);
        FlyToDetection();
        ASSERT_EQ(probe->Sectors(), 0);  // the lines are "ANALYZED..." and "BEST : ..."
        char result[96];
        std::snprintf(result, sizeof result, "ANALYZED. %04d sectors encrypted before detection.", probe->Sectors());
        char best[32];
        std::snprintf(best, sizeof best, "BEST : %04d", probe->BestSectors());
        DetectionWays ways = DetectionWaysFor(false);
        struct Line {
            const char* text;
            int y;
            int size;
            double worst;
        } lines[] = {
            {result, g.resultY, g.resultSize, 1e9},
            {best, g.bestY, g.resultSize, 1e9},
            {ways.first, g.retryY, g.retrySize, 1e9},
            {ways.second, g.menuY, g.menuSize, 1e9},
        };
        // The shimmer runs by the program clock: a second and a half of moments.
        for (int moment = 0; moment < 12; moment++) {
            Image frame = Frame();
            for (Line& line : lines) {
                line.worst = std::min(line.worst, LineContrast(frame, line.text, w / 2, line.y, line.size));
            }
            UnloadImage(frame);
            usleep(125000);
        }
        for (const Line& line : lines) {
            std::printf("reduced flashing %s: \"%s\" %.2f:1\n", reduced ? "on " : "off", line.text, line.worst);
        }
        // The three lines in the game's bright colours meet WCAG's 4.5:1. "ESC FOR MENU"
        // keeps its dim grey, (80, 80, 100) at 180 of 255, which cannot reach it over
        // any background; over the band it gets what its colour allows over black.
        for (int i = 0; i < 3; i++) EXPECT_GE(lines[i].worst, 4.5) << lines[i].text << (reduced ? " reduced" : "");
        EXPECT_GE(lines[3].worst, 1.6) << lines[3].text << (reduced ? " reduced" : "");
        probe->Show(GameState::MENU);
    }
    probe->ChangeSettings([](Settings& s) { s.reducedFlashing = false; });
}

// The F3 readout names a seeded run's seed in the top right corner, where the run's
// label would stand: while it shows, the label steps aside.
TEST_F(Detection, TheRunLabelStepsAsideForTheReadout)
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    HudLayout hud = ComputeHudLayout(static_cast<float>(h) / 450.0f, h);
    probe->SeedRuns(42);
    probe->ChooseMenuEntry(0);
    const char* label = "SEED 42";
    std::vector<bool> mask = TextMaskAt(label, w - MeasureText(label, hud.bestSize) - 10, hud.scoreY, hud.bestSize, w, h);

    game->SetReadout(false);
    probe->Frame();
    Image plain = Frame();
    EXPECT_GT(ShareShowing(plain, mask, IsLabelColour), 0.8) << "the label shows without the readout";
    UnloadImage(plain);

    game->SetReadout(true);
    probe->Frame();
    Image withReadout = Frame();
    EXPECT_LT(ShareShowing(withReadout, mask, IsLabelColour), 0.2) << "the label and the readout overlap";
    UnloadImage(withReadout);
    game->SetReadout(false);
    probe->Show(GameState::MENU);
}

namespace {
bool IsNewBestGreen(Color c)
{
    return c.g > 200 && c.r > 80 && c.r < 170 && c.b > 130 && c.b < 215;
}

bool IsResultGrey(Color c)
{
    return c.r > 120 && c.g > 120 && c.b > 140 && std::abs(c.r - c.g) < 20 && c.b - c.r < 40;
}
}  // namespace

// A replay saves nothing: its end never claims a new best, not even over a best of
// none, and its HUD says that Escape ends it. The gates it passes are not the
// player's: the first-run hint still shows on the player's next run.
TEST_F(Detection, AReplayClaimsNoBestAndLeavesTheHint)
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    float scale = static_cast<float>(h) / 450.0f;
    GameOverLayout g = ComputeGameOverLayout(scale, h);
    // A seed whose straight flight passes a gate before a gate stops it.
    Replay replay;
    for (uint32_t seed = 1; seed < 200 && replay.sectors == 0; seed++) replay = CrashReplay(seed);
    ASSERT_GT(replay.sectors, 0);

    probe->PoseBest(0);
    probe->PlayBack(replay);
    EXPECT_EQ(game->Hud().exit, RunExit::END);
    EXPECT_STREQ(RunExitTextsFor(game->Hud().exit).hud, "ESC - end");
    FlyToDetection();
    char newBest[64];
    std::snprintf(newBest, sizeof newBest, "NEW BEST : %04d SECTORS ENCRYPTED", replay.sectors);
    char result[96];
    std::snprintf(result, sizeof result, "ANALYZED. %04d sectors encrypted before detection.", replay.sectors);
    Image end = Frame();
    EXPECT_LT(ShareShowing(end, TextMask(newBest, w / 2, g.resultY, g.resultSize, w, h), IsNewBestGreen), 0.2)
        << "a replay claims a new best";
    EXPECT_GT(ShareShowing(end, TextMask(result, w / 2, g.resultY, g.resultSize, w, h), IsResultGrey), 0.8)
        << "a replay's end shows its result";
    UnloadImage(end);
    EXPECT_EQ(probe->Best(), 0);

    // The player's own run next, on a seed whose first gate is met at once.
    game->GameSession().StopPlayback();
    probe->SeedRuns(7);
    probe->ChooseMenuEntry(0);
    EXPECT_EQ(game->Hud().exit, RunExit::MENU);
    probe->Frame();
    int goalY = h - ScaledPixels(48, scale);
    int steerSize = ScaledPixels(14, scale);
    int steerY = goalY - ScaledPixels(22, scale);
    Image run = Frame();
    EXPECT_GT(ShareShowing(run, TextMask(hintSteerLine, w / 2, steerY, steerSize, w, h), IsCyan), 0.8)
        << "the replay's gates turned the first-run hint off";
    UnloadImage(run);
    probe->Show(GameState::MENU);
}

// Last, as the session plays back from here on. R does nothing at a replay's end, which closes by itself: the screen says so, and
// never "PRESS R TO RETRY", which a run's own detection shows.
TEST_F(Detection, AReplaysEndOffersWhatItDoes)
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    GameOverLayout g = ComputeGameOverLayout(static_cast<float>(h) / 450.0f, h);
    std::vector<bool> retry = TextMask("PRESS R TO RETRY", w / 2, g.retryY, g.retrySize, w, h);

    probe->ChooseMenuEntry(0);
    FlyToDetection();
    Image run = Frame();
    EXPECT_GT(ShareShowing(run, retry, IsCyan), 0.9) << "a run's detection shows PRESS R TO RETRY";
    UnloadImage(run);

    probe->PlayBack(CrashReplay(7));
    FlyToDetection();
    Image replay = Frame();
    EXPECT_LT(ShareShowing(replay, retry, IsCyan), 0.5) << "a replay's end offers R, which does nothing";
    std::vector<bool> end = TextMask(DetectionWaysFor(true).first, w / 2, g.retryY, g.retrySize, w, h);
    EXPECT_GT(ShareShowing(replay, end, IsCyan), 0.9) << "the replay's end is named";
    UnloadImage(replay);
    probe->Show(GameState::MENU);
}
