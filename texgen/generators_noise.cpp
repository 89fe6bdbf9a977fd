// The noise generators: cells (a distance field to hashed points on a torus),
// fractalNoise (six octaves), valueNoise (one smoothed octave) and whiteNoise.
// Each colour depends on a small whole number (a distance, a level, a draw),
// so the ramp is evaluated once per value, not once per pixel.
#include "texgen/texgen_local.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace texgen;

void texgen::cells(uint32_t* layer, uint32_t points, uint32_t seed, ColourRamp ramp)
{
    // Points bucketed by row, each pixel once: a point on a pixel that already
    // has one changes no distance (seed 0 puts every point on the same pixel).
    // A coordinate of 256 is the torus's 0: the wrapped distance
    // min(|d|, 256 - |d|) is the same from either.
    std::vector<int> pointX, pointRow, rowStart(TextureSize + 1, 0);
    std::vector<bool> taken(TexturePixels, false);
    for (uint32_t i = 0; i < points; ++i) {
        const int32_t n = int32_t(i);
        const int x = int(hashNoise(n, n + 6, seed) * 256.0f) & 0xFF;
        const int y = int(hashNoise(n + 7, n, seed) * 256.0f) & 0xFF;
        if (taken[size_t(y * TextureSize + x)]) continue;
        taken[size_t(y * TextureSize + x)] = true;
        pointX.push_back(x);
        pointRow.push_back(y);
        ++rowStart[size_t(y) + 1];
    }
    for (int y = 0; y < TextureSize; ++y) rowStart[y + 1] += rowStart[y];
    std::vector<int> columns(pointX.size());
    std::vector<int> fill(rowStart.begin(), rowStart.end() - 1);
    for (size_t i = 0; i < pointX.size(); ++i) columns[size_t(fill[size_t(pointRow[i])]++)] = pointX[i];

    std::vector<int> distance(TexturePixels);
    int nearestMin = 4194304, nearestMax = 0;
    for (int y = 0; y < TextureSize; ++y) {
        int* best = distance.data() + y * TextureSize;
        std::fill(best, best + TextureSize, 4194304);   // beyond any distance on the torus
        int bound = 4194304;   // the row's largest best when last measured: best only falls, so it still bounds it
        bool fallen = false;   // a point was taken since bound was measured
        // Rows of points outward from y: once dy^2 reaches every pixel's best, no farther point can win.
        for (int dy = 0; dy <= 128; ++dy) {
            const int dy2 = dy * dy;
            if (fallen) {
                bound = *std::max_element(best, best + TextureSize);
                fallen = false;
            }
            if (dy2 >= bound) break;
            // Only columns with dx^2 + dy^2 below bound can lower a best: |dx| <= reach.
            const int room = bound - dy2 - 1;   // dx^2 <= room
            int reach = room >= 128 * 128 ? 128 : int(std::sqrt(double(room)));
            while (reach * reach > room) --reach;   // the square root of a whole number, exact either way
            while (reach < 128 && (reach + 1) * (reach + 1) <= room) ++reach;
            const int rows[2] = {(y + dy) & 0xFF, (y - dy) & 0xFF};
            for (int r = 0; r < (dy == 0 || dy == 128 ? 1 : 2); ++r)
                for (int i = rowStart[size_t(rows[r])]; i < rowStart[size_t(rows[r]) + 1]; ++i) {
                    const int px = columns[size_t(i)];
                    fallen = true;
                    // Columns px - reach .. px + reach, as at most two runs inside 0..255.
                    int runs[2][2] = {{px - reach, px + reach}, {1, 0}};
                    if (reach >= 128) {
                        runs[0][0] = 0, runs[0][1] = 255;
                    } else if (px - reach < 0) {
                        runs[0][0] = 0, runs[1][0] = px - reach + 256, runs[1][1] = 255;
                    } else if (px + reach > 255) {
                        runs[0][1] = 255, runs[1][0] = 0, runs[1][1] = px + reach - 256;
                    }
                    for (const auto& run : runs)
                        for (int x = run[0]; x <= run[1]; ++x) {
                            int dx = px > x ? px - x : x - px;
                            dx = dx < 256 - dx ? dx : 256 - dx;
                            const int d = dx * dx + dy2;
                            best[x] = d < best[x] ? d : best[x];
                        }
                }
        }
        for (int x = 0; x < TextureSize; ++x) {
            nearestMin = std::min(nearestMin, best[x]);
            nearestMax = std::max(nearestMax, best[x]);
        }
    }

    // A point's own pixel is at distance 0 and some pixel is farther, so the
    // scale is always finite.
    const float low = std::sqrt(float(nearestMin));
    const float high = std::sqrt(float(nearestMax));
    const float scale = float(1.0 / (double(high) - double(low)));
    std::vector<uint32_t> colourOf(size_t(nearestMax) + 1);
    std::vector<bool> known(size_t(nearestMax) + 1, false);
    for (int p = 0; p < TexturePixels; ++p) {
        const int d = distance[p];
        if (!known[size_t(d)]) {
            const float t = float((double(std::sqrt(float(d))) - low) * scale);
            colourOf[size_t(d)] = rampColour(ramp, t);
            known[size_t(d)] = true;
        }
        layer[p] = addSaturated(layer[p], colourOf[size_t(d)]);
    }
}

