#include "render/screenshot.h"

#include "raylib.h"
#include "rlgl.h"

void Screenshots::TakeFinishedFrame()
{
    // What is still batched (the readout's text, the kept frame's copy) lands first:
    // the screenshot reads the window's pixels as they are.
    rlDrawRenderBatchActive();
    TakeScreenshot(TextFormat("screenshot%03i.png", taken));
    taken++;
}
