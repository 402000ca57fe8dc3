#include "render/frame_pipeline.h"

#include "platform/platform.h"
#include "render/shader_loader.h"
#include "rlgl.h"

#include <algorithm>

namespace {
// Enough to keep a plate's glow from washing the screen out, and the neon lines
// still glowing.
constexpr float reducedBloomLimit = 0.12f;
}  // namespace

float BloomLimit(bool reducedFlashing)
{
    return reducedFlashing ? reducedBloomLimit : 1.0f;
}

FramePipeline::~FramePipeline()
{
    UnloadShader(bloomShader);
    UnloadShader(bloomColumnsShader);
    UnloadShader(compositeShader);
    if (targetWidth != 0) {
        UnloadRenderTexture(sceneTarget);
        UnloadRenderTexture(bloomTarget);
        UnloadRenderTexture(bloomRowsTarget);
    }
    if (scaledWidth != 0) {
        UnloadRenderTexture(scaledScene);
        UnloadRenderTexture(scaledComposed);
    }
}

void FramePipeline::Init(int w, int h)
{
    RecreateRenderTextures(w, h);
    bloomShader = LoadShaderFiles(nullptr, "shaders/bloom.fs");
    resolutionLoc = GetShaderLocation(bloomShader, "resolution");
    bloomColumnsShader = LoadShaderFiles(nullptr, "shaders/bloom_columns.fs");
    columnsResolutionLoc = GetShaderLocation(bloomColumnsShader, "resolution");
    compositeShader = LoadShaderFiles(nullptr, "shaders/composite.fs");
    compositeBloomLoc = GetShaderLocation(compositeShader, "bloomTexture");
    compositeBloomLimitLoc = GetShaderLocation(compositeShader, "bloomLimit");
}

void FramePipeline::FollowWindow(int w, int h)
{
    // A minimised window reports a zero size: keep the old targets until it comes back.
    if (w > 0 && h > 0) {
        RecreateRenderTextures(w, h);
        float resolution[2] = {static_cast<float>(w / 4), static_cast<float>(h / 4)};
        SetShaderValue(bloomShader, resolutionLoc, resolution, SHADER_UNIFORM_VEC2);
        SetShaderValue(bloomColumnsShader, columnsResolutionLoc, resolution, SHADER_UNIFORM_VEC2);
    }
}

void FramePipeline::RecreateRenderTextures(int width, int height)
{
    if (width == targetWidth && height == targetHeight) return;
    if (targetWidth != 0) {
        UnloadRenderTexture(sceneTarget);
        UnloadRenderTexture(bloomTarget);
        UnloadRenderTexture(bloomRowsTarget);
    }
    sceneTarget = LoadRenderTexture(width, height);
    // A window under 4 pixels across still gets a bloom target: a 1-pixel one that the
    // bright pass, drawing into a rectangle of width / 4 = 0, leaves black.
    bloomTarget = LoadRenderTexture(std::max(1, width / 4), std::max(1, height / 4));
    bloomRowsTarget = LoadRenderTexture(std::max(1, width / 4), std::max(1, height / 4));
    targetWidth = width;
    targetHeight = height;
}

bool FramePipeline::DrawsScaledScene() const
{
    if (frame.fullResolution) return false;
    if (!frame.runScene) return false;
    return scaler.Scale() < 1.0f;
}

void FramePipeline::PrepareScene(int w, int h)
{
    if (DrawsScaledScene()) {
        RecreateScaledTargets(ScaledSize(w, scaler.Scale()), ScaledSize(h, scaler.Scale()));
    }
}

SceneTargets FramePipeline::ActiveTargets() const
{
    int bloomWidth = std::max(1, targetWidth / 4);
    int bloomHeight = std::max(1, targetHeight / 4);
    if (DrawsScaledScene() && scaledWidth != 0) {
        // The glow keeps the window's quarter size: blown up from a smaller one, its
        // blocks would grow with the scale.
        return SceneTargets{scaledScene, bloomTarget, scaledWidth, scaledHeight, bloomWidth, bloomHeight};
    }
    return SceneTargets{sceneTarget, bloomTarget, targetWidth, targetHeight, bloomWidth, bloomHeight};
}

