// Real input through X: xdotool holds keys and moves the mouse while the ship's
// own Update reads raylib each frame, as in a run.

#include "app/input.h"
#include "drawn_ship.h"

#include "rlgl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

constexpr const char* windowTitle = "Dazo ship input";

struct FrameSample {
    Vector2 position;
    float bankTilt;
    float pitchTilt;
};

class PlayerInputGui : public testing::Test {
protected:
    static void SetUpTestSuite() {
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(800, 450, windowTitle);
        rlSetClipPlanes(0.01, 1000.0);
        SetExitKey(KEY_NULL);
        SetTargetFPS(60);
        // Keyboard events go to the focused window; there is no window manager to give it one.
        std::string focus = std::string("xdotool search --sync --name '^") + windowTitle +
                            "$' windowfocus --sync";
        focused = std::system(focus.c_str()) == 0;
        ship = new DrawnShip();
        ship->Init();
    }

    static void TearDownTestSuite() {
        delete ship;  // GPU resources go before the window does
        ship = nullptr;
        CloseWindow();
    }

    void SetUp() override {
        ASSERT_TRUE(focused) << "could not focus the test window with xdotool";
        ship->ResetPosition();
        for (int i = 0; i < 10; i++) RunFrame(false);  // settle input state
        ship->ResetPosition();
    }

    // One frame as in a run: the ship flies from raylib's input, the camera
    // rides at its offset, and the ship is drawn over a grid.
    FrameSample RunFrame(bool invertY) {
        // The keys are read from X as in a run. The pointer is left out of the key
        // tests: X may report it entering the new window late on a busy machine, and
        // that motion steers, as any mouse motion does in a run.
        Vector2 mouse = mouseSteers ? GetMouseDelta() : Vector2{0.0f, 0.0f};
        ship->Fly(GetFrameTime(), ReadFlightKeys(), mouse, invertY, 1.0f);
        Camera3D camera = {};
        camera.position = {ship->position.x, ship->position.y, 10.0f};
        camera.target = {ship->position.x, ship->position.y, 0.0f};
        camera.up = {0.0f, 1.0f, 0.0f};
        camera.fovy = 45.0f;
        camera.projection = CAMERA_PERSPECTIVE;
        BeginDrawing();
        ClearBackground({12, 14, 22, 255});
        BeginMode3D(camera);
        rlPushMatrix();
        rlRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        DrawGrid(24, 1.0f);
        rlPopMatrix();
        ship->Draw(camera);
        EndMode3D();
        if (!shotPath.empty()) {
            // Read the frame before it is presented.
            rlDrawRenderBatchActive();
            Image image = LoadImageFromScreen();
            ExportImage(image, shotPath.c_str());
            UnloadImage(image);
            shotPath.clear();
        }
        EndDrawing();
        return {ship->position, ship->bankTilt, ship->pitchTilt};
    }

    // Runs frames while the command drives X from another thread, then a few more.
    std::vector<FrameSample> RunWhile(const std::string& command, bool invertY = false,
                                      const std::function<void(int)>& onFrame = nullptr) {
        std::atomic<bool> done{false};
        int status = -1;
        std::thread driver([&] {
            status = std::system(command.c_str());
            done = true;
        });
        std::vector<FrameSample> samples;
        int tail = 0;
        while (tail < 20 && samples.size() < 1200) {
            samples.push_back(RunFrame(invertY));
            if (onFrame) onFrame(static_cast<int>(samples.size()));
            if (done) tail++;
        }
        driver.join();
        EXPECT_EQ(status, 0) << command;
        return samples;
    }

    static DrawnShip* ship;
    static bool focused;
    std::string shotPath;  // when set, the next frame is saved there
    bool mouseSteers = false;  // only the mouse test lets the pointer steer
};

DrawnShip* PlayerInputGui::ship = nullptr;
bool PlayerInputGui::focused = false;

