// Whole-image passes over the caption pages: the saturating add of each line
// and the softening pass. The fast forms are plain byte loops shaped for the
// compiler's vectoriser (built with its full cost model, see CMakeLists.txt);
// the reference forms follow the definitions step by step.
#include "overlay/overlay_local.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace overlay;

void overlay::addImageSaturatedReference(uint8_t* target, const uint8_t* source, size_t size)
{
    for (size_t i = 0; i < size; ++i) target[i] = uint8_t(std::min(255, int(target[i]) + int(source[i])));
}

void overlay::addImageSaturated(uint8_t* __restrict target, const uint8_t* __restrict source, size_t size)
{
    // Adding no more than the headroom never wraps: byte-wide min and add.
    for (size_t i = 0; i < size; ++i) target[i] = uint8_t(target[i] + std::min(source[i], uint8_t(~target[i])));
}

void overlay::softenImageReference(uint8_t* image, int width, int rows)
{
    const ptrdiff_t pixels = ptrdiff_t(width) * rows;
    auto byteOf = [&](ptrdiff_t pixel, int b) -> int {
        return pixel < pixels ? image[pixel * 4 + b] : 0;   // past the end: black
    };
    for (ptrdiff_t p = width; p < pixels; p += 2) {
        uint8_t pair[8];
        for (int k = 0; k < 2; ++k) {
            const ptrdiff_t q = p + k;
            for (int b = 0; b < 4; ++b) {
                const int s = byteOf(q - width, b) + byteOf(q + width, b) + byteOf(q - 1, b) + byteOf(q + 1, b);
                const int mean = s / 4;
                pair[k * 4 + b] = uint8_t(b < 3 ? std::max(mean - 1, 0) : mean);
            }
        }
        std::memcpy(image + p * 4, pair, 8);   // both read before either is written
    }
}

// One neighbour mean, less `minusOne` (0 or 1) without going below 0.
static inline uint8_t softened(uint8_t up, uint8_t left, uint8_t right, uint8_t down, uint8_t minusOne)
{
    const uint8_t mean = uint8_t((unsigned(up) + left + right + down) >> 2);
    return uint8_t(mean - std::min(mean, minusOne));
}

// One stored row. In pair order the second pixel of a pair sees only original
// pixels beside it, and the first sees the softened second pixel of the pair
// before; so the row is computed whole twice, first with original left
// neighbours (right for every second pixel), then with those results as left
// neighbours (right for every first pixel), and the two are interleaved.
// `ext` holds the row with the pixel before it and the pixel after it;
// `seconds` holds the first pass after that same leading pixel.
static void softenRow(uint8_t* __restrict row, const uint8_t* __restrict up, const uint8_t* __restrict down,
                      const uint8_t* __restrict ext, uint8_t* __restrict seconds,
                      const uint8_t* __restrict minusOne, const uint8_t* __restrict secondMask, int rowBytes)
{
    for (int i = 0; i < rowBytes; ++i) seconds[i + 4] = softened(up[i], ext[i], ext[i + 8], down[i], minusOne[i]);
    for (int i = 0; i < rowBytes; ++i) {
        const uint8_t first = softened(up[i], seconds[i], ext[i + 8], down[i], minusOne[i]);
        row[i] = uint8_t((seconds[i + 4] & secondMask[i]) | (first & ~secondMask[i]));
    }
}

void overlay::softenImage(uint8_t* image, int width, int rows)
{
    if (rows < 2 || width < 2) return;
    const int rowBytes = width * 4;
    std::vector<uint8_t> ext(size_t(rowBytes) + 8), seconds(size_t(rowBytes) + 4);
    std::vector<uint8_t> minusOne(size_t(rowBytes), 0), secondMask(size_t(rowBytes), 0), black(size_t(rowBytes), 0);
    for (int i = 0; i < rowBytes; ++i) {
        minusOne[i] = (i & 3) != 3;             // the fourth byte keeps the plain mean
        secondMask[i] = (i & 4) ? 0xFF : 0x00;  // bytes of the second pixel of each pair
    }
    for (int r = 1; r < rows; ++r) {
        uint8_t* row = image + size_t(r) * rowBytes;
        const uint8_t* up = row - rowBytes;   // already softened (or the untouched first row)
        const bool last = r == rows - 1;
        const uint8_t* down = last ? black.data() : row + rowBytes;
        std::memcpy(ext.data(), row - 4, 4);   // the softened pixel before the row
        std::memcpy(ext.data() + 4, row, size_t(rowBytes));
        std::memcpy(ext.data() + 4 + rowBytes, down, 4);
        std::memcpy(seconds.data(), row - 4, 4);
        softenRow(row, up, down, ext.data(), seconds.data(), minusOne.data(), secondMask.data(), rowBytes);
    }
}
