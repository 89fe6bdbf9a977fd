// The lattice noise shared by cells, fractalNoise and valueNoise, and the
// bilinear cell fill the noise octaves paint with.
#include "texgen/texgen_local.h"

#include <cmath>

float hashNoise(int32_t a, int32_t b, uint32_t shift)
{
    uint32_t n = uint32_t(b) * 57u + uint32_t(a);
    // Deliberate: a shift of 0 (or 32, 64, ...) clears n, so that seed hashes every point alike.
    n ^= n << (shift & 31);
    const uint32_t m = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFF;
    return std::fabs(float(1.0 - m * (1.0 / 1073741824.0)));
}

float smoothNoise(int32_t x, int32_t y, int32_t s, uint32_t shift)
{
    const float corners = float(double(hashNoise(x - s, y - s, shift)) + hashNoise(x + s, y - s, shift) +
                                hashNoise(x - s, y + s, shift) + hashNoise(x + s, y + s, shift));
    const float sides = float(double(hashNoise(x - s, y, shift)) + hashNoise(x + s, y, shift) +
                              hashNoise(x, y - s, shift) + hashNoise(x, y + s, shift));
    const double centre = hashNoise(x, y, shift) * 0.25;
    return float((centre + corners * 0.0625) + sides * 0.125);
}

int latticeLevel(float f, int amplitude)
{
    const float scaled = float(double(f) * amplitude);
    return int(scaled < float(amplitude) ? scaled : float(amplitude));
}

void fillCell(uint32_t* layer, int x0, int y0, int k, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
              uint32_t bottomRight)
{
    const int size = 1 << k;
    int left[3], right[3], leftStep[3], rightStep[3];
    for (int c = 0; c < 3; ++c) {
        const int shift = 8 * c;   // blue, green, red
        const int tl = int((topLeft >> shift) & 0xFF) * 256, tr = int((topRight >> shift) & 0xFF) * 256;
        const int bl = int((bottomLeft >> shift) & 0xFF) * 256, br = int((bottomRight >> shift) & 0xFF) * 256;
        left[c] = tl;
        right[c] = tr;
        // Arithmetic shifts: floor division by the cell size, also for falling edges.
        leftStep[c] = (bl - tl) >> k;
        rightStep[c] = (br - tr) >> k;
    }
    for (int r = 0; r < size; ++r) {
        int v[3], step[3];
        for (int c = 0; c < 3; ++c) {
            v[c] = left[c];
            step[c] = (right[c] - left[c]) >> k;
        }
        uint32_t* row = layer + (y0 + r) * TextureSize + x0;
        for (int col = 0; col < size; ++col) {
            uint32_t colour = 0;
            for (int c = 0; c < 3; ++c) {
                // Bits 8 to 15, also after the value has drifted below zero.
                colour |= uint32_t((v[c] >> 8) & 0xFF) << (8 * c);
                v[c] += step[c];
            }
            row[col] = addSaturated(row[col], colour);
        }
        for (int c = 0; c < 3; ++c) {
            left[c] += leftStep[c];
            right[c] += rightStep[c];
        }
    }
}
