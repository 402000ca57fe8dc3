// Prints where the boot menu's entries and the setup screen's rows sit in a window of
// W x H, from the screens' own layout, for the script tests that look at and click
// them (tests/lib/screen.sh). Text widths need the font and a window, so only what
// the layout fixes without them is printed:
//   menu ENTRY TOP HEIGHT              an entry's highlight box, also its hit box
//   setup PAGE ROW X Y WIDTH HEIGHT    a row's highlight box, also its hit box
//   row PAGE ROW LABEL                 which row it is, by its label as drawn

#include "screens/boot_menu.h"
#include "screens/setup_screen.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: screen_layout WIDTH HEIGHT\n");
        return 2;
    }
    int w = std::atoi(argv[1]);
    int h = std::atoi(argv[2]);
    if (w <= 0 || h <= 0) {
        std::fprintf(stderr, "screen_layout: the size must be positive\n");
        return 2;
    }
    float scale = static_cast<float>(h) / layoutHeight;
    MenuLayout menu = ComputeMenuLayout(scale, w, h);
    for (int i = 0; i < menuEntryCount; i++) {
        // The label's width moves the box sideways only.
        PixelBox box = PlaceMenuEntry(menu, scale, w, i, 0).box;
        std::printf("menu %d %d %d\n", i, box.y, box.height);
    }
    for (int page = 0; page < setupPageCount; page++) {
        SetupLayout setup = ComputeSetupLayout(scale, w, h, page);
        for (int i = 0; i < setup.rowCount; i++) {
            PixelBox box = setup.rowBox[i];
            std::printf("setup %d %d %d %d %d %d\n", page, i, box.x, box.y, box.width, box.height);
            std::printf("row %d %d %s\n", page, i, SetupRowLabel(SetupRowAt(page, i)));
        }
    }
    return 0;
}
