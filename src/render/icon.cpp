#include "render/icon.h"

#include <algorithm>
#include <cmath>

namespace {
// Shapes are tested at pixel centres, so the emblem is drawn this many times
// larger and filtered down for smooth edges.
constexpr int supersample = 4;

// The menu's disk at 800 x 450 has R = 49.5 pixels and a halo 2 pixels wider.
constexpr float haloGrowth = 2.0f / 49.5f;
// Its 1-pixel lines glow through the bloom there; here they are drawn as wide as
// that glow looks, in fractions of R, and small icons keep them at least this
// many icon pixels wide.
constexpr float rimWidth = 0.05f;
constexpr float spokeWidth = 0.035f;
constexpr float rimMinPixels = 1.5f;
constexpr float spokeMinPixels = 1.0f;

// The moment the emblem stops: the sweep stands at the upper right between two spokes.
constexpr float frozenSeconds = 2.5f;
constexpr float degrees = 0.017453292f;  // radians per degree

Vector2 Polar(Vector2 centre, float radius, float angleDegrees)
{
    return Vector2{centre.x + radius * cosf(angleDegrees * degrees),
                   centre.y + radius * sinf(angleDegrees * degrees)};
}

// A box around a shape, in canvas pixels.
struct Bounds {
    float left;
    float top;
    float right;
    float bottom;
};

Bounds Around(Vector2 point, float margin)
{
    return Bounds{point.x - margin, point.y - margin, point.x + margin, point.y + margin};
}

Bounds Join(Bounds a, Bounds b)
{
    return Bounds{fminf(a.left, b.left), fminf(a.top, b.top), fmaxf(a.right, b.right),
                  fmaxf(a.bottom, b.bottom)};
}

// Blends the colour over every pixel of the box whose centre lies inside the
// shape, the way the GPU blends the menu's shapes. raylib's image shapes
// overwrite pixels instead, and its triangles leave hairline gaps along shared
// edges, which a band of many triangles would show.
template <typename Inside>
void FillShape(Image* canvas, Bounds bounds, Inside inside, Color color)
{
    int left = std::max(0, static_cast<int>(floorf(bounds.left)));
    int top = std::max(0, static_cast<int>(floorf(bounds.top)));
    int right = std::min(canvas->width, static_cast<int>(ceilf(bounds.right)) + 1);
    int bottom = std::min(canvas->height, static_cast<int>(ceilf(bounds.bottom)) + 1);
    Color* pixels = static_cast<Color*>(canvas->data);
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) {
                Color& pixel = pixels[y * canvas->width + x];
                pixel = ColorAlphaBlend(pixel, color, WHITE);
            }
        }
    }
}

void FillDisk(Image* canvas, Vector2 centre, float radius, Color color)
{
    FillShape(canvas, Around(centre, radius), [=](float x, float y) {
        float dx = x - centre.x;
        float dy = y - centre.y;
        return dx * dx + dy * dy <= radius * radius;
    }, color);
}

// The band between two radii from angle a to angle b, in degrees clockwise on
// screen like DrawRing's; a to a + 360 is a full ring.
void FillBand(Image* canvas, Vector2 centre, float inner, float outer, float a, float b, Color color)
{
    Bounds bounds = Around(centre, outer);
    if (b - a < 360.0f) {
        // Corners and points along the arc; a pixel's margin covers the bulge between them.
        bounds = Around(Polar(centre, inner, a), 1.0f);
        for (int i = 0; i <= 8; i++) {
            float angle = a + (b - a) * static_cast<float>(i) / 8.0f;
            bounds = Join(bounds, Around(Polar(centre, inner, angle), 1.0f));
            bounds = Join(bounds, Around(Polar(centre, outer, angle), 1.0f));
        }
    }
    FillShape(canvas, bounds, [=](float x, float y) {
        float dx = x - centre.x;
        float dy = y - centre.y;
        float distanceSquared = dx * dx + dy * dy;
        if (distanceSquared < inner * inner || distanceSquared > outer * outer) return false;
        if (b - a >= 360.0f) return true;
        float angle = fmodf(atan2f(dy, dx) / degrees - a + 720.0f, 360.0f);
        return angle <= b - a;
    }, color);
}

void FillThickLine(Image* canvas, Vector2 from, Vector2 to, float width, Color color)
{
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float length = sqrtf(dx * dx + dy * dy);
    FillShape(canvas, Join(Around(from, width), Around(to, width)), [=](float x, float y) {
        float along = ((x - from.x) * dx + (y - from.y) * dy) / (length * length);
        if (along < 0.0f || along > 1.0f) return false;
        return fabsf((x - from.x) * dy - (y - from.y) * dx) / length <= 0.5f * width;
    }, color);
}
}  // namespace

Image RenderDiskEmblem(int size)
{
    int side = size * supersample;
    float half = 0.5f * static_cast<float>(side);
    Vector2 centre = {half, half};
    float r = half / (1.0f + haloGrowth) - 0.5f * static_cast<float>(supersample);
    float pixel = static_cast<float>(supersample);

    Image canvas = GenImageColor(side, side, BLANK);
    FillDisk(&canvas, centre, r * (1.0f + haloGrowth), emblem::halo);
    FillDisk(&canvas, centre, r, emblem::disk);
    float rim = fmaxf(rimWidth * r, rimMinPixels * pixel);
    FillBand(&canvas, centre, r - rim, r, 0.0f, 360.0f, emblem::rim);
    float spin = emblem::spokeDegreesPerSecond * frozenSeconds;
    for (int i = 0; i < 8; i++) {
        float angle = static_cast<float>(i) * 45.0f + spin;
        FillThickLine(&canvas, Polar(centre, 0.25f * r, angle), Polar(centre, 0.95f * r, angle),
                      fmaxf(spokeWidth * r, spokeMinPixels * pixel), emblem::spoke);
    }
    float sweepStart = fmodf(emblem::sweepDegreesPerSecond * frozenSeconds, 360.0f);
    FillBand(&canvas, centre, 0.25f * r, 0.95f * r, sweepStart, sweepStart + emblem::sweepDegrees, emblem::sweep);
    FillDisk(&canvas, centre, 0.2f * r, emblem::hub);
    FillDisk(&canvas, centre, 0.08f * r, emblem::spindle);

    ImageResize(&canvas, size, size);
    return canvas;
}

void SetEmblemWindowIcon()
{
    Image icon = RenderDiskEmblem(windowIconSize);
    SetWindowIcon(icon);
    UnloadImage(icon);
}
