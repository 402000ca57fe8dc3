#include "kept_frame.h"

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
    // Both framebuffers keep their rows bottom-up, so the copy needs no flip; a
    // framebuffer copy skips the shader and the blending a textured quad would run.
    rlDrawRenderBatchActive();
    rlBindFramebuffer(RL_READ_FRAMEBUFFER, target.id);
    rlBindFramebuffer(RL_DRAW_FRAMEBUFFER, 0);
    rlBlitFramebuffer(0, 0, keptWidth, keptHeight, 0, 0, keptWidth, keptHeight, colourBufferBit);
    rlBindFramebuffer(RL_READ_FRAMEBUFFER, 0);
}
