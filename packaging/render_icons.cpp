// Writes the game's icon at build time, so the packages ship an icon that no one
// drew by hand: as DIR/hicolor/NxN/apps/dazo.png for each size (the Linux
// package), or as one Windows .ico file holding every size as a PNG.
// Usage: render_icons DIR SIZE...
//        render_icons --ico FILE SIZE...   (sizes up to 256)

#include "render/icon.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int largestIcoSize = 256;  // an .ico entry's size is one byte, 0 meaning 256

bool ParseSizes(int argc, char** argv, std::vector<int>& sizes, int largest)
{
    for (int i = 3; i < argc; i++) {
        int size = atoi(argv[i]);
        if (size <= 0 || size > largest) {
            fprintf(stderr, "render_icons: bad size '%s'\n", argv[i]);
            return false;
        }
        sizes.push_back(size);
    }
    return true;
}

void PutLittleEndian(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The .ico container: a directory of entries, each a whole PNG file.
int WriteIco(const char* path, const std::vector<int>& sizes)
{
    std::vector<std::vector<unsigned char>> pngs;
    for (int size : sizes) {
        Image icon = RenderDiskEmblem(size);
        int length = 0;
        unsigned char* png = ExportImageToMemory(icon, ".png", &length);
        UnloadImage(icon);
        if (png == nullptr) {
            fprintf(stderr, "render_icons: cannot encode the %d px icon\n", size);
            return 1;
        }
        pngs.emplace_back(png, png + length);
        MemFree(png);
    }
    constexpr uint32_t headerSize = 6;
    constexpr uint32_t entrySize = 16;
    std::vector<unsigned char> ico;
    PutLittleEndian(ico, 0, 2);  // reserved
    PutLittleEndian(ico, 1, 2);  // an icon, not a cursor
    PutLittleEndian(ico, static_cast<uint32_t>(sizes.size()), 2);
    uint32_t offset = headerSize + entrySize * static_cast<uint32_t>(sizes.size());
    for (size_t i = 0; i < sizes.size(); i++) {
        unsigned char side = static_cast<unsigned char>(sizes[i] == largestIcoSize ? 0 : sizes[i]);
        ico.push_back(side);       // width
        ico.push_back(side);       // height
        ico.push_back(0);          // no palette
        ico.push_back(0);          // reserved
        PutLittleEndian(ico, 1, 2);   // colour planes
        PutLittleEndian(ico, 32, 2);  // bits per pixel
        PutLittleEndian(ico, static_cast<uint32_t>(pngs[i].size()), 4);
        PutLittleEndian(ico, offset, 4);
        offset += static_cast<uint32_t>(pngs[i].size());
    }
    for (const std::vector<unsigned char>& png : pngs) ico.insert(ico.end(), png.begin(), png.end());
    FILE* file = fopen(path, "wb");
    bool written = file != nullptr && fwrite(ico.data(), 1, ico.size(), file) == ico.size();
    if (file != nullptr) written = fclose(file) == 0 && written;
    if (!written) {
        fprintf(stderr, "render_icons: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int WritePngTree(const char* root, int argc, char** argv)
{
    for (int i = 2; i < argc; i++) {
        int size = atoi(argv[i]);
        if (size <= 0) {
            fprintf(stderr, "render_icons: bad size '%s'\n", argv[i]);
            return 2;
        }
        std::string dir = std::string(root) + "/hicolor/" + argv[i] + "x" + argv[i] + "/apps";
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

}  // namespace

int main(int argc, char** argv)
{
    bool ico = argc >= 2 && strcmp(argv[1], "--ico") == 0;
    if (argc < (ico ? 4 : 3)) {
        fprintf(stderr, "usage: %s DIR SIZE...\n       %s --ico FILE SIZE...\n", argv[0], argv[0]);
        return 2;
    }
    SetTraceLogLevel(LOG_WARNING);
    if (!ico) return WritePngTree(argv[1], argc, argv);
    std::vector<int> sizes;
    if (!ParseSizes(argc, argv, sizes, largestIcoSize)) return 2;
    return WriteIco(argv[2], sizes);
}
