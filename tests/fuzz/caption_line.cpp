// Page text of any bytes split into lines and rasterised anywhere on a small
// image, at any position and cell height: reads stay inside the text, writes
// inside the image.
#include "overlay/overlay_local.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace overlay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    // x and y as signed 16-bit, the cell height 0..127, then the text.
    const int x = int16_t(data[0] | data[1] << 8);
    const int y = int16_t(data[2] | data[3] << 8);
    const int height = data[4] & 0x7F;
    const char* text = reinterpret_cast<const char*>(data + 5);
    const int textSize = int(size - 5);
    constexpr int width = 64, rows = 48;
    std::vector<uint8_t> image(size_t(width) * rows * 4);
    char line[LineBufferSize];
    int position = 0;
    for (int i = 0; i < 4; ++i) {
        const int count = nextTextLine(text, textSize, &position, line);
        rasterizeTextLine(x % 200, y % 200, height, line, CaptionFace, image.data(), width, rows, count);
    }
    softenImage(image.data(), width, rows);
    return 0;
}
