// Texture images for previews: the loader's mirroring and RGB conversion.
#include "tools/tool.h"

#include <cstring>

// Compares the whole name, case included, so a path in front of it does not match.
bool isMirroredTextureName(const std::string& name)
{
    static const char* const names[] = {"orv.ptx", "tolmek.ptx", "pelun.ptx", "park.ptx", "ascens.ptx", "live.ptx"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

void mirrorTextureRows(uint32_t* image)
{
    for (int y = 0; y < 256; ++y) {
        uint32_t* row = image + y * 256;
        // Stops at the middle, swapping 0 with 255 up to 127 with 128; a full pass would swap
        // every pair back.
        for (int x = 0; x < 128; ++x) {
            const uint32_t left = row[x];
            row[x] = row[255 - x];
            row[255 - x] = left;
        }
    }
}

// Repeats the 256 by 256 image `tiles` times each way: with 2 the side is 512, and column 300
// reads column 44. The top byte of each pixel is dropped.
std::vector<uint8_t> textureImageRGB(const uint32_t* image, int tiles)
{
    const int side = 256 * tiles;
    std::vector<uint8_t> rgb(size_t(side) * size_t(side) * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint32_t pixel = image[(y % 256) * 256 + x % 256];
            uint8_t* p = rgb.data() + (size_t(y) * size_t(side) + size_t(x)) * 3;
            p[0] = uint8_t(pixel >> 16);   // red is byte 2
            p[1] = uint8_t(pixel >> 8);
            p[2] = uint8_t(pixel);
        }
    }
    return rgb;
}
