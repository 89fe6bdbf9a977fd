// What stays inside texgen: the parsed record, colour ramps, the interpreter
// and every operator. Layers are TexturePixels words 0xAARRGGBB, row-major,
// pixel index y x 256 + x. Operators that take a target and a source may be
// given the same layer for both.
//
// Arithmetic: single precision wherever a value is rounded to single (float),
// double in between; conversions to integers truncate toward zero.
#pragma once

#include "texgen/script_format.h"
#include "texgen/texgen.h"

#include <cmath>
#include <cstdint>
#include <vector>

// ---- records ----------------------------------------------------------------

struct ColourRamp {
    uint32_t colours[RampStops];     // 0x00RRGGBB
    uint16_t positions[RampStops];   // 0 .. (count - 1) x 8192
    uint8_t count;                   // stops in use, 2..8
    uint8_t current;                 // the stop a reader addresses; no effect on evaluation
};
// One parsed record. Everything starts at zero and the ramp at the default
// ramp; the parser fills what the opcode's row in the format names, each
// operator's fields under the operator's name and with the names the row
// gives them (script_format.cpp). Fields of records that change nothing are
// not kept.
struct TextureOp {
    uint32_t opcode;
    uint32_t target;   // layer written, 0..7
    uint32_t source;   // second layer read by a filter, 0..7
    ColourRamp ramp;   // a generator's gradient; text and rectangle draw in its stop 1
    struct {
        uint32_t points;
        uint32_t seed;   // hash shift
    } cells;
    struct {
        uint32_t radius;
    } radialGradient;
    struct {
        uint32_t seed;   // hash shift
    } fractalNoise;
    struct {
        uint32_t xExponent, yExponent;
    } sinePlasma;
    struct {
        uint32_t step;   // lattice step exponent
        uint32_t seed;   // hash shift
    } valueNoise;
    struct {
        uint32_t placement;            // bits 0-15 cell height, 16-23 X, 24-31 Y
        char text[MaxTextLength + 1];   // NUL-terminated
    } text;
    struct {
        uint32_t range;
        uint32_t seed;   // of the random generator
    } whiteNoise;
    struct {
        uint32_t bounds;   // from the low byte: y0, x0, height - 1, width - 1
    } rectangle;
    struct {
        uint32_t shift;   // of the source channel
    } modulate;
    struct {
        uint32_t colourA, colourB;   // 0x00RRGGBB
        float amount;
        uint32_t mode;   // 0: by the square root of the brightness
    } colourise;
    struct {
        uint32_t direction;
    } emboss;
    struct {
        uint32_t xWaves, yWaves;
    } waveDistort;
    struct {
        uint32_t horizontal, vertical;   // passes
    } blur;
    struct {
        uint32_t sourceWeight, targetWeight;   // percent
    } mix;
    struct {
        int32_t dx, dy;
    } scroll;
    struct {
        int32_t strength;   // hundredths of a turn at the centre
    } twirl;
    struct {
        uint32_t widthExponent, heightExponent;
    } pixelate;
    struct {
        uint32_t mode;
    } combine;
};

// The records are texgen's types (script_format.h names TextureOp); texgen's
// operations and tables are in its namespace.
namespace texgen {

// Black at 0 to white at 8192, the other positions i x 8192.
ColourRamp defaultRamp();

// ---- script, interpreter, cache ---------------------------------------------------

// Reads the record at *position into `op` (whose ramp is already the default)
// as the format's row for its opcode says, and advances *position past it;
// false with the reason when the record runs past `size` or holds a value
// its row does not accept.
bool parseTextureOp(const uint8_t* script, uint32_t size, uint32_t* position, TextureOp* op,
                    TextureScriptError* error, const TextureScriptFormat& format = textureScriptFormat);
// Every record of a script, in order.
bool parseTextureScript(const uint8_t* script, uint32_t size, std::vector<TextureOp>* ops, TextureScriptError* error,
                        const TextureScriptFormat& format = textureScriptFormat);
// Runs the records over eight fresh layers, each through its row's operator,
// and copies layer `output` into `result`.
void runTextureScript(const TextureOp* ops, int count, uint32_t output, uint32_t* result,
                      const TextureScriptFormat& format = textureScriptFormat);
// A newly allocated image (new[]) of the script; null when it is refused.
uint32_t* generateTexture(const AssetEntry& script);
// generateTexture of each script, spread over up to `threads` threads.
void generateTextures(const AssetEntry* const* scripts, int count, int threads, uint32_t** images);
// Frees every cached image and empties the cache (tests and benchmarks only).
void releaseTextureCache();

// ---- shared helpers ---------------------------------------------------------------

// Per byte, all four, clamped to 255. Inline, and in whole words: every
// generator writes each pixel through it.
inline uint32_t addSaturated(uint32_t pixel, uint32_t colour)
{
    const uint32_t low = (pixel & 0x7F7F7F7F) + (colour & 0x7F7F7F7F);   // seven bits per byte, no carry out
    const uint32_t high = (pixel ^ colour) & 0x80808080;
    const uint32_t overflow = ((pixel & colour) | (high & low)) & 0x80808080;
    return (low ^ high) | ((overflow >> 7) * 0xFF);
}
// Per byte, all four, (a + b) >> 1: the common bits plus half the differing
// ones, with no carry between bytes.
inline uint32_t average(uint32_t a, uint32_t b)
{
    return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7F);
}
// The colour (0x00RRGGBB) of the ramp at t, clamped to 0..1.
uint32_t rampColour(const ColourRamp& ramp, float t);
// Pixel indices of the 3 x 3 block around (x, y), row by row, wrapping at the edges.
void neighbourhood(int x, int y, int indices[9]);
// Bilinear sample at a real position, |sx| and |sy| below 256; a negative
// coordinate samples its mirror image. Fourth byte 0.
uint32_t sampleBilinear(const uint32_t* layer, float sx, float sy);

