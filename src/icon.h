#pragma once
// The game's icon: the boot menu's disk emblem, stopped mid-spin and drawn on the
// CPU, so the same pixels serve the window, the desktop menu and the package.

#include "raylib.h"

// The emblem on a transparent square, size x size pixels, R8G8B8A8. Needs no
// window; the caller unloads the image.
Image RenderDiskEmblem(int size);

// The emblem at windowIconSize pixels becomes the window's icon. Needs the window.
constexpr int windowIconSize = 64;
void SetEmblemWindowIcon();
