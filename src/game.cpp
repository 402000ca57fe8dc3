/*
 * Opens the window, loads the settings and the best score, and runs the frame loop. Run calls Init
 * once, then alternates Update and Draw until the window is asked to close or quitRequested is
 * set. Update keeps two offscreen targets, one at window size and one at a quarter of it for the
 * bloom, in step with the window. Shutdown, called from the destructor, hands the shader and
 * targets back while the window is still open.
 */
#include "game.h"

#include "rlgl.h"
#include "shader_loader.h"

namespace {
constexpr int windowWidth = 800;
constexpr int windowHeight = 450;
constexpr const char* windowTitle = "Dazo - Riruvu Derude";
constexpr const char* settingsPath = "settings.cfg";
constexpr const char* bestScorePath = "campaign_save.cfg";
// raylib 6 moved its default clip planes; depth is tuned for these.
constexpr double nearClip = 0.01;
constexpr double farClip = 1000.0;
}  // namespace

WindowCloser::~WindowCloser()
{
    // False if Run never opened a window, so a Game that was only constructed closes nothing.
    if (IsWindowReady()) CloseWindow();
}

Game::Game() = default;

Game::~Game()
{
    Shutdown();
}

void Game::Init()
{
    InitWindow(windowWidth, windowHeight, windowTitle);
    // raylib closes the window on Escape by default; KEY_NULL turns that off.
    SetExitKey(KEY_NULL);
    rlSetClipPlanes(nearClip, farClip);
    settings.Load(settingsPath);
    if (settings.fullscreen) {
        int monitor = GetCurrentMonitor();
        SetWindowSize(GetMonitorWidth(monitor), GetMonitorHeight(monitor));
        ToggleFullscreen();
    }

    camera.position = Vector3{0.0f, 0.0f, 10.0f};
    camera.target = Vector3{0.0f, 0.0f, 0.0f};
    camera.up = Vector3{0.0f, 1.0f, 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;

    LoadBestScore();
    // Comes after the fullscreen switch so the targets start at the final size, and after
    // InitWindow because they need its OpenGL context.
    RecreateRenderTextures(GetScreenWidth(), GetScreenHeight());
    bloomShader = LoadShaderFiles(nullptr, "shaders/bloom.fs");
    resolutionLoc = GetShaderLocation(bloomShader, "resolution");
    SetTargetFPS(60);
}

void Game::Run()
{
    Init();
    while (!WindowShouldClose() && !quitRequested) {
        Update();
        Draw();
    }
    // The window closes when the Game is destroyed, after everything that
    // lives on the GPU has been released (see WindowCloser).
}

void Game::Update()
{
    int w = GetScreenWidth();
    int h = GetScreenHeight();
    // A minimised window reports a zero size: keep the old targets until it comes back.
    if (w > 0 && h > 0) {
        RecreateRenderTextures(w, h);
        // Integer division, to match the size bloomTarget is created with: a height of 450 gives
        // 112, not 112.5.
        float resolution[2] = {static_cast<float>(w / 4), static_cast<float>(h / 4)};
        SetShaderValue(bloomShader, resolutionLoc, resolution, SHADER_UNIFORM_VEC2);
    }
}

void Game::Draw()
{
    BeginDrawing();
    ClearBackground(BLACK);
    EndDrawing();
}

void Game::RecreateRenderTextures(int width, int height)
{
    if (width == targetWidth && height == targetHeight) return;
    // Nothing to release on the first call, when both sizes are still 0.
    if (targetWidth != 0) {
        UnloadRenderTexture(sceneTarget);
        UnloadRenderTexture(bloomTarget);
    }
    sceneTarget = LoadRenderTexture(width, height);
    bloomTarget = LoadRenderTexture(width / 4, height / 4);
    targetWidth = width;
    targetHeight = height;
}

void Game::LoadBestScore()
{
    bestSectors = ReadBestScore(bestScorePath, bestSectors);
}

void Game::SaveBestScore()
{
    WriteBestScore(bestScorePath, bestSectors);
}

void Game::Shutdown()
{
    UnloadShader(bloomShader);
    if (targetWidth != 0) {
        UnloadRenderTexture(sceneTarget);
        UnloadRenderTexture(bloomTarget);
    }
}
