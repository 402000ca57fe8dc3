#pragma once
// The game object: owns every subsystem, opens the window and runs the frame loop.

#include "raylib.h"
#include "settings.h"

#include <cstdint>

enum class GameState : int32_t {
    MENU = 0,
    SETTINGS = 1,
    PLAYING = 2,
    GAME_OVER = 3,
};

// Closes the window when destroyed. The Game declares it first so that it goes
// last: every subsystem releases its GPU and audio resources while the OpenGL
// context still exists (GLFW unloads the GL library when the window closes).
struct WindowCloser {
    WindowCloser() = default;
    ~WindowCloser();
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;
};

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Run();

private:
    void Init();
    void Update();
    void Draw();
    void RecreateRenderTextures(int width, int height);
    void LoadBestScore();
    void SaveBestScore();
    void Shutdown();

    WindowCloser windowCloser;
    GameState state = GameState::MENU;
    Settings settings;
    Camera3D camera = {};
    int sectors = 0;
    int bestSectors = 0;
    int menuIndex = 0;
    int setupIndex = 0;
    float speed = 0.2f;  // world units per frame
    RenderTexture2D sceneTarget = {};
    RenderTexture2D bloomTarget = {};
    int targetWidth = 0;  // 0 while no targets exist
    int targetHeight = 0;
    Shader bloomShader = {};
    int resolutionLoc = -1;
    bool quitRequested = false;
};
