// blur: passes of four-neighbour averages, horizontal and vertical counted apart.
// Each pass works on whole rows through a copy padded with the wrapped
// neighbours, so the loops have no edge cases and the compiler vectorises them.
#include "texgen/texgen_local.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Row y of the pass's result. `padded` holds the row with its wrapped
// neighbours at [0] (pixel 255) and [257] (pixel 0).
void blurRow(const uint32_t* __restrict padded, const uint32_t* __restrict up, const uint32_t* __restrict down,
             uint32_t* __restrict out, bool horizontal, bool vertical)
{
    // The pixel itself never enters its own average.
    if (horizontal && vertical) {
        for (int x = 0; x < TextureSize; ++x)
            out[x] = average(average(padded[x], padded[x + 2]), average(up[x], down[x]));
    } else if (horizontal) {
        for (int x = 0; x < TextureSize; ++x) out[x] = average(padded[x], padded[x + 2]);
    } else {
        for (int x = 0; x < TextureSize; ++x) out[x] = average(up[x], down[x]);
    }
}
}

void blur(uint32_t* layer, uint32_t horizontalPasses, uint32_t verticalPasses)
{
    const uint32_t passes = std::max(horizontalPasses, verticalPasses);
    if (passes == 0) return;
    std::vector<uint32_t> scratch(TexturePixels);
    uint32_t* from = layer;
    uint32_t* to = scratch.data();
    uint32_t padded[TextureSize + 2];
    for (uint32_t k = 0; k < passes; ++k) {
        const bool horizontal = k < horizontalPasses, vertical = k < verticalPasses;
        for (int y = 0; y < TextureSize; ++y) {
            const uint32_t* row = from + y * TextureSize;
            if (horizontal) {
                std::memcpy(padded + 1, row, TextureSize * sizeof(uint32_t));
                padded[0] = row[TextureSize - 1];
                padded[TextureSize + 1] = row[0];
            }
            blurRow(padded, from + ((y + 255) & 0xFF) * TextureSize, from + ((y + 1) & 0xFF) * TextureSize,
                    to + y * TextureSize, horizontal, vertical);
        }
        std::swap(from, to);
    }
    if (from != layer) std::memcpy(layer, from, TextureBytes);
}
