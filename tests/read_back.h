#pragma once
// A texture read back as it shows on screen: OpenGL keeps render targets bottom-up,
// so the rows are flipped, and the pixels come as 8-bit RGBA whatever the storage.

#include "raylib.h"

inline Image ReadUpright(Texture2D texture)
{
    Image image = LoadImageFromTexture(texture);
    ImageFlipVertical(&image);
    ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    return image;
}
