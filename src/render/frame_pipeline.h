#pragma once
// The frame pipeline: the window-sized scene and bloom targets, the bright pass in two
// halves, the composite (one pass, or the two it stands for), the dynamic resolution of
// a run's scene, the kept frame of a still screen and its redraw by parts. A screen or
// a world draws into the scene it is given; this turns the scene into the window.

#include "raylib.h"
#include "render/kept_frame.h"
#include "render/partial_redraw.h"
#include "render/resolution.h"

#include <vector>

// The colour the scene target is cleared to before a screen or a world is drawn.
constexpr Color sceneClear = {15, 10, 18, 255};

// The most light the bloom may add to a colour channel (0 to 1) under reduced
// flashing or not. As designed the bloom target cannot hold more than 1, so nothing
// is cut.
float BloomLimit(bool reducedFlashing);

// The scene and bloom targets a frame draws into: the window-sized pair, or during a
// run that the frame times have scaled, the smaller scene with the same bloom.
struct SceneTargets {
    RenderTexture2D scene;
    RenderTexture2D bloom;
    int width;
    int height;
    int bloomWidth;  // a quarter of the window's size, whatever the scene's
    int bloomHeight;
};

// What the frame about to be drawn is, as far as the pipeline cares.
struct FrameKind {
    bool runScene = false;        // a run's world (in flight or frozen), which may be scaled
    bool fullResolution = false;  // never scale
    bool reducedFlashing = false;
};

class FramePipeline {
public:
    FramePipeline() = default;
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The targets at the window's size and the bright pass's and composite's shaders.
    void Init(int w, int h);
    // The targets follow the window's size and the bright pass its quarter; a minimised
    // window (zero size) keeps the old ones until it comes back.
    void FollowWindow(int w, int h);
    void SetFrame(const FrameKind& kind) { frame = kind; }
    const FrameKind& Frame() const { return frame; }

    bool DrawsScaledScene() const;
    // The scaled scene's targets at the scaler's choice for a window of w x h, when
    // the frame draws a scaled scene.
    void PrepareScene(int w, int h);
    SceneTargets ActiveTargets() const;

    // The scene copy, the bright pass and the additive composite onto the window
    // (after BeginDrawing, which this calls), or with `keep` into the kept picture.
    void ComposeFrame(int w, int h, KeptFrame* keep = nullptr);
    void RunBrightPass(const SceneTargets& targets, const std::vector<PixelBox>* only = nullptr);
    void ComposeOnto(const SceneTargets& targets, int w, int h);
    void DrawSceneWithBloom(const SceneTargets& targets, int w, int h);

    // A still screen whose kept frame stands but for its moving parts: drawScreen
    // draws the whole screen into the scene, clipped here to each part; the bloom and
    // the kept frame follow. Returns the boxes of the kept frame that changed, in
    // window pixels, for the caller to show (KeptFrame::Show or ShowBoxes).
    template <typename DrawScreen>
    std::vector<PixelBox> RedrawParts(const std::vector<PixelBox>& parts, int w, int h, DrawScreen drawScreen);

    // Feeds the scaler with the time this frame kept the machine busy since drawStart.
    void MeasureFrame(int w, int h, double drawStart);

    KeptFrame& Kept() { return keptFrame; }
    const KeptFrame& Kept() const { return keptFrame; }
    const ResolutionScaler& Scaler() const { return scaler; }
    // The scaler as judged for a window of w x h (the tests and the benchmarks pose it).
    void SetScaler(const ResolutionScaler& judged, int w, int h);
    // Off: the scene copy and the bloom composite as two passes, as the tests compare.
    void SetFusedComposite(bool on) { fuseComposite = on; }
    int TargetWidth() const { return targetWidth; }
    RenderTexture2D SceneTarget() const { return sceneTarget; }
    RenderTexture2D BloomTarget() const { return bloomTarget; }
    // The scaled scene with its glow before its stretch (the benchmark times the stretch).
    RenderTexture2D ScaledComposed() const { return scaledComposed; }

private:
    void RecreateRenderTextures(int width, int height);
    void RecreateScaledTargets(int width, int height);
    void BeginPartsRedraw(const std::vector<PixelBox>& parts, int w, int h, std::vector<PixelBox>& texels,
                          std::vector<PixelBox>& pixels);
    void EndPartsRedraw(const std::vector<PixelBox>& texels, const std::vector<PixelBox>& pixels, int w, int h);

    FrameKind frame;
    RenderTexture2D sceneTarget = {};
    RenderTexture2D bloomTarget = {};
    int targetWidth = 0;  // 0 while no targets exist
    int targetHeight = 0;
    Shader bloomShader = {};
    int resolutionLoc = -1;
    // The bright pass's second half (bloom.fs takes the rows, this the columns), and
    // the target between them, the bloom target's size.
    Shader bloomColumnsShader = {};
    int columnsResolutionLoc = -1;
    RenderTexture2D bloomRowsTarget = {};
    // The scene copy and the additive bloom composite in one pass over the window:
    // the scene blended onto black plus the bloom, which is what the two passes
    // leave, at the cost of one. Without it (or with fuseComposite off, as the tests
    // do to compare) the two passes run as they stand.
    Shader compositeShader = {};
    int compositeBloomLoc = -1;
    int compositeBloomLimitLoc = -1;
    bool fuseComposite = true;
    // Dynamic resolution: the scene during a run, drawn smaller when the frames do not
    // keep up with 60 per second at the window's size, and scaled up when composed; its
    // bloom stays a quarter of the window. Menus, setup, HUD and texts always use the
    // window-sized targets or the window itself.
    ResolutionScaler scaler;
    RenderTexture2D scaledScene = {};
    RenderTexture2D scaledComposed = {};  // the scaled scene with its glow, stretched over the window
    int scaledWidth = 0;                  // 0 while no scaled targets exist
    int scaledHeight = 0;
    int scalerWidth = 0;  // the window size the scaler's choice was made for
    int scalerHeight = 0;
    // The finished frame of a paused run, shown again while the pause lasts, or of a
    // menu, whose moving parts are drawn into it again (see RedrawParts).
    KeptFrame keptFrame;
};

template <typename DrawScreen>
std::vector<PixelBox> FramePipeline::RedrawParts(const std::vector<PixelBox>& parts, int w, int h,
                                                 DrawScreen drawScreen)
{
    std::vector<PixelBox> texels;
    std::vector<PixelBox> pixels;
    BeginPartsRedraw(parts, w, h, texels, pixels);
    for (const PixelBox& part : parts) {
        BeginScissorMode(part.x, part.y, part.width, part.height);
        ClearBackground(sceneClear);
        drawScreen();
        EndScissorMode();
    }
    EndPartsRedraw(texels, pixels, w, h);
    return pixels;
}
