#include "platform/platform.h"

#include <GLFW/glfw3.h>

// Looked up once from the context, as raylib asks for its own calls.
void SetGlBlendColor(float r, float g, float b, float a)
{
    using BlendColorFn = void (*)(float, float, float, float);
    static const auto blendColor = reinterpret_cast<BlendColorFn>(glfwGetProcAddress("glBlendColor"));
    if (blendColor != nullptr) blendColor(r, g, b, a);
}

void FinishDrawing()
{
    if (WaitForDrawing()) return;
    using FinishFn = void (*)();
    static const auto finish = reinterpret_cast<FinishFn>(glfwGetProcAddress("glFinish"));
    if (finish != nullptr) finish();
}
