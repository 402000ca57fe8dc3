/* GLFW 3.3 functions that raylib's web platform calls and emscripten's GLFW 3.2
   lacks (declared in glfw33.h). */
#include "glfw33.h"

typedef void (*ContentScaleCallback)(struct GLFWwindow*, float, float);

/* The page sizes the canvas itself (it fills the browser window), so whether the
   "window" is resizable or decorated changes nothing here. */
void glfwSetWindowAttrib(struct GLFWwindow* window, int attrib, int value)
{
    (void)window;
    (void)attrib;
    (void)value;
}

/* The canvas is drawn at CSS pixels and the page never changes the content scale,
   so the callback is kept, as GLFW would, but never called. */
ContentScaleCallback glfwSetWindowContentScaleCallback(struct GLFWwindow* window, ContentScaleCallback callback)
{
    static ContentScaleCallback current = 0;
    ContentScaleCallback previous = current;
    (void)window;
    current = callback;
    return previous;
}
