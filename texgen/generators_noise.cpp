// The noise generators: cells (a distance field to hashed points on a torus),
// fractalNoise (six octaves) and valueNoise (one smoothed octave).
#include "texgen/texgen_local.h"

#include <cmath>
#include <vector>

void cells(uint32_t* layer, uint32_t points, uint32_t seed, ColourRamp ramp)
{
    std::vector<int> pointX(points), pointY(points);
    for (uint32_t i = 0; i < points; ++i) {
        const int32_t n = int32_t(i);
        pointX[i] = int(hashNoise(n, n + 6, seed) * 256.0f);   // 0..256
        pointY[i] = int(hashNoise(n + 7, n, seed) * 256.0f);
    }

    std::vector<int> distance(TexturePixels);
    int nearestMin = 4194304, nearestMax = 0;
    for (int y = 0; y < TextureSize; ++y) {
        for (int x = 0; x < TextureSize; ++x) {
            int best = 4194304;   // beyond any distance on the torus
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
    }

    // A point's own pixel is at distance 0 and some pixel is farther, so the
    // scale is always finite.
    const float low = std::sqrt(float(nearestMin));
    const float high = std::sqrt(float(nearestMax));
    const float scale = float(1.0 / (double(high) - double(low)));
    for (int p = 0; p < TexturePixels; ++p) {
        const float t = float((double(std::sqrt(float(distance[p]))) - low) * scale);
        layer[p] = addSaturated(layer[p], rampColour(ramp, t));
    }
}

// Ramp colours of the lattice points of one octave, (256 / s)^2 of them, from
// the smooth level of each point divided by levelDivisor.
static std::vector<uint32_t> latticeColours(int s, int amplitude, double levelDivisor, uint32_t seed,
                                            const ColourRamp& ramp)
{
    const int n = TextureSize / s;
    std::vector<uint32_t> colours(size_t(n) * n);
    for (int gy = 0; gy < n; ++gy)
        for (int gx = 0; gx < n; ++gx) {
            const int level = latticeLevel(smoothNoise(gx * s, gy * s, s, seed), amplitude);
            colours[size_t(gy) * n + gx] = rampColour(ramp, float(level / levelDivisor));
        }
    return colours;
}

// Fills every cell of an octave from its four lattice corners; the right and
// bottom neighbours wrap at 256, so the octave tiles.
static void fillOctave(uint32_t* layer, int k, const std::vector<uint32_t>& colours)
{
    const int s = 1 << k;
    const int n = TextureSize / s;
    for (int gy = 0; gy < n; ++gy) {
        const int gy1 = (gy + 1) % n;
        for (int gx = 0; gx < n; ++gx) {
            const int gx1 = (gx + 1) % n;
            fillCell(layer, gx * s, gy * s, k, colours[size_t(gy) * n + gx], colours[size_t(gy) * n + gx1],
                     colours[size_t(gy1) * n + gx], colours[size_t(gy1) * n + gx1]);
        }
    }
}

void fractalNoise(uint32_t* layer, uint32_t seed, ColourRamp ramp)
{
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            const int level = latticeLevel(hashNoise(x, y, seed), 4);
            uint32_t& pixel = layer[y * TextureSize + x];
            pixel = addSaturated(pixel, rampColour(ramp, level * 0.00390625f));
        }
    // Octave 0 scales levels by 1/256, the others by 1/255: deliberate, the
    // content's brightness depends on it.
    for (int j = 1; j <= 5; ++j)
        fillOctave(layer, j, latticeColours(1 << j, 1 << (j + 2), 255.0, seed, ramp));
}

void valueNoise(uint32_t* layer, uint32_t stepExponent, uint32_t seed, ColourRamp ramp)
{
    const int k = int(stepExponent);   // 0..8, checked by the parser
    fillOctave(layer, k, latticeColours(1 << k, 255, 256.0, seed, ramp));
}
