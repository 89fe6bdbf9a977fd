// The lattice noise shared by cells, fractalNoise and valueNoise, and the
// bilinear cell fill the noise octaves paint with.
#include "texgen/texgen_local.h"

#include <cmath>

using namespace texgen;

float texgen::smoothNoise(int32_t x, int32_t y, int32_t s, uint32_t shift)
{
    float h[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) h[row * 3 + col] = hashNoise(x + (col - 1) * s, y + (row - 1) * s, shift);
    return smoothOfHashes(h);
}

void texgen::fillCell(uint32_t* layer, int x0, int y0, int k, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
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
