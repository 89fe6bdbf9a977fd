// The per-pixel filters: modulate, colourise, emboss, invert, mix, scroll,
// pixelate and combine, with the shared average and neighbourhood.
#include "texgen/texgen_local.h"

#include <cmath>
#include <vector>

uint32_t average(uint32_t a, uint32_t b)
{
    // Per byte (a + b) >> 1: the common bits plus half the differing ones,
    // with no carry between bytes.
    return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7F);
}

void neighbourhood(int x, int y, int indices[9])
{
    const int xs[3] = {(x + 255) & 0xFF, x, (x + 1) & 0xFF};
    const int ys[3] = {(y + 255) & 0xFF, y, (y + 1) & 0xFF};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) indices[row * 3 + col] = ys[row] * TextureSize + xs[col];
}

static int channel(uint32_t pixel, int index) { return int((pixel >> (8 * index)) & 0xFF); }

static int clampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

void modulate(uint32_t* target, const uint32_t* source, uint32_t shift)
{
    shift &= 31;
    for (int p = 0; p < TexturePixels; ++p) {
        for (int b = 0; b < 4; ++b) {
            // Read per byte: when source is target, later bytes see the earlier ones' new values.
            const uint32_t m = (source[p] >> shift) & 0xFF;
            const uint32_t scaled = (m * uint32_t(channel(target[p], b))) >> 7;   // trunc(m / 128 x byte)
            const uint32_t value = scaled > 255 ? 255 : scaled;
            target[p] = (target[p] & ~(0xFFu << (8 * b))) | (value << (8 * b));
        }
    }
}

void colourise(uint32_t* target, const uint32_t* source, uint32_t colourA, uint32_t colourB, float amount,
               uint8_t mode)
{
    const float fullScale = std::sqrt(195075.0f);   // 3 x 255 x 255
    for (int p = 0; p < TexturePixels; ++p) {
        const uint32_t s = source[p];
        const int b = channel(s, 0), g = channel(s, 1), r = channel(s, 2);
        const float brightness = float(b * b + g * g + r * r);
        const float f = mode == 0 ? float(double(std::sqrt(brightness)) * amount / fullScale)
                                  : float(double(brightness) * amount / 195075.0);
        uint32_t result = 0;
        for (int c = 0; c < 3; ++c) {
            const int from = channel(colourA, c), to = channel(colourB, c);
            // Bounded before the conversion; anything this far out clamps to the same byte.
            const double offset = std::fmin(std::fmax((to - from) * double(f), -1024.0), 1024.0);
            result |= uint32_t(clampByte(int(offset) + from)) << (8 * c);
        }
        target[p] = result;
    }
}

void emboss(uint32_t* target, const uint32_t* source, uint32_t direction)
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

void invert(uint32_t* target, const uint32_t* source)
{
    for (int p = 0; p < TexturePixels; ++p) target[p] = ~source[p];
}

void mix(uint32_t* target, const uint32_t* source, uint32_t sourceWeight, uint32_t targetWeight)
{
    const double hundredth = double(0.01f);   // just below 0.01: 50/50 of 255 gives 254
    for (int p = 0; p < TexturePixels; ++p) {
        uint32_t result = 0;
        for (int c = 0; c < 3; ++c) {
            const float weighted = float(channel(source[p], c) * hundredth * sourceWeight);
            const int64_t value = int64_t(double(weighted) + channel(target[p], c) * hundredth * targetWeight);
            result |= uint32_t(value & 0xFF) << (8 * c);   // a sum above 255 wraps
        }
        target[p] = result;
    }
}

void scroll(uint32_t* layer, int32_t dx, int32_t dy)
{
    std::vector<uint32_t> old(layer, layer + TexturePixels);
    for (int y = 0; y < TextureSize; ++y) {
        const uint32_t fromY = (uint32_t(y) + uint32_t(dy)) & 0xFF;
        for (int x = 0; x < TextureSize; ++x) {
            const uint32_t fromX = (uint32_t(x) + uint32_t(dx)) & 0xFF;
            layer[y * TextureSize + x] = old[fromY * TextureSize + fromX];
        }
    }
}

void pixelate(uint32_t* layer, uint32_t widthExponent, uint32_t heightExponent)
{
    const int width = 1 << widthExponent, height = 1 << heightExponent;   // exponents 0..8, checked by the parser
    for (int by = 0; by < TextureSize; by += height)
        for (int bx = 0; bx < TextureSize; bx += width) {
            const uint32_t value = layer[by * TextureSize + bx];
            for (int y = by; y < by + height; ++y)
                for (int x = bx; x < bx + width; ++x) layer[y * TextureSize + x] = value;
        }
}

static uint32_t bytewise(uint32_t a, uint32_t b, int (*op)(int, int))
{
    uint32_t result = 0;
    for (int c = 0; c < 4; ++c) result |= uint32_t(op(channel(a, c), channel(b, c)) & 0xFF) << (8 * c);
    return result;
}

void combine(uint32_t* target, const uint32_t* source, uint32_t mode)
{
    for (int p = 0; p < TexturePixels; ++p) {
        const uint32_t t = target[p], s = source[p];
        switch (mode) {
        case 0: {
            uint32_t result = 0;
            for (int c = 0; c < 3; ++c) result |= uint32_t(channel(s, c) / 255.0 * channel(t, c)) << (8 * c);
            target[p] = result;
            break;
        }
        case 1: target[p] = addSaturated(t, s); break;
        case 2: target[p] = bytewise(t, s, [](int a, int b) { return a + b; }); break;
        case 3: target[p] = bytewise(t, s, [](int a, int b) { return a > b ? a - b : 0; }); break;
        case 4: target[p] = bytewise(t, s, [](int a, int b) { return a - b; }); break;
        default: return;   // other modes leave the target as it is
        }
    }
}
