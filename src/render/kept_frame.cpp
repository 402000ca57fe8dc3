#include "render/kept_frame.h"

#include "rlgl.h"

namespace {
constexpr int colourBufferBit = 0x00004000;  // GL_COLOR_BUFFER_BIT
}

KeptFrame::~KeptFrame()
{
    if (target.id != 0) UnloadRenderTexture(target);
}

void KeptFrame::Begin(int width, int height)
{
    if (width != keptWidth || height != keptHeight || target.id == 0) {
        if (target.id != 0) UnloadRenderTexture(target);
        target = LoadRenderTexture(width, height);
        keptWidth = width;
        keptHeight = height;
    }
    valid = false;
    BeginTextureMode(target);
}

void KeptFrame::End()
{
    EndTextureMode();
    valid = true;
}

void KeptFrame::Show() const
{
    rlDrawRenderBatchActive();
    // Both framebuffers keep their rows bottom-up, so a framebuffer copy needs no flip,
    // and it skips the shader and blending a textured quad runs: on the software
    // renderer it costs a paused frame about 5 % of a core less. The browser gets the
    // quad: WebGL 1 has no such copy, and in WebGL 2 a copy onto the canvas followed by
    // anything drawn over it (F3's readout) leaves the canvas blank.
    int version = rlGetVersion();
    if (version != RL_OPENGL_ES_20 && version != RL_OPENGL_ES_30) {
        rlBindFramebuffer(RL_READ_FRAMEBUFFER, target.id);
        rlBindFramebuffer(RL_DRAW_FRAMEBUFFER, 0);
        rlBlitFramebuffer(0, 0, keptWidth, keptHeight, 0, 0, keptWidth, keptHeight, colourBufferBit);
        rlBindFramebuffer(RL_READ_FRAMEBUFFER, 0);
        return;
    }
    Rectangle source = {0.0f, 0.0f, static_cast<float>(keptWidth), -static_cast<float>(keptHeight)};
    Rectangle window = {0.0f, 0.0f, static_cast<float>(keptWidth), static_cast<float>(keptHeight)};
    rlDisableColorBlend();
    DrawTexturePro(target.texture, source, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
    rlDrawRenderBatchActive();
    rlEnableColorBlend();
}

void KeptFrame::ShowBoxes(const std::vector<PixelBox>& boxes) const
{
    rlDrawRenderBatchActive();
    int version = rlGetVersion();
    if (version == RL_OPENGL_ES_20 || version == RL_OPENGL_ES_30) {
        for (const PixelBox& box : boxes) {
            BeginScissorMode(box.x, box.y, box.width, box.height);
            Show();
            EndScissorMode();
        }
        return;
    }
    rlBindFramebuffer(RL_READ_FRAMEBUFFER, target.id);
    rlBindFramebuffer(RL_DRAW_FRAMEBUFFER, 0);
    for (const PixelBox& box : boxes) {
        // The boxes count rows from the top, the framebuffers from the bottom.
        int x0 = box.x;
        int y0 = keptHeight - (box.y + box.height);
        rlBlitFramebuffer(x0, y0, x0 + box.width, y0 + box.height, x0, y0, x0 + box.width, y0 + box.height,
                          colourBufferBit);
    }
    rlBindFramebuffer(RL_READ_FRAMEBUFFER, 0);
}
