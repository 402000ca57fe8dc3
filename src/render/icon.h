#pragma once
// The game's icon: the boot menu's disk emblem, stopped mid-spin and drawn on the
// CPU, so the same pixels serve the window, the desktop menu and the package.

#include "raylib.h"

// The disk emblem's look, shared by the boot menu's spinning disk and the icon.
namespace emblem {
constexpr Color halo = {0, 30, 40, 120};
constexpr Color disk = {8, 12, 18, 255};
constexpr Color rim = {0, 220, 255, 180};
constexpr Color spoke = {0, 220, 255, 70};
constexpr Color sweep = {0, 220, 255, 160};
constexpr Color hub = {120, 120, 150, 220};
constexpr Color spindle = {20, 20, 30, 255};
constexpr float spokeDegreesPerSecond = 60.0f;
constexpr float sweepDegreesPerSecond = 120.0f;
constexpr float sweepDegrees = 18.0f;
}  // namespace emblem

// The emblem on a transparent square, size x size pixels, R8G8B8A8. Needs no
// window; the caller unloads the image.
Image RenderDiskEmblem(int size);

// The emblem at windowIconSize pixels becomes the window's icon. Needs the window.
constexpr int windowIconSize = 64;
void SetEmblemWindowIcon();