void FramePipeline::RecreateScaledTargets(int width, int height)
{
    if (width == scaledWidth && height == scaledHeight) return;
    if (scaledWidth != 0) {
        UnloadRenderTexture(scaledScene);
        UnloadRenderTexture(scaledComposed);
    }
    scaledScene = LoadRenderTexture(width, height);
    scaledComposed = LoadRenderTexture(width, height);
    // Scaled up over the window, the frame is filtered rather than blown up in blocks.
    SetTextureFilter(scaledComposed.texture, TEXTURE_FILTER_BILINEAR);
    scaledWidth = width;
    scaledHeight = height;
}

void FramePipeline::SetScaler(const ResolutionScaler& judged, int w, int h)
{
    scaler = judged;
    scalerWidth = w;
    scalerHeight = h;
}

// Feeds the scaler with the time this frame kept the machine busy, up to the point
// where EndDrawing would present it and wait for the next 60 Hz slot.
void FramePipeline::MeasureFrame(int w, int h, double drawStart)
{
    if (frame.fullResolution) return;
    if (!frame.runScene) return;
    if (w != scalerWidth || h != scalerHeight) {
        // A new window size: judge it afresh from full size.
        scaler.Reset();
        scalerWidth = w;
        scalerHeight = h;
        return;
    }
    // The renderer works behind the calls; wait for it so the time is the frame's.
    rlDrawRenderBatchActive();
    FinishDrawing();
    scaler.AddFrame(static_cast<float>(GetTime() - drawStart));
}

