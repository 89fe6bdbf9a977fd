// The per-pixel filters: modulate, colourise, emboss, invert, mix, scroll,
// pixelate and combine, with the shared neighbourhood.
#include "texgen/texgen_local.h"

#include <cmath>
#include <vector>

using namespace texgen;

void texgen::neighbourhood(int x, int y, int indices[9])
{
    const int xs[3] = {(x + 255) & 0xFF, x, (x + 1) & 0xFF};
    const int ys[3] = {(y + 255) & 0xFF, y, (y + 1) & 0xFF};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) indices[row * 3 + col] = ys[row] * TextureSize + xs[col];
}

static int channel(uint32_t pixel, int index) { return int((pixel >> (8 * index)) & 0xFF); }

static int clampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// Bytes 0..3 of `pixel` each times m / 128, truncated and clamped to 255;
// two bytes at a time in 16-bit lanes (255 x 255 fits one lane).
[[gnu::always_inline]] static inline uint32_t scaleBytes(uint32_t pixel, uint32_t m)
{
    uint32_t even = (((pixel & 0x00FF00FF) * m) >> 7) & 0x01FF01FF;
    uint32_t odd = ((((pixel >> 8) & 0x00FF00FF) * m) >> 7) & 0x01FF01FF;
    even = (even | (((even >> 8) & 0x00010001) * 0xFF)) & 0x00FF00FF;
    odd = (odd | (((odd >> 8) & 0x00010001) * 0xFF)) & 0x00FF00FF;
    return even | (odd << 8);
}

void texgen::modulate(uint32_t* target, const uint32_t* source, uint32_t shift)
{
    shift &= 31;
    if (source != target) {
        for (int p = 0; p < TexturePixels; ++p) target[p] = scaleBytes(target[p], (source[p] >> shift) & 0xFF);
        return;
    }
    // A layer by itself: each byte reads the multiplier from the pixel as the
    // earlier bytes left it.
    if (shift == 16) {   // the content's case: bytes 0..2 see the old red, byte 3 the new one
        for (int p = 0; p < TexturePixels; ++p) {
            const uint32_t t = target[p];
            const uint32_t low = scaleBytes(t, (t >> 16) & 0xFF);
            target[p] = (low & 0x00FFFFFF) | (scaleBytes(t >> 24, (low >> 16) & 0xFF) << 24);
        }
        return;
    }
    for (int p = 0; p < TexturePixels; ++p) {
        uint32_t t = target[p];
        for (int b = 0; b < 4; ++b) {
            const uint32_t scaled = (((t >> shift) & 0xFF) * ((t >> (8 * b)) & 0xFF)) >> 7;
            t = (t & ~(0xFFu << (8 * b))) | ((scaled > 255 ? 255 : scaled) << (8 * b));
        }
        target[p] = t;
    }
}

void texgen::colourise(uint32_t* target, const uint32_t* source, uint32_t colourA, uint32_t colourB, float amount,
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

// One row's channels (0 blue, 1 green, 2 red) with the wrapped neighbours
// at [0] and [257].
struct ChannelRow {
    int c[3][TextureSize + 2];
};

static void loadChannels(const uint32_t* row, ChannelRow* out)
{
    for (int c = 0; c < 3; ++c) {
        int* line = out->c[c];
        for (int x = 0; x < TextureSize; ++x) line[x + 1] = int((row[x] >> (8 * c)) & 0xFF);
        line[0] = line[TextureSize];
        line[TextureSize + 1] = line[1];
    }
}

void texgen::emboss(uint32_t* target, const uint32_t* source, uint32_t direction)
{
    if (source == target) {   // filtered pixels feed later ones: only the pixel-by-pixel order gives that
        embossReference(target, source, direction);
        return;
    }
    // The rows above, at and below y, each read from the source once as y moves down.
    ChannelRow rows[3];
    ChannelRow* up = &rows[0];
    ChannelRow* middle = &rows[1];
    ChannelRow* down = &rows[2];
    loadChannels(source + 255 * TextureSize, up);
    loadChannels(source, middle);
    int sum[TextureSize + 2], d[TextureSize];
    for (int y = 0; y < TextureSize; ++y) {
        loadChannels(source + ((y + 1) & 0xFF) * TextureSize, down);
        uint32_t* out = target + y * TextureSize;
        uint32_t result[TextureSize] = {};
        for (int c = 0; c < 3; ++c) {
            const int* u = up->c[c];
            const int* m = middle->c[c];
            const int* b = down->c[c];
            if (direction == 0) {
                // The right column minus the left one.
                for (int x = 0; x < TextureSize + 2; ++x) sum[x] = u[x] + m[x] + b[x];
                for (int x = 0; x < TextureSize; ++x) d[x] = sum[x + 2] - sum[x];
            } else {
                // The bottom row minus the top one.
                for (int x = 0; x < TextureSize; ++x) d[x] = (b[x] + b[x + 1] + b[x + 2]) - (u[x] + u[x + 1] + u[x + 2]);
            }
            for (int x = 0; x < TextureSize; ++x) {
                const int v = d[x] + 128;
                result[x] |= uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * c);
            }
        }
        for (int x = 0; x < TextureSize; ++x) out[x] = result[x];
        ChannelRow* oldUp = up;   // the rows move up by one
        up = middle;
        middle = down;
        down = oldUp;
    }
}

void texgen::invert(uint32_t* target, const uint32_t* source)
{
    for (int p = 0; p < TexturePixels; ++p) target[p] = ~source[p];
}

void texgen::mix(uint32_t* target, const uint32_t* source, uint32_t sourceWeight, uint32_t targetWeight)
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

void texgen::scroll(uint32_t* layer, int32_t dx, int32_t dy)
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

void texgen::pixelate(uint32_t* layer, uint32_t widthExponent, uint32_t heightExponent)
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

// Bytes 0..3 of a and b through op, each result's low byte kept.
template <typename Op>
static inline uint32_t bytesThrough(uint32_t a, uint32_t b, Op op)
{
    uint32_t result = 0;
    for (int c = 0; c < 4; ++c) result |= uint32_t(op(channel(a, c), channel(b, c)) & 0xFF) << (8 * c);
    return result;
}

template <typename Op>
static void combineBytes(uint32_t* target, const uint32_t* source, Op op)
{
    for (int p = 0; p < TexturePixels; ++p) target[p] = bytesThrough(target[p], source[p], op);
}

void texgen::combine(uint32_t* target, const uint32_t* source, uint32_t mode)
{
    switch (mode) {
    case 1:
        for (int p = 0; p < TexturePixels; ++p) target[p] = addSaturated(target[p], source[p]);
        return;
    case 2: combineBytes(target, source, [](int a, int b) { return a + b; }); return;
    case 3: combineBytes(target, source, [](int a, int b) { return a > b ? a - b : 0; }); return;
    case 4: combineBytes(target, source, [](int a, int b) { return a - b; }); return;
    default: break;
    }
    if (mode == 0) {
        // s / 255.0 is the first step of the product, so it is looked up per byte value.
        double ratio[256];
        for (int v = 0; v < 256; ++v) ratio[v] = v / 255.0;
        for (int p = 0; p < TexturePixels; ++p) {
            const uint32_t t = target[p], s = source[p];
            uint32_t result = 0;
            for (int c = 0; c < 3; ++c) result |= uint32_t(ratio[channel(s, c)] * channel(t, c)) << (8 * c);
            target[p] = result;
        }
        return;
    }
    combineReference(target, source, mode);
}

void texgen::combineReference(uint32_t* target, const uint32_t* source, uint32_t mode)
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
