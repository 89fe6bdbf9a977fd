// The fast operators against their plain references: the same bytes for
// varied layers, parameters and ramps, with a layer as its own source where
// the operator allows it.
#include "tests/texgen/test_helpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Layer = std::vector<uint32_t>;

// Every byte different, with runs of 0x00 and 0xFF so clamping and
// saturation are reached.
Layer mixedLayer(uint32_t seed)
{
    Layer layer(TexturePixels);
    uint32_t state = seed;
    // Pixels come in bands of 2048 (eight rows), and the pattern repeats every eight bands. The
    // state advances in the constant bands too, so a pixel's random value depends only on the seed
    // and its index.
    for (int p = 0; p < TexturePixels; ++p) {
        state = state * 1664525u + 1013904223u;
        const int band = (p >> 11) & 7;
        layer[size_t(p)] = band == 0 ? 0u : band == 1 ? 0xFFFFFFFFu : band == 2 ? (state | 0xF0F0F0F0u) : state;
    }
    return layer;
}

// Four stops, one out of order, so every branch of the ramp is used.
ColourRamp ramp(uint32_t seed)
{
    // The position of stop 0 stays as defaultRamp() set it; only the other three are moved.
    ColourRamp r = defaultRamp();
    r.count = 4;
    r.colours[0] = 0x00102030 ^ seed;
    r.colours[1] = 0x00F0E0D0;
    // The seed is added to three bytes at once. For 255 the sum is 0x0120407F, so the carry also
    // gives this stop a nonzero fourth byte.
    r.colours[2] = 0x00204080 + seed * 0x010101;
    r.colours[3] = 0x00FFFFFF;
    // Seed 3 puts this stop at 3291, but 255 puts it at 27735, past both later stops, so the order
    // of the stops varies with the seed.
    r.positions[1] = uint16_t(3000 + seed * 97);
    r.positions[2] = 20000;
    r.positions[3] = 16384;
    return r;
}

template <typename Fast, typename Plain>
void expectSame(const Layer& start, Fast fast, Plain plain, const char* what)
{
    // Each side works on its own copy, so a caller can reuse one start layer for many cases, and
    // an operator given its target as source reads its own writes.
    Layer a = start, b = start;
    fast(a.data());
    plain(b.data());
    for (int p = 0; p < TexturePixels; ++p)
        ASSERT_EQ(a[size_t(p)], b[size_t(p)]) << what << " at (" << p % 256 << ", " << p / 256 << ")";
}
}

TEST(FastPaths, AddSaturatedWordMatchesBytes)
{
    // The values sit around the carries inside a byte: 0xFE + 1 just fits, while 0xFF + 1 must
    // stay 0xFF without spilling into the next byte.
    const uint32_t edges[] = {0, 1, 0x7F, 0x80, 0x81, 0xFE, 0xFF, 0x7F7F7F7F, 0x80808080, 0xFFFFFFFF, 0x01FF7F80};
    for (uint32_t a : edges)
        for (uint32_t b : edges) ASSERT_EQ(addSaturated(a, b), addSaturatedReference(a, b)) << std::hex << a << " " << b;
    uint32_t state = 7;
    for (int i = 0; i < 200000; ++i) {
        const uint32_t a = state = state * 1664525u + 1013904223u;
        const uint32_t b = state = state * 1664525u + 1013904223u;
        ASSERT_EQ(addSaturated(a, b), addSaturatedReference(a, b)) << std::hex << a << " " << b;
    }
}