// Ramp colours of the lattice points of one octave, (256 / s)^2 of them, from
// the smooth level of each point divided by levelDivisor. The hashes of the
// lattice and its one-point rim are computed once each, not nine times.
static std::vector<uint32_t> latticeColours(int s, int amplitude, double levelDivisor, uint32_t seed,
                                            const ColourRamp& ramp)
{
    const int n = TextureSize / s;
    const int side = n + 2;   // lattice indices -1 .. n
    std::vector<float> hashes(size_t(side) * side);
    for (int j = -1; j <= n; ++j)
        for (int i = -1; i <= n; ++i) hashes[size_t(j + 1) * side + size_t(i + 1)] = hashNoise(i * s, j * s, seed);
    std::vector<uint32_t> levelColours(size_t(amplitude) + 1);
    for (int level = 0; level <= amplitude; ++level)
        levelColours[size_t(level)] = rampColour(ramp, float(level / levelDivisor));

    std::vector<uint32_t> colours(size_t(n) * n);
    for (int gy = 0; gy < n; ++gy)
        for (int gx = 0; gx < n; ++gx) {
            float h[9];
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) h[row * 3 + col] = hashes[size_t(gy + row) * side + size_t(gx + col)];
            colours[size_t(gy) * n + gx] = levelColours[size_t(latticeLevel(smoothOfHashes(h), amplitude))];
        }
    return colours;
}

// Fills every cell of an octave from its four lattice corners; the right and
// bottom neighbours wrap at 256, so the octave tiles. The same 8.8 fixed-point
// values as fillCell, one pixel row at a time: fillCell's running sums are
// written as products (left edge tl + r x leftStep, then + col x step), and
// the cell size is a constant so the loops unroll and vectorise.
template <int K>
static void fillOctaveOf(uint32_t* layer, const std::vector<uint32_t>& colours)
{
    constexpr int s = 1 << K;
    constexpr int n = TextureSize / s;
    int topLeft[3][n], topRight[3][n], leftStep[3][n], rightStep[3][n];
    int value[3][TextureSize];
    for (int gy = 0; gy < n; ++gy) {
        const int gy1 = (gy + 1) % n;
        for (int gx = 0; gx < n; ++gx) {
            const int gx1 = (gx + 1) % n;
            const uint32_t tl = colours[size_t(gy) * n + gx], tr = colours[size_t(gy) * n + gx1];
            const uint32_t bl = colours[size_t(gy1) * n + gx], br = colours[size_t(gy1) * n + gx1];
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                topLeft[c][gx] = int((tl >> shift) & 0xFF) * 256;
                topRight[c][gx] = int((tr >> shift) & 0xFF) * 256;
                // Arithmetic shifts: floor division by the cell size, also for falling edges.
                leftStep[c][gx] = (int((bl >> shift) & 0xFF) * 256 - topLeft[c][gx]) >> K;
                rightStep[c][gx] = (int((br >> shift) & 0xFF) * 256 - topRight[c][gx]) >> K;
            }
        }
        for (int r = 0; r < s; ++r) {
            for (int c = 0; c < 3; ++c)
                for (int gx = 0; gx < n; ++gx) {
                    const int left = topLeft[c][gx] + r * leftStep[c][gx];
                    const int step = (topRight[c][gx] + r * rightStep[c][gx] - left) >> K;
                    for (int col = 0; col < s; ++col) value[c][gx * s + col] = left + col * step;
                }
            uint32_t* row = layer + (gy * s + r) * TextureSize;
            for (int x = 0; x < TextureSize; ++x) {
                // Bits 8 to 15, also after the value has drifted below zero.
                const uint32_t colour = uint32_t((value[0][x] >> 8) & 0xFF) | uint32_t((value[1][x] >> 8) & 0xFF) << 8 |
                                        uint32_t((value[2][x] >> 8) & 0xFF) << 16;
                row[x] = addSaturated(row[x], colour);
            }
        }
    }
}

