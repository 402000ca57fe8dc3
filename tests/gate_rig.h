#pragma once
// What the gate drawing tests share: a window with the tunnel and a gate manager
// ready to draw, and the gate field drawn into an off-screen target and read back.

#include "render/gate_renderer.h"
#include "read_back.h"
#include "render/tunnel.h"

#include "raylib.h"
#include "rlgl.h"

#include <memory>

class GateRig {
public:
    GateRig(int width, int height, const char* title)
    {
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(width, height, title);
        rlSetClipPlanes(0.01, 1000.0);
        target = LoadRenderTexture(width, height);
        tunnel = std::make_unique<Tunnel>();
        tunnel->Init();
        manager = std::make_unique<GateManager>();
        renderer = std::make_unique<GateRenderer>();
        renderer->Init();
        renderer->atlasTexture = tunnel->GetAtlasTexture();
    }
    // Everything on the GPU goes while the window, and so the context, still exists.
    ~GateRig()
    {
        renderer.reset();
        manager.reset();
        tunnel.reset();
        UnloadRenderTexture(target);
        CloseWindow();
    }
    GateRig(const GateRig&) = delete;
    GateRig& operator=(const GateRig&) = delete;

    // The manager's field at time t over a flat background (or the tunnel with the
    // field's hues), read back top row first as 8-bit RGBA. With `plate`, the field's
    // first gate alone, as a plate with those uniforms.
    Image Render(Camera3D camera, float time, Color background, bool withTunnel = false,
                 const PlateUniforms* plate = nullptr)
    {
        BeginDrawing();
        BeginTextureMode(target);
        ClearBackground(background);
        BeginMode3D(camera);
        if (withTunnel) {
            float behindHue = 0.0f, aheadHue = 0.0f, behindZ = 0.0f, aheadZ = 0.0f;
            manager->GetBracketingHues(camera.position.z, behindHue, aheadHue, behindZ, aheadZ);
            tunnel->Draw(camera, behindHue, aheadHue, behindZ, aheadZ, static_cast<float>(GetTime()));
        }
        if (plate != nullptr) {
            GateShaderInfo info = renderer->BeginFrame(camera, time);
            DrawPlate(*manager->gates[0], *plate, time, info, renderer->planeMesh, renderer->material);
        } else {
            renderer->Draw(*manager, camera, time);
        }
        EndMode3D();
        EndTextureMode();
        EndDrawing();
        return ReadUpright(target.texture);
    }

    RenderTexture2D target = {};
    std::unique_ptr<Tunnel> tunnel;
    std::unique_ptr<GateManager> manager;
    std::unique_ptr<GateRenderer> renderer;
};
