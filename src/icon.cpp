#include "icon.h"

#include <cmath>

namespace {
// Drawn this many times larger, then filtered down: raylib's image drawing has
// no anti-aliasing of its own.
constexpr int supersample = 4;

// The menu's disk at 800 x 450 has R = 49.5 pixels and a halo 2 pixels wider.
constexpr float haloGrowth = 2.0f / 49.5f;
// Its 1-pixel lines glow through the bloom there; here they are drawn as wide as
// that glow looks, in fractions of R.
// Small icons keep them at least this many icon pixels wide.
constexpr float rimWidth = 0.05f;
constexpr float spokeWidth = 0.035f;
constexpr float rimMinPixels = 1.5f;
constexpr float spokeMinPixels = 1.0f;

// The moment the emblem stops: the sweep stands at the upper right between two spokes.
constexpr float frozenSeconds = 2.5f;
constexpr float spokeDegreesPerSecond = 60.0f;
constexpr float sweepDegreesPerSecond = 120.0f;
constexpr float sweepDegrees = 18.0f;
constexpr float degrees = 0.017453292f;  // radians per degree

// The menu's colours.
constexpr Color haloColor = {0, 30, 40, 120};
constexpr Color diskColor = {8, 12, 18, 255};
constexpr Color rimColor = {0, 220, 255, 180};
constexpr Color spokeColor = {0, 220, 255, 70};
constexpr Color sweepColor = {0, 220, 255, 160};
constexpr Color hubColor = {120, 120, 150, 220};
constexpr Color spindleColor = {20, 20, 30, 255};

Vector2 Polar(Vector2 centre, float radius, float angleDegrees)
{
    return Vector2{centre.x + radius * cosf(angleDegrees * degrees),
                   centre.y + radius * sinf(angleDegrees * degrees)};
}

// Sets every pixel whose centre lies inside a shape. raylib's triangles leave
// hairline gaps along shared edges, which a band of many triangles would show.
template <typename Inside>
void FillShape(Image* layer, Inside inside, Color color)
{
    for (int y = 0; y < layer->height; y++) {
        for (int x = 0; x < layer->width; x++) {
            if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) {
                ImageDrawPixel(layer, x, y, color);
            }
        }
    }
}

// The band between two radii from angle a to angle b, in degrees clockwise on
// screen like DrawRing's; a to a + 360 is a full ring.
void DrawBand(Image* layer, Vector2 centre, float inner, float outer, float a, float b, Color color)
{
    FillShape(layer, [=](float x, float y) {
        float dx = x - centre.x;
        float dy = y - centre.y;
        float distance = sqrtf(dx * dx + dy * dy);
        if (distance < inner || distance > outer) return false;
        float angle = fmodf(atan2f(dy, dx) / degrees - a + 720.0f, 360.0f);
        return b - a >= 360.0f || angle <= b - a;
    }, color);
}

void DrawThickLine(Image* layer, Vector2 from, Vector2 to, float width, Color color)
{
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float lengthSquared = dx * dx + dy * dy;
    FillShape(layer, [=](float x, float y) {
        float along = ((x - from.x) * dx + (y - from.y) * dy) / lengthSquared;
        if (along < 0.0f || along > 1.0f) return false;
        float across = fabsf((x - from.x) * dy - (y - from.y) * dx) / sqrtf(lengthSquared);
        return across <= 0.5f * width;
    }, color);
}

// raylib's image drawing overwrites pixels; each translucent element is drawn
// alone on a clear layer and then blended over the canvas, as the GPU would.
class Canvas {
public:
    explicit Canvas(int side) : image(GenImageColor(side, side, BLANK)), layer(GenImageColor(side, side, BLANK)) {}
    ~Canvas() { UnloadImage(layer); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Image* Layer() { return &layer; }
    void Blend()
    {
        Rectangle all = {0.0f, 0.0f, static_cast<float>(layer.width), static_cast<float>(layer.height)};
        ImageDraw(&image, layer, all, all, WHITE);
        ImageClearBackground(&layer, BLANK);
    }

    Image image;  // handed to the caller

private:
    Image layer;
};
}  // namespace

Image RenderDiskEmblem(int size)
{
    int side = size * supersample;
    float half = 0.5f * static_cast<float>(side);
    Vector2 centre = {half, half};
    float r = half / (1.0f + haloGrowth) - 0.5f * static_cast<float>(supersample);
    int cx = static_cast<int>(centre.x);
    int cy = static_cast<int>(centre.y);
    auto radius = [](float value) { return static_cast<int>(value); };

    Canvas canvas(side);
    ImageDrawCircle(canvas.Layer(), cx, cy, radius(r * (1.0f + haloGrowth)), haloColor);
    canvas.Blend();
    ImageDrawCircle(canvas.Layer(), cx, cy, radius(r), diskColor);
    canvas.Blend();
    float pixel = static_cast<float>(supersample);
    float rim = fmaxf(rimWidth * r, rimMinPixels * pixel);
    DrawBand(canvas.Layer(), centre, r - rim, r, 0.0f, 360.0f, rimColor);
    canvas.Blend();
    float spin = spokeDegreesPerSecond * frozenSeconds;
    for (int i = 0; i < 8; i++) {
        float angle = static_cast<float>(i) * 45.0f + spin;
        DrawThickLine(canvas.Layer(), Polar(centre, 0.25f * r, angle), Polar(centre, 0.95f * r, angle),
                      fmaxf(spokeWidth * r, spokeMinPixels * pixel), spokeColor);
    }
    canvas.Blend();
    float sweepStart = fmodf(sweepDegreesPerSecond * frozenSeconds, 360.0f);
    DrawBand(canvas.Layer(), centre, 0.25f * r, 0.95f * r, sweepStart, sweepStart + sweepDegrees,
             sweepColor);
    canvas.Blend();
    ImageDrawCircle(canvas.Layer(), cx, cy, radius(0.2f * r), hubColor);
    canvas.Blend();
    ImageDrawCircle(canvas.Layer(), cx, cy, radius(0.08f * r), spindleColor);
    canvas.Blend();

    ImageResize(&canvas.image, size, size);
    return canvas.image;
}

void SetEmblemWindowIcon()
{
    Image icon = RenderDiskEmblem(windowIconSize);
    SetWindowIcon(icon);
    UnloadImage(icon);
}
