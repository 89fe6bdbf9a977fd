// blur: passes of four-neighbour averages, horizontal and vertical counted apart.
// Passes over the whole layer go one row at a time, through a copy padded
// with the wrapped neighbours where they look sideways, so the loops have no
// edge cases and vectorise. Horizontal passes left over once the vertical ones
// end are independent per row, so each row takes all of them in the cache.
#include "texgen/texgen_local.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace texgen;

namespace {
// out[i] = average(a[i], b[i]) for `count` words.
template <int Count>
void averageRun(const uint32_t* __restrict a, const uint32_t* __restrict b, uint32_t* __restrict out)
{
    for (int i = 0; i < Count; ++i) out[i] = average(a[i], b[i]);
}

// One pass in both directions over the whole layer, `from` into `to`.
void passBothWays(const uint32_t* from, uint32_t* __restrict to)
{
    uint32_t padded[TextureSize + 2];
    for (int y = 0; y < TextureSize; ++y) {
        const uint32_t* row = from + y * TextureSize;
        const uint32_t* up = from + ((y + 255) & 0xFF) * TextureSize;
        const uint32_t* down = from + ((y + 1) & 0xFF) * TextureSize;
        uint32_t* out = to + y * TextureSize;
        std::memcpy(padded + 1, row, TextureSize * sizeof(uint32_t));
        padded[0] = row[TextureSize - 1];
        padded[TextureSize + 1] = row[0];
        // The pixel itself never enters its own average.
        for (int x = 0; x < TextureSize; ++x)
            out[x] = average(average(padded[x], padded[x + 2]), average(up[x], down[x]));
    }
}

// `passes` horizontal passes over each row in place.
void passesAcross(uint32_t* layer, uint32_t passes)
{
    uint32_t a[TextureSize + 2], b[TextureSize + 2];
    for (int y = 0; y < TextureSize; ++y) {
        uint32_t* row = layer + y * TextureSize;
        std::memcpy(a + 1, row, TextureSize * sizeof(uint32_t));
        uint32_t* from = a;
        uint32_t* to = b;
        for (uint32_t k = 0; k < passes; ++k) {
            from[0] = from[TextureSize];
            from[TextureSize + 1] = from[1];
            averageRun<TextureSize>(from, from + 2, to + 1);
            std::swap(from, to);
        }
        std::memcpy(row, from + 1, TextureSize * sizeof(uint32_t));
    }
}

// One vertical pass over the whole layer: already as fast as the cache
// allows, so these passes are not blocked.
void passDown(const uint32_t* from, uint32_t* __restrict to)
{
    for (int y = 0; y < TextureSize; ++y)
        averageRun<TextureSize>(from + ((y + 255) & 0xFF) * TextureSize, from + ((y + 1) & 0xFF) * TextureSize,
                                to + y * TextureSize);
}
}

void texgen::blur(uint32_t* layer, uint32_t horizontalPasses, uint32_t verticalPasses)
{
    const uint32_t both = std::min(horizontalPasses, verticalPasses);
    if (verticalPasses > 0) {
        const std::unique_ptr<uint32_t[]> scratch(new uint32_t[TexturePixels]);   // every word written before it is read
        uint32_t* from = layer;
        uint32_t* to = scratch.get();
        for (uint32_t k = 0; k < verticalPasses; ++k) {
            if (k < both) passBothWays(from, to);
            else passDown(from, to);
            std::swap(from, to);
        }
        if (from != layer) std::memcpy(layer, from, TextureBytes);
    }
    if (horizontalPasses > both) passesAcross(layer, horizontalPasses - both);
}