TEST_F(PlayerInputGui, HoldingDMovesTheShipRightAndBanksIt) {
    bool shot = false;
    std::vector<FrameSample> samples = RunWhile(
        "sleep 0.2; xdotool keydown d; sleep 0.6; xdotool keyup d", false, [&](int frame) {
            if (!shot && frame > 25 && ship->bankTilt > 0.2f) {
                shotPath = DAZO_BINARY_DIR "/player_input_bank.png";
                shot = true;
            }
        });
    float maxX = 0.0f;
    float maxBank = 0.0f;
    for (const FrameSample& s : samples) {
        maxX = std::fmax(maxX, s.position.x);
        maxBank = std::fmax(maxBank, s.bankTilt);
        EXPECT_NEAR(s.position.y, 0.0f, 1e-6f);  // D steers sideways only
        EXPECT_GE(s.position.x, -1e-6f);
    }
    // About 0.6 s at up to 8 units per second (less on a slow machine, where
    // long frames count as 0.05 s).
    EXPECT_GT(maxX, 1.0f);
    EXPECT_LT(maxX, 5.4f);
    EXPECT_GT(maxBank, 0.2f);
    EXPECT_LE(maxBank, 0.28f);
    // Released: the ship comes to a stop and levels out.
    EXPECT_LT(std::fabs(ship->velocity.x), 0.5f);
    EXPECT_LT(ship->bankTilt, maxBank * 0.5f);
    EXPECT_TRUE(shot);
}

TEST_F(PlayerInputGui, ArrowAndLetterKeysSteerTheOtherWays) {
    struct Case {
        const char* key;
        float signX;
        float signY;
    };
    const Case cases[] = {{"a", -1.0f, 0.0f}, {"Left", -1.0f, 0.0f}, {"w", 0.0f, 1.0f},
                          {"Down", 0.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ship->ResetPosition();
        std::string cmd = std::string("sleep 0.1; xdotool keydown ") + c.key +
                          "; sleep 0.4; xdotool keyup " + c.key;
        RunWhile(cmd);
        EXPECT_GT(ship->position.x * c.signX, c.signX != 0.0f ? 0.3f : -1e-6f);
        EXPECT_GT(ship->position.y * c.signY, c.signY != 0.0f ? 0.3f : -1e-6f);
        if (c.signX == 0.0f) {
            EXPECT_NEAR(ship->position.x, 0.0f, 1e-6f);
        }
        if (c.signY == 0.0f) {
            EXPECT_NEAR(ship->position.y, 0.0f, 1e-6f);
        }
    }
}

TEST_F(PlayerInputGui, MouseMotionSteersTheShip) {
    mouseSteers = true;
    // Captured cursor, as during a run.
    DisableCursor();
    for (int i = 0; i < 10; i++) RunFrame(false);
    ship->ResetPosition();

    // Twenty small moves to the right, 200 pixels in all; small enough that even
    // slow frames do not gather more than the 80-pixel limit.
    std::vector<FrameSample> right = RunWhile(
        "sleep 0.1; for i in $(seq 20); do xdotool mousemove_relative -- 10 0; "
        "sleep 0.03; done");
    float maxBank = 0.0f;
    for (const FrameSample& s : right) maxBank = std::fmax(maxBank, s.bankTilt);
    // 0.005 units per pixel at sensitivity 1; no keyboard velocity at all.
    EXPECT_NEAR(ship->position.x, 200.0f * 0.005f, 0.15f);
    EXPECT_NEAR(ship->position.y, 0.0f, 0.05f);
    EXPECT_EQ(ship->velocity.x, 0.0f);
    EXPECT_GT(maxBank, 0.05f);

    // Down by default lowers the ship and dips its nose; inverted, it climbs.
    for (bool invertY : {false, true}) {
        SCOPED_TRACE(invertY ? "inverted" : "default");
        ship->ResetPosition();
        std::vector<FrameSample> down = RunWhile(
            "sleep 0.1; for i in $(seq 10); do xdotool mousemove_relative -- 0 10; sleep 0.03; "
            "done",
            invertY);
        float maxPitch = 0.0f;
        for (const FrameSample& s : down) {
            maxPitch = invertY ? std::fmin(maxPitch, s.pitchTilt) : std::fmax(maxPitch, s.pitchTilt);
        }
        float sign = invertY ? 1.0f : -1.0f;
        EXPECT_NEAR(ship->position.y, sign * 100.0f * 0.005f, 0.1f);
        EXPECT_GT(std::fabs(maxPitch), 0.05f);
    }
    EnableCursor();
}

}  // namespace
