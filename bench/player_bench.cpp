// Prints the cost of the ship per frame: the flight step with its exhaust
// ageing, and the drawing of the hull, trails and exhaust cubes.
// The drawing part needs a display (run under xvfb-run without one).

#include "app/game.h"
#include "render/exhaust_trail.h"
#include "render/ship.h"

#include "rlgl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median;
    double p95;
};

Figures Summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 95 / 100]};
}

// The flight step as in play: keys, a mouse delta and ~50 live particles.
void BenchFlight() {
    Player ship;
    ExhaustTrail exhaust;
    FlightKeys keys;
    keys.right = true;
    keys.w = true;
    std::vector<double> perCall;
    constexpr int batch = 1000;
    for (int round = 0; round < 200; round++) {
        auto start = Clock::now();
        for (int i = 0; i < batch; i++) {
            // Three particles per frame, as Draw would spawn them.
            exhaust.Emit({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
            ship.Fly(1.0f / 60.0f, keys, {3.0f, -2.0f}, false, 1.0f);
            exhaust.Age(1.0f / 60.0f);
            if (i % 97 == 0) ship.TriggerBarrelRoll();
        }
        std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
        perCall.push_back(elapsed.count() / batch);
    }
    Figures f = Summarise(perCall);
    std::printf("flight step + exhaust ageing (%zu particles alive): median %.0f ns, p95 %.0f ns\n",
                exhaust.particles.size(), f.median, f.p95);
}

Camera3D ViewDownTheTunnel() {
    Camera3D camera = {};
    camera.position = {0.0f, 0.0f, 10.0f};
    camera.target = {0.0f, 0.0f, 0.0f};
    camera.up = {0.0f, 1.0f, 0.0f};
    camera.fovy = 45.0f;
    camera.projection = CAMERA_PERSPECTIVE;
    return camera;
}

// Whole frames with and without the ship; the difference is the ship's share.
void BenchDraw() {
    SetTraceLogLevel(LOG_WARNING);
    KeepFreedMemory();  // as Game::Init does
    InitWindow(800, 450, "Dazo ship bench");
    rlSetClipPlanes(0.01, 1000.0);
    {
        Player ship;
        ExhaustTrail exhaust;
        ShipRenderer renderer;
        renderer.Init();
        ship.bankTilt = 0.28f;  // trails on
        Camera3D camera = ViewDownTheTunnel();
        for (bool withShip : {false, true}) {
            std::vector<double> frameMs;
            for (int frame = 0; frame < 400; frame++) {
                auto start = Clock::now();
                exhaust.Age(1.0f / 60.0f);
                BeginDrawing();
                ClearBackground(BLACK);
                BeginMode3D(camera);
                if (withShip) {
                    exhaust.EmitAt(camera);
                    exhaust.Draw();
                    renderer.Draw(ship, camera, static_cast<float>(GetTime()));
                }
                EndMode3D();
                EndDrawing();
                std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
                if (frame >= 50) frameMs.push_back(elapsed.count());
            }
            Figures f = Summarise(frameMs);
            std::printf("frame %s ship (%zu particles): median %.3f ms, p95 %.3f ms\n",
                        withShip ? "with" : "without", exhaust.particles.size(), f.median, f.p95);
        }
    }
    CloseWindow();
}

}  // namespace

int main() {
    BenchFlight();
    BenchDraw();
    return 0;
}
