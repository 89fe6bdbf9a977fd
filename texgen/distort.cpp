// The resampling filters: waveDistort and twirl, over sampleBilinear.
#include "texgen/texgen_local.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace texgen;

// Moves a layer's pixels by sampling it at computed fractional positions. For each output pixel,
// waveDistort and twirl work out a source coordinate, and sampleBilinear blends the four pixels
// around it. waveDistort adds its samples to the target, while twirl replaces the layer. Both keep
// a full copy, so no sample reads a pixel already rewritten.
constexpr float SinglePi = 3.14159274f;

// Truncates each colour byte and leaves byte 3 zero. Four weights of 0.25 on 255 give 63 each, so
// a flat 255 blends to 252.
static uint32_t scaled(uint32_t pixel, float weight)
{
    uint32_t result = 0;
    for (int c = 0; c < 3; ++c)
        result |= (uint32_t(((pixel >> (8 * c)) & 0xFF) * double(weight)) & 0xFF) << (8 * c);
    return result;
}

uint32_t texgen::sampleBilinear(const uint32_t* layer, float sx, float sy)
{
    const float ax = std::fabs(sx), ay = std::fabs(sy);   // a negative coordinate samples its mirror image
    const int ix = int(ax), iy = int(ay);
    const float fx = ax - float(ix), fy = ay - float(iy);
    const float w00 = float((1.0 - fx) * (1.0 - fy));
    const float w10 = float(fx * (1.0 - fy));
    const float w01 = float((1.0 - fx) * fy);
    const float w11 = float(double(fx) * fy);
    // Both neighbours wrap: column 255 blends with column 0.
    const int x0 = ix & 0xFF, y0 = iy & 0xFF, x1 = (ix + 1) & 0xFF, y1 = (iy + 1) & 0xFF;
    uint32_t result = scaled(layer[y0 * TextureSize + x0], w00);
    result = addSaturated(result, scaled(layer[y0 * TextureSize + x1], w10));
    result = addSaturated(result, scaled(layer[y1 * TextureSize + x0], w01));
    return addSaturated(result, scaled(layer[y1 * TextureSize + x1], w11));
}

void texgen::waveDistort(uint32_t* target, const uint32_t* source, uint32_t a, uint32_t b)
{
    const double waveA = a * 3.141592025756836, waveB = b * 3.141592025756836;
    // The samples are added to the target's own content, read from the source as it stands.
    std::vector<uint32_t> result(target, target + TexturePixels);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            const double u = (256.0 * y + x) / 65280.0, v = (256.0 * x + y) / 65280.0;
            // The phase runs from waveA to about -waveA down the layer, so a counts the full waves
            // and rows shift by up to 32 pixels.
            const float dx = float(32.0 * std::sin(waveA - 2.0 * waveA * u));
            const float dy = float(32.0 * std::sin(waveB - 2.0 * waveB * v));
            const float sx = std::fmod(float(x) + dx, 256.0f);   // keeps the sign of the sum
            const float sy = std::fmod(float(y) + dy, 256.0f);
            uint32_t& pixel = result[y * TextureSize + x];
            pixel = addSaturated(pixel, sampleBilinear(source, sx, sy));
        }
    // Written back only now, so source may be the same layer as target.
    std::memcpy(target, result.data(), TextureBytes);
}

void texgen::twirl(uint32_t* layer, int32_t strength)
{
    const std::vector<uint32_t> old(layer, layer + TexturePixels);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            const int dx = x - 127, dy = y - 127;
            const float ratio = std::sqrt(float(dx * dx + dy * dy)) / 128.0f;
            float angle = 0.0f;
            // From radius 128 outward the angle stays 0, and a pixel samples its own position.
            if (ratio < 1.0f) {
                const float argument = float((1.0 - ratio) * SinglePi * 0.5);
                const float wave = float(std::sin(double(argument)));
                // The sine eases the turn from full at the centre to none at the rim; strength 25
                // gives a quarter turn at the centre.
                angle = float(double(wave) * strength * 0.06283185631036758);   // strength in hundredths of a turn
            }
            const float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
            const float ox = float(double(c) * dx - double(s) * dy);
            const float oy = float(double(c) * dy + double(s) * dx);
            layer[y * TextureSize + x] = sampleBilinear(old.data(), 127.0f + ox, 127.0f + oy);
        }
}
