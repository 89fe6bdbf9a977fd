// blur: passes of four-neighbour averages, horizontal and vertical counted apart.
#include "texgen/texgen_local.h"

#include <algorithm>
#include <cstring>
#include <vector>

void blur(uint32_t* layer, uint32_t horizontalPasses, uint32_t verticalPasses)
{
    const uint32_t passes = std::max(horizontalPasses, verticalPasses);
    if (passes == 0) return;
    std::vector<uint32_t> scratch(TexturePixels);
    uint32_t* from = layer;
    uint32_t* to = scratch.data();
    for (uint32_t k = 0; k < passes; ++k) {
        const bool horizontal = k < horizontalPasses, vertical = k < verticalPasses;
        for (int y = 0; y < TextureSize; ++y) {
            const uint32_t* up = from + ((y + 255) & 0xFF) * TextureSize;
            const uint32_t* row = from + y * TextureSize;
            const uint32_t* down = from + ((y + 1) & 0xFF) * TextureSize;
            uint32_t* out = to + y * TextureSize;
            for (int x = 0; x < TextureSize; ++x) {
                // The pixel itself never enters its own average.
                const uint32_t across = average(row[(x + 255) & 0xFF], row[(x + 1) & 0xFF]);
                const uint32_t along = average(up[x], down[x]);
                out[x] = horizontal && vertical ? average(across, along) : horizontal ? across : along;
            }
        }
        std::swap(from, to);
    }
    if (from != layer) std::memcpy(layer, from, TextureBytes);
}
