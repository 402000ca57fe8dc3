// Writes the game's icon as DIR/hicolor/NxN/apps/dazo.png for each size, at build
// time, so the package ships an icon that no one drew by hand.
// Usage: render_icons DIR SIZE...

#include "icon.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
        return 2;
    }
    SetTraceLogLevel(LOG_WARNING);
    for (int i = 2; i < argc; i++) {
        int size = atoi(argv[i]);
        if (size <= 0) {
            fprintf(stderr, "render_icons: bad size '%s'\n", argv[i]);
            return 2;
        }
        std::string dir = std::string(argv[1]) + "/hicolor/" + argv[i] + "x" + argv[i] + "/apps";
        if (MakeDirectory(dir.c_str()) != 0) {
            fprintf(stderr, "render_icons: cannot create %s\n", dir.c_str());
            return 1;
        }
        Image icon = RenderDiskEmblem(size);
        bool written = ExportImage(icon, (dir + "/dazo.png").c_str());
        UnloadImage(icon);
        if (!written) {
            fprintf(stderr, "render_icons: cannot write %s/dazo.png\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
