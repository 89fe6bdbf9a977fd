// The plain, pixel-by-pixel forms of the operators that have fast paths.
// They are what the fast paths must equal byte for byte.
#include "texgen/texgen_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace texgen;

uint32_t texgen::addSaturatedReference(uint32_t pixel, uint32_t colour)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((pixel >> shift) & 0xFF) + ((colour >> shift) & 0xFF);
        result |= (sum > 255 ? 255u : sum) << shift;
    }
    return result;
}

void texgen::cellsReference(uint32_t* layer, uint32_t points, uint32_t seed, ColourRamp ramp)
{
    std::vector<int> pointX(points), pointY(points);
    for (uint32_t i = 0; i < points; ++i) {
        const int32_t n = int32_t(i);
        pointX[i] = int(hashNoise(n, n + 6, seed) * 256.0f);   // 0..256
        pointY[i] = int(hashNoise(n + 7, n, seed) * 256.0f);
    }
    std::vector<int> distance(TexturePixels);
    int nearestMin = 4194304, nearestMax = 0;
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            int best = 4194304;
            for (uint32_t i = 0; i < points; ++i) {
                int dx = std::abs(pointX[i] - x), dy = std::abs(pointY[i] - y);
                if (dx > 128) dx = 256 - dx;
                if (dy > 128) dy = 256 - dy;
                const int d = dx * dx + dy * dy;
                if (d < best) best = d;
            }
            distance[y * TextureSize + x] = best;
            if (best < nearestMin) nearestMin = best;
            if (best > nearestMax) nearestMax = best;
        }
    const float low = std::sqrt(float(nearestMin));
    const float high = std::sqrt(float(nearestMax));
    const float scale = float(1.0 / (double(high) - double(low)));
    for (int p = 0; p < TexturePixels; ++p) {
        const float t = float((double(std::sqrt(float(distance[p]))) - low) * scale);
        layer[p] = addSaturatedReference(layer[p], rampColour(ramp, t));
    }
}

// Each lattice point's level through smoothNoise, nine hashes per point.
static void octaveReference(uint32_t* layer, int k, int amplitude, double levelDivisor, uint32_t seed,
                            const ColourRamp& ramp)
{
    const int s = 1 << k;
    const int n = TextureSize / s;
    std::vector<uint32_t> colours(size_t(n) * n);
    for (int gy = 0; gy < n; ++gy)
        for (int gx = 0; gx < n; ++gx) {
            const int level = latticeLevel(smoothNoise(gx * s, gy * s, s, seed), amplitude);
            colours[size_t(gy) * n + gx] = rampColour(ramp, float(level / levelDivisor));
        }
    for (int gy = 0; gy < n; ++gy)
        for (int gx = 0; gx < n; ++gx)
            fillCell(layer, gx * s, gy * s, k, colours[size_t(gy) * n + gx], colours[size_t(gy) * n + (gx + 1) % n],
                     colours[size_t((gy + 1) % n) * n + gx], colours[size_t((gy + 1) % n) * n + (gx + 1) % n]);
}

void texgen::fractalNoiseReference(uint32_t* layer, uint32_t seed, ColourRamp ramp)
{
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            const int level = latticeLevel(hashNoise(x, y, seed), 4);
            uint32_t& pixel = layer[y * TextureSize + x];
            pixel = addSaturatedReference(pixel, rampColour(ramp, float(level) * 0.00390625f));
        }
    for (int j = 1; j <= 5; ++j) octaveReference(layer, j, 1 << (j + 2), 255.0, seed, ramp);
}

void texgen::valueNoiseReference(uint32_t* layer, uint32_t stepExponent, uint32_t seed, ColourRamp ramp)
{
    octaveReference(layer, int(stepExponent), 255, 256.0, seed, ramp);
}

void texgen::whiteNoiseReference(uint32_t* layer, uint32_t range, uint32_t seed, ColourRamp ramp)
{
    NoiseRandom random{seed};
    for (int p = 0; p < TexturePixels; ++p) {
        const int v = nextRandom(&random) % int(range + 1);
        layer[p] = addSaturatedReference(layer[p], rampColour(ramp, float(v / 255.0)));
    }
}

static int channel(uint32_t pixel, int index) { return int((pixel >> (8 * index)) & 0xFF); }
static int clampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

void texgen::modulateReference(uint32_t* target, const uint32_t* source, uint32_t shift)
{
    shift &= 31;
    for (int p = 0; p < TexturePixels; ++p)
        for (int b = 0; b < 4; ++b) {
            // Read per byte: when source is target, later bytes see the earlier ones' new values.
            const uint32_t m = (source[p] >> shift) & 0xFF;
            const uint32_t scaled = (m * uint32_t(channel(target[p], b))) >> 7;
            const uint32_t value = scaled > 255 ? 255 : scaled;
            target[p] = (target[p] & ~(0xFFu << (8 * b))) | (value << (8 * b));
        }
}

void texgen::embossReference(uint32_t* target, const uint32_t* source, uint32_t direction)
{
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            int n[9];
            neighbourhood(x, y, n);
            // 0 1 2 / 3 4 5 / 6 7 8: direction 0 right column minus left, 1 bottom row minus top.
            const int plus[3] = {direction == 0 ? n[2] : n[6], direction == 0 ? n[5] : n[7], n[8]};
            const int minus[3] = {n[0], direction == 0 ? n[3] : n[1], direction == 0 ? n[6] : n[2]};
            uint32_t result = 0;
            for (int c = 0; c < 3; ++c) {
                int d = 0;
                for (int i = 0; i < 3; ++i) d += channel(source[plus[i]], c) - channel(source[minus[i]], c);
                result |= uint32_t(clampByte(d + 128)) << (8 * c);
            }
            // Written at once: a source equal to the target sees filtered pixels above and left.
            target[y * TextureSize + x] = result;
        }
}

void texgen::blurReference(uint32_t* layer, uint32_t horizontalPasses, uint32_t verticalPasses)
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