// In [0, 1]; arithmetic 32-bit with wrap-around, shift taken modulo 32.
inline float hashNoise(int32_t a, int32_t b, uint32_t shift)
{
    uint32_t n = uint32_t(b) * 57u + uint32_t(a);
    // Kept as it is: a shift of 0 (or 32, 64, ...) clears n, so such a seed hashes every
    // point alike; any other hash would change every noise texture.
    n ^= n << (shift & 31);
    const uint32_t m = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFF;
    return std::fabs(float(1.0 - m * (1.0 / 1073741824.0)));
}
// Weighted 3 x 3 average of hashNoise with neighbours at distance s.
float smoothNoise(int32_t x, int32_t y, int32_t s, uint32_t shift);
// smoothNoise's weighting of nine hashes given as a 3 x 3 block, row by row
// (h[4] the centre); each group is summed in double, left to right.
inline float smoothOfHashes(const float h[9])
{
    const float corners = float(double(h[0]) + h[2] + h[6] + h[8]);
    const float sides = float(double(h[3]) + h[5] + h[1] + h[7]);
    const double centre = h[4] * 0.25;
    return float((centre + corners * 0.0625) + sides * 0.125);
}
// trunc(min(f x amplitude, amplitude)), the product rounded to single: 0..amplitude.
inline int latticeLevel(float f, int amplitude)
{
    const float scaled = float(double(f) * amplitude);
    return int(scaled < float(amplitude) ? scaled : float(amplitude));
}
// Bilinear 8.8 fixed-point fill of the 2^k square cell at (x0, y0), added with saturation.
void fillCell(uint32_t* layer, int x0, int y0, int k, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
              uint32_t bottomRight);

// ---- generators (add to the layer through addSaturated, except rectangle) --------

void cells(uint32_t* layer, uint32_t points, uint32_t seed, ColourRamp ramp);
void radialGradient(uint32_t* layer, uint32_t radius, ColourRamp ramp);
void fractalNoise(uint32_t* layer, uint32_t seed, ColourRamp ramp);
void sinePlasma(uint32_t* layer, uint32_t horizontalExponent, uint32_t verticalExponent, ColourRamp ramp);
void valueNoise(uint32_t* layer, uint32_t stepExponent, uint32_t seed, ColourRamp ramp);
// packed: bits 0-15 cell height, 16-23 X, 24-31 Y. Draws, then scrolls the layer by (X + 1, Y + 1).
void text(uint32_t* layer, uint32_t packed, const char* characters, ColourRamp ramp);
void whiteNoise(uint32_t* layer, uint32_t range, uint32_t seed, ColourRamp ramp);
// packed, least significant byte first: y0, x0, height - 1, width - 1.
void rectangle(uint32_t* layer, uint32_t packed, ColourRamp ramp);

// The random generator of whiteNoise: state x 214013 + 2531011, draws 0..32767.
struct NoiseRandom {
    uint32_t state;
};
inline int nextRandom(NoiseRandom* random)
{
    random->state = random->state * 214013u + 2531011u;
    return int((random->state >> 16) & 0x7FFF);
}

// ---- filters ------------------------------------------------------------------------

void modulate(uint32_t* target, const uint32_t* source, uint32_t shift);
void colourise(uint32_t* target, const uint32_t* source, uint32_t colourA, uint32_t colourB, float amount,
               uint8_t mode);
void emboss(uint32_t* target, const uint32_t* source, uint32_t direction);
void invert(uint32_t* target, const uint32_t* source);
void waveDistort(uint32_t* target, const uint32_t* source, uint32_t a, uint32_t b);
void blur(uint32_t* layer, uint32_t horizontalPasses, uint32_t verticalPasses);
void mix(uint32_t* target, const uint32_t* source, uint32_t sourceWeight, uint32_t targetWeight);
// The new pixel (x, y) is the old ((x + dx) mod 256, (y + dy) mod 256).
void scroll(uint32_t* layer, int32_t dx, int32_t dy);
void twirl(uint32_t* layer, int32_t strength);
void pixelate(uint32_t* layer, uint32_t widthExponent, uint32_t heightExponent);
void combine(uint32_t* target, const uint32_t* source, uint32_t mode);

// ---- plain references ---------------------------------------------------------------
// The straightforward form of each operator that has a faster one above: the
// same bytes, one pixel at a time. Tests hold the fast ones to them.

uint32_t addSaturatedReference(uint32_t pixel, uint32_t colour);
void cellsReference(uint32_t* layer, uint32_t points, uint32_t seed, ColourRamp ramp);
void fractalNoiseReference(uint32_t* layer, uint32_t seed, ColourRamp ramp);
void valueNoiseReference(uint32_t* layer, uint32_t stepExponent, uint32_t seed, ColourRamp ramp);
void whiteNoiseReference(uint32_t* layer, uint32_t range, uint32_t seed, ColourRamp ramp);
void modulateReference(uint32_t* target, const uint32_t* source, uint32_t shift);
void embossReference(uint32_t* target, const uint32_t* source, uint32_t direction);
void blurReference(uint32_t* layer, uint32_t horizontalPasses, uint32_t verticalPasses);
// Every mode pixel by pixel as stated, mode 0 dividing each time (filters.cpp).
void combineReference(uint32_t* target, const uint32_t* source, uint32_t mode);

}  // namespace texgen
