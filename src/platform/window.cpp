/*
 * Explains a failed window start, switches fullscreen and counts left mouse presses. ProbeDisplay
 * fills a DisplayProbe through GLFW alone, and WindowFailureMessage turns it into one sentence,
 * testing the earliest possible failure first. The press counter sits in front of the mouse
 * handler already installed on the window, so WatchButtonPresses has to run once that window
 * exists.
 */
#include "platform/platform.h"

#include "raylib.h"

#include <GLFW/glfw3.h>

std::string WindowFailureMessage(const char* display, const DisplayProbe& probe)
{
    if (display == nullptr || display[0] == '\0') return "dazo: cannot open a window: no display (is DISPLAY set?)";
    if (!probe.reached) {
        return std::string("dazo: cannot open a window: display ") + display +
               " cannot be reached (is the X server running, and may this user use it?)";
    }
    if (probe.glVersion.empty()) return "dazo: needs OpenGL 3.3, this display offers no OpenGL at all";
    // "3.0 Mesa 22.3.6" -> "3.0"; "llvmpipe (LLVM 15.0.6, 256 bits)" -> "llvmpipe".
    std::string version = probe.glVersion.substr(0, probe.glVersion.find(' '));
    std::string renderer = probe.renderer.substr(0, probe.renderer.find(" ("));
    // With the examples above the message ends in "offers 3.0 (llvmpipe)"; text without the
    // separator is kept whole, since find then gives npos.
    std::string message = "dazo: needs OpenGL 3.3, this display offers " + version;
    if (!renderer.empty()) message += " (" + renderer + ")";
    return message;
}

// Asks the display, with a plain hidden window of GLFW's own, what it offers; raylib
// has already said in its log what failed, so GLFW's errors stay quiet here.
DisplayProbe ProbeDisplay()
{
    DisplayProbe probe;
    GLFWerrorfun previous = glfwSetErrorCallback(nullptr);
    if (glfwInit() == GLFW_TRUE) {
        probe.reached = true;
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        if (GLFWwindow* window = glfwCreateWindow(16, 16, "", nullptr, nullptr)) {
            glfwMakeContextCurrent(window);
            using GetStringFn = const unsigned char* (*)(unsigned int);
            auto getString = reinterpret_cast<GetStringFn>(glfwGetProcAddress("glGetString"));
            constexpr unsigned int glRenderer = 0x1F01;
            constexpr unsigned int glVersion = 0x1F02;
            const unsigned char* version = getString ? getString(glVersion) : nullptr;
            const unsigned char* renderer = getString ? getString(glRenderer) : nullptr;
            // Copied into the probe now, because the driver's strings need not outlive the context
            // destroyed below.
            if (version) probe.glVersion = reinterpret_cast<const char*>(version);
            if (renderer) probe.renderer = reinterpret_cast<const char*>(renderer);
            glfwMakeContextCurrent(nullptr);
            glfwDestroyWindow(window);
        }
        // This ends GLFW for the whole process and destroys any window still open, so probe only
        // when the game has none.
        glfwTerminate();
    }
    glfwSetErrorCallback(previous);
    return probe;
}

void SwitchFullscreen(bool on, int windowedWidth, int windowedHeight)
{
    // True means the page took the request. Otherwise ToggleFullscreen flips the current state, so
    // call this only when the state really changes.
    if (SetPageFullscreen(on)) return;
    if (on) {
        int monitor = GetCurrentMonitor();
        // Sized before the toggle, because raylib picks the fullscreen video mode from the current
        // window size.
        SetWindowSize(GetMonitorWidth(monitor), GetMonitorHeight(monitor));
        ToggleFullscreen();
    } else {
        ToggleFullscreen();
        SetWindowSize(windowedWidth, windowedHeight);
    }
}

namespace {
int buttonPresses = 0;
GLFWmousebuttonfun raylibButtons = nullptr;

// Counts the press, then hands the event on to raylib's own handler.
void CountButtonPress(GLFWwindow* window, int button, int action, int mods)
{
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS) buttonPresses++;
    if (raylibButtons != nullptr) raylibButtons(window, button, action, mods);
}
}  // namespace

void WatchButtonPresses()
{
    GLFWwindow* window = glfwGetCurrentContext();
    // Once a handler is stored, hooking again would make CountButtonPress its own successor and
    // recurse without end.
    if (window == nullptr || raylibButtons != nullptr) return;
    raylibButtons = glfwSetMouseButtonCallback(window, CountButtonPress);
}

int TakeButtonPresses()
{
    // Reading empties the counter: two clicks since the last call give 2, and the next call gives
    // 0.
    int presses = buttonPresses;
    buttonPresses = 0;
    return presses;
}
