/* The two GLFW 3.3 functions raylib's web platform calls, which emscripten 3.1.6
   (emulating GLFW 3.2) lacks. scripts/web.sh includes this header ahead of raylib's
   sources; glfw33.c, linked into the game, defines them. */
#ifndef DAZO_WEB_GLFW33_H
#define DAZO_WEB_GLFW33_H

#ifdef __cplusplus
extern "C" {
#endif

struct GLFWwindow;

void glfwSetWindowAttrib(struct GLFWwindow* window, int attrib, int value);
void (*glfwSetWindowContentScaleCallback(struct GLFWwindow* window,
                                         void (*callback)(struct GLFWwindow*, float, float)))(
    struct GLFWwindow*, float, float);

#ifdef __cplusplus
}
#endif

#endif
