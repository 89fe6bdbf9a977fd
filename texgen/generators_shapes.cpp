// The plain generators: radialGradient, sinePlasma and rectangle.
#include "texgen/texgen_local.h"

#include <cmath>

using namespace texgen;

// Draws simple shapes into a layer with colours taken from a ramp. radialGradient and sinePlasma
// compute a ramp position for each pixel and add the colour with saturation, so they build on what
// the layer holds. rectangle overwrites its pixels with the single colour at ramp position 1.
constexpr float SinglePi = 3.14159274f;

void texgen::radialGradient(uint32_t* layer, uint32_t radius, ColourRamp ramp)
{
    // Centred one pixel right of and below the middle; no wrap-around.
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            const int dx = x - 129, dy = y - 129;
            const uint32_t d = uint32_t(std::sqrt(float(dx * dx + dy * dy)));
            // Also skips every pixel when radius is 0, so the division below never sees a zero.
            if (d >= radius) continue;
            // Falls from 1 at the centre: radius 64 at distance 16 gives 0.75.
            const float t = float(double(radius - d) / double(radius));
            uint32_t& pixel = layer[y * TextureSize + x];
            pixel = addSaturated(pixel, rampColour(ramp, t));
        }
}

void texgen::sinePlasma(uint32_t* layer, uint32_t horizontalExponent, uint32_t verticalExponent, ColourRamp ramp)
{
    // Pixels per half wave: exponent 0 spreads half a wave over 256 pixels, exponent 1 a full one.
    const double periodX = double(1 << (8 - horizontalExponent));   // exponents 0..8, checked by the parser
    const double periodY = double(1 << (8 - verticalExponent));
    for (int y = 0; y < TextureSize; ++y) {
        const float b = float(y * double(SinglePi) / periodY);
        const float cosB = float(std::cos(double(b)));
        for (int x = 0; x < TextureSize; ++x) {
            const float a = float(x * double(SinglePi) / periodX);
            const float sinA = float(std::sin(double(a)));
            // Brings the sum of sine and cosine from -2..2 into 0..1.
            const float t = float((double(sinA) + 2.0 + double(cosB)) * 0.25);
            uint32_t& pixel = layer[y * TextureSize + x];
            pixel = addSaturated(pixel, rampColour(ramp, t));
        }
    }
}

void texgen::rectangle(uint32_t* layer, uint32_t packed, ColourRamp ramp)
{
    const int y0 = int(packed & 0xFF), x0 = int((packed >> 8) & 0xFF);
    // Sizes are stored less one, so a byte covers 1 to 256 and 0 means one pixel.
    const int height = int((packed >> 16) & 0xFF) + 1, width = int(packed >> 24) + 1;
    const uint32_t colour = rampColour(ramp, 1.0f);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            layer[((y0 + j) & 0xFF) * TextureSize + ((x0 + i) & 0xFF)] = colour;   // wraps at the edges
}