static void fillOctave(uint32_t* layer, int k, const std::vector<uint32_t>& colours)
{
    switch (k) {
    case 0: fillOctaveOf<0>(layer, colours); break;
    case 1: fillOctaveOf<1>(layer, colours); break;
    case 2: fillOctaveOf<2>(layer, colours); break;
    case 3: fillOctaveOf<3>(layer, colours); break;
    case 4: fillOctaveOf<4>(layer, colours); break;
    case 5: fillOctaveOf<5>(layer, colours); break;
    case 6: fillOctaveOf<6>(layer, colours); break;
    case 7: fillOctaveOf<7>(layer, colours); break;
    default: fillOctaveOf<8>(layer, colours); break;   // 0..8, checked by the parser
    }
}

void texgen::fractalNoise(uint32_t* layer, uint32_t seed, ColourRamp ramp)
{
    uint32_t levelColours[5];   // octave 0 has levels 0..4
    for (int level = 0; level <= 4; ++level) levelColours[level] = rampColour(ramp, float(level) * 0.00390625f);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            uint32_t& pixel = layer[y * TextureSize + x];
            pixel = addSaturated(pixel, levelColours[latticeLevel(hashNoise(x, y, seed), 4)]);
        }
    // Octave 0 scales levels by 1/256, the others by 1/255: deliberate, the
    // content's brightness depends on it.
    for (int j = 1; j <= 5; ++j)
        fillOctave(layer, j, latticeColours(1 << j, 1 << (j + 2), 255.0, seed, ramp));
}

void texgen::valueNoise(uint32_t* layer, uint32_t stepExponent, uint32_t seed, ColourRamp ramp)
{
    const int k = int(stepExponent);   // 0..8, checked by the parser
    fillOctave(layer, k, latticeColours(1 << k, 255, 256.0, seed, ramp));
}

void texgen::whiteNoise(uint32_t* layer, uint32_t range, uint32_t seed, ColourRamp ramp)
{
    if (range > 255) {   // scripts give one byte; only a direct call gets here
        whiteNoiseReference(layer, range, seed, ramp);
        return;
    }
    uint32_t colours[256];
    for (uint32_t v = 0; v <= range; ++v) colours[v] = rampColour(ramp, float(v / 255.0));
    // The remainder through a multiply: for draws below 2^15 and divisors up
    // to 256, floor(draw x (floor(2^32 / d) + 1) / 2^32) is floor(draw / d).
    const uint32_t divisor = range + 1;
    const uint64_t reciprocal = (uint64_t(1) << 32) / divisor + 1;
    NoiseRandom random{seed};
    for (int p = 0; p < TexturePixels; ++p) {
        const uint32_t draw = uint32_t(nextRandom(&random));
        const uint32_t v = draw - uint32_t((draw * reciprocal) >> 32) * divisor;
        layer[p] = addSaturated(layer[p], colours[v]);
    }
}