// The scene copy, the bright pass and the additive composite: the window ends up
// holding the scene as alpha-blended onto black, plus the blown-up bloom.
// The scene targets are the window's size, or during a scaled run smaller and
// stretched over the window here. With `keep`, the frame is composed into the kept
// picture instead of the window, which the caller then shows.
void FramePipeline::ComposeFrame(int w, int h, KeptFrame* keep)
{
    SceneTargets targets = ActiveTargets();
    // The bright pass reads only the scene, so it can run before the window pass.
    RunBrightPass(targets);
    // A scaled scene is composed with its glow at its own size, and that picture is
    // stretched over the window: one filtered read a window pixel instead of two.
    bool scaled = targets.width != w || targets.height != h;
    if (scaled && fuseComposite && compositeBloomLoc >= 0) {
        BeginTextureMode(scaledComposed);
        DrawSceneWithBloom(targets, targets.width, targets.height);
        EndTextureMode();
    }
    if (keep != nullptr) {
        keep->Begin(w, h);
    } else {
        BeginDrawing();
    }
    if (scaled && fuseComposite && compositeBloomLoc >= 0) {
        Rectangle source = {0.0f, 0.0f, static_cast<float>(targets.width), -static_cast<float>(targets.height)};
        Rectangle window = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
        rlDisableColorBlend();
        DrawTexturePro(scaledComposed.texture, source, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
        rlDrawRenderBatchActive();
        rlEnableColorBlend();
        return;
    }
    ComposeOnto(targets, w, h);
}

// The scene and its bloom onto the window's frame or the kept one, as begun.
void FramePipeline::ComposeOnto(const SceneTargets& targets, int w, int h)
{
    if (fuseComposite && compositeBloomLoc >= 0) {
        DrawSceneWithBloom(targets, w, h);
        return;
    }

    int sw = targets.width;
    int sh = targets.height;
    ClearBackground(BLACK);
    Rectangle sceneSource = {0.0f, 0.0f, static_cast<float>(sw), -static_cast<float>(sh)};
    Rectangle window = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    DrawTexturePro(targets.scene.texture, sceneSource, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
    BeginBlendMode(BLEND_ADDITIVE);
    Rectangle bloomSource = {0.0f, 0.0f, static_cast<float>(targetWidth / 4), -static_cast<float>(targetHeight / 4)};
    // Without the one-pass shader the limit of reduced flashing is a dimmer bloom.
    unsigned char bloomTint = static_cast<unsigned char>(255.0f * BloomLimit(frame.reducedFlashing));
    DrawTexturePro(targets.bloom.texture, bloomSource, window, Vector2{0.0f, 0.0f}, 0.0f,
                   Color{bloomTint, bloomTint, bloomTint, 255});
    EndBlendMode();
}

// The scene, shrunk to a quarter each way through the bright pass, into the bloom
// target: its rows through bloom.fs into the rows target, then its columns through
// bloom_columns.fs. With a list of boxes of bloom texels, into those alone: the
// columns read only rows that are either new or as they were.
void FramePipeline::RunBrightPass(const SceneTargets& targets, const std::vector<PixelBox>* only)
{
    int sw = targets.width;
    int sh = targets.height;
    // The bloom targets are always the window's quarter, whose size FollowWindow has set.
    float bw = static_cast<float>(targets.bloomWidth);
    float bh = static_cast<float>(targets.bloomHeight);
    Rectangle sceneSource = {0.0f, 0.0f, static_cast<float>(sw), -static_cast<float>(sh)};
    Rectangle rowsSource = {0.0f, 0.0f, bw, -bh};
    Rectangle bloomArea = {0.0f, 0.0f, bw, bh};
    auto pass = [&](RenderTexture2D into, Shader shader, Texture2D from, Rectangle source) {
        BeginTextureMode(into);
        auto draw = [&]() {
            ClearBackground(BLACK);
            BeginShaderMode(shader);
            DrawTexturePro(from, source, bloomArea, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
            EndShaderMode();
        };
        if (only == nullptr) draw();
        for (const PixelBox& box : only ? *only : std::vector<PixelBox>()) {
            BeginScissorMode(box.x, box.y, box.width, box.height);
            draw();
            EndScissorMode();
        }
        EndTextureMode();
    };
    pass(bloomRowsTarget, bloomShader, targets.scene.texture, sceneSource);
    pass(targets.bloom, bloomColumnsShader, bloomRowsTarget.texture, rowsSource);
}

// Writes the scene and the bloom over the window's frame in one pass.
void FramePipeline::DrawSceneWithBloom(const SceneTargets& targets, int w, int h)
{
    Rectangle sceneSource = {0.0f, 0.0f, static_cast<float>(targets.width), -static_cast<float>(targets.height)};
    Rectangle window = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    ClearBackground(BLACK);
    BeginShaderMode(compositeShader);
    SetShaderValueTexture(compositeShader, compositeBloomLoc, targets.bloom.texture);
    float bloomLimit = BloomLimit(frame.reducedFlashing);
    SetShaderValue(compositeShader, compositeBloomLimitLoc, &bloomLimit, SHADER_UNIFORM_FLOAT);
    // Every window pixel is written whole, so there is nothing to blend with.
    rlDisableColorBlend();
    DrawTexturePro(targets.scene.texture, sceneSource, window, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
    rlDrawRenderBatchActive();
    rlEnableColorBlend();
    EndShaderMode();
}

// The moving parts are drawn again into the scene (by the caller, between these two),
// then the bloom texels that can see them and the kept frame's pixels that show
// either, and the kept frame is shown.
void FramePipeline::BeginPartsRedraw(const std::vector<PixelBox>& parts, int w, int h, std::vector<PixelBox>& texels,
                                     std::vector<PixelBox>& pixels)
{
    SceneTargets targets = ActiveTargets();
    pixels.clear();
    for (const PixelBox& part : parts) {
        size_t first = pixels.size();
        for (const PixelBox& reach : BloomTexelsReaching(part, targets.width, targets.height)) {
            texels.push_back(reach);
            pixels.push_back(WindowPixelsShowing(reach, targets.width / 4, targets.height / 4, w, h));
        }
        // A part inside the pixels its glow reaches is composed with them, not twice.
        bool inside = std::any_of(pixels.begin() + static_cast<std::ptrdiff_t>(first), pixels.end(),
                                  [&](const PixelBox& box) { return BoxContains(box, part); });
        if (!inside) pixels.push_back(part);
    }
    BeginTextureMode(targets.scene);
}

void FramePipeline::EndPartsRedraw(const std::vector<PixelBox>& texels, const std::vector<PixelBox>& pixels, int w,
                                   int h)
{
    EndTextureMode();
    SceneTargets targets = ActiveTargets();
    RunBrightPass(targets, &texels);
    keptFrame.Begin(w, h);
    for (const PixelBox& box : pixels) {
        BeginScissorMode(box.x, box.y, box.width, box.height);
        ComposeOnto(targets, w, h);
        EndScissorMode();
    }
    keptFrame.End();
}
