/* Takes the keyboard focus with a small window of its own, the way another
 * application does when the user turns to it, and holds it until killed.
 * Prints the window's id once the focus is its. Usage: x11_focus */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "x11_focus: no display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), DisplayWidth(display, screen) - 60,
                                        DisplayHeight(display, screen) - 60, 40, 40, 0, 0,
                                        BlackPixel(display, screen));
    XStoreName(display, window, "x11_focus");
    XSelectInput(display, window, StructureNotifyMask | FocusChangeMask);
    XMapRaised(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    do {
        XNextEvent(display, &event);
    } while (event.type != FocusIn);
    printf("0x%lx\n", (unsigned long)window);
    fflush(stdout);
    for (;;) XNextEvent(display, &event);
}