TEST(FastPaths, NoiseGenerators)
{
    const Layer start = mixedLayer(5);
    // On black the generated colours show as they are; on the mixed layer the added colours also
    // meet bytes that are already full and must saturate.
    const Layer black(TexturePixels, 0);
    for (uint32_t seed : {0u, 3u, 111u, 255u}) {
        const ColourRamp r = ramp(seed);
        for (const Layer* layer : {&start, &black}) {
            expectSame(*layer, [&](uint32_t* l) { fractalNoise(l, seed, r); },
                       [&](uint32_t* l) { fractalNoiseReference(l, seed, r); }, "fractalNoise");
            // The draw is reduced modulo range + 1, so 0 leaves one possible value and 255 gives a
            // modulus of 256.
            for (uint32_t range : {0u, 1u, 2u, 6u, 100u, 128u, 254u, 255u})
                expectSame(*layer, [&](uint32_t* l) { whiteNoise(l, range, seed, r); },
                           [&](uint32_t* l) { whiteNoiseReference(l, range, seed, r); }, "whiteNoise");
        }
        // A cell is 1 << step pixels wide: single pixels at step 0, one cell over the whole layer
        // at step 8.
        for (uint32_t step = 0; step <= 8; ++step)
            expectSame(start, [&](uint32_t* l) { valueNoise(l, step, seed, r); },
                       [&](uint32_t* l) { valueNoiseReference(l, step, seed, r); }, "valueNoise");
    }
}

TEST(FastPaths, Cells)
{
    const Layer start = mixedLayer(9);
    // One point, a few (some at the far edge, 256), the content's counts, dense
    // points, points that share pixels (1200 of them put several on one), and
    // seed 0, which puts every point on one pixel.
    const struct {
        uint32_t points, seed;
    } cases[] = {{1, 0}, {1, 40}, {2, 3}, {6, 117}, {10, 3}, {12, 65}, {64, 92}, {100, 91}, {300, 7}, {1200, 5}, {40, 0}};
    for (const auto& c : cases)
        expectSame(start, [&](uint32_t* l) { cells(l, c.points, c.seed, ramp(c.seed)); },
                   [&](uint32_t* l) { cellsReference(l, c.points, c.seed, ramp(c.seed)); }, "cells");
}

TEST(FastPaths, FiltersOnTwoLayersAndOnOne)
{
    const Layer start = mixedLayer(11), other = mixedLayer(12);
    // The shift counts modulo 32, so 48 selects the same byte as 16. A shift of 5 straddles two
    // bytes, and 31 leaves only the top bit.
    for (uint32_t shift : {0u, 5u, 8u, 16u, 24u, 31u, 48u}) {
        expectSame(start, [&](uint32_t* l) { modulate(l, other.data(), shift); },
                   [&](uint32_t* l) { modulateReference(l, other.data(), shift); }, "modulate");
        // With one layer for both, the fourth byte is scaled by the red already written when the
        // shift is 16, so the fast version must keep that order.
        expectSame(start, [&](uint32_t* l) { modulate(l, l, shift); },
                   [&](uint32_t* l) { modulateReference(l, l, shift); }, "modulate by itself");
    }
    for (uint32_t direction : {0u, 1u, 2u}) {
        expectSame(start, [&](uint32_t* l) { emboss(l, other.data(), direction); },
                   [&](uint32_t* l) { embossReference(l, other.data(), direction); }, "emboss");
        // In place, later pixels read neighbours that are already filtered; a fast version that
        // loads them too early would differ.
        expectSame(start, [&](uint32_t* l) { emboss(l, l, direction); },
                   [&](uint32_t* l) { embossReference(l, l, direction); }, "emboss by itself");
    }
    // Modes 0 to 4 do arithmetic; 5 must leave the target as it was.
    for (uint32_t mode = 0; mode <= 5; ++mode) {
        expectSame(start, [&](uint32_t* l) { combine(l, other.data(), mode); },
                   [&](uint32_t* l) { combineReference(l, other.data(), mode); }, "combine");
        expectSame(start, [&](uint32_t* l) { combine(l, l, mode); },
                   [&](uint32_t* l) { combineReference(l, l, mode); }, "combine by itself");
    }
    // Passes run both ways for the smaller count, then one way for the rest: {3, 7} is three of
    // both and four vertical, {7, 3} three of both and four horizontal.
    const struct {
        uint32_t horizontal, vertical;
    } passes[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}, {3, 7}, {7, 3}, {35, 5}, {0, 40}, {60, 0}};
    for (const auto& p : passes)
        expectSame(start, [&](uint32_t* l) { blur(l, p.horizontal, p.vertical); },
                   [&](uint32_t* l) { blurReference(l, p.horizontal, p.vertical); }, "blur");
}
