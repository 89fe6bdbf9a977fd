#include "texgen/texgen_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace texgen;

TEST(HashNoise, KnownValues)
{
    // n = 0: m = (0 - 771171059) AND 0x7FFFFFFF = 1376312589, |1 - 1.28179...| in single.
    for (uint32_t shift : {0u, 5u, 31u, 200u}) EXPECT_EQ(hashNoise(0, 0, shift), 0.281790972f) << shift;
    // n = 1 x 57 + 0 = 57; shift 1: n = 57 XOR 114 = 75.
    const uint32_t m = (75u * (75u * 75u * 15731u + 789221u) - 771171059u) & 0x7FFFFFFF;
    EXPECT_EQ(hashNoise(0, 1, 1), std::fabs(float(1.0 - m / 1073741824.0)));
    // The shift works modulo 32 and changes the value for nonzero n.
    EXPECT_EQ(hashNoise(3, 4, 35), hashNoise(3, 4, 3));
    EXPECT_NE(hashNoise(3, 4, 3), hashNoise(3, 4, 4));
    // Negative coordinates wrap in 32 bits rather than being folded into the layer.
    EXPECT_NE(hashNoise(-2, 0, 3), hashNoise(254, 0, 3));
    // Deliberate: shift 0 turns n XOR (n << 0) into 0, the same value everywhere.
    EXPECT_EQ(hashNoise(17, -9, 0), hashNoise(0, 0, 0));
    EXPECT_EQ(hashNoise(5, 6, 64), hashNoise(0, 0, 0));
}

TEST(HashNoise, StaysInTheUnitInterval)
{
    for (int b = -300; b < 300; b += 7)
        for (int a = -300; a < 300; a += 3) {
            const float v = hashNoise(a, b, uint32_t(a & 31));
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
}

TEST(SmoothNoise, WeightsSumToOne)
{
    // On a constant field the average returns the value: check through the
    // weights by comparing against the plain 1/16, 1/8, 1/4 sum.
    const int x = 10, y = 20, s = 4;
    double sum = 0.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const double weight = dx == 0 && dy == 0 ? 0.25 : dx == 0 || dy == 0 ? 0.125 : 0.0625;
            sum += weight * hashNoise(x + dx * s, y + dy * s, 9);
        }
    EXPECT_NEAR(smoothNoise(x, y, s, 9), sum, 1e-6);
    const float v = smoothNoise(-5, 300, 32, 2);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
}

TEST(LatticeLevel, ProductRoundedToSingleThenTruncated)
{
    const struct {
        float f;
        int amplitude, level;
    } cases[] = {
        {0.0f, 255, 0},
        {1.0f, 255, 255},
        {1.0f, 4, 4},
        {0.99999994f, 4, 3},     // 3.9999998 in single
        {0.99999994f, 255, 254}, // 254.99998
        {0.5f, 255, 127},
        {0.6f, 8, 4},            // 4.8
    };
    for (const auto& c : cases) EXPECT_EQ(latticeLevel(c.f, c.amplitude), c.level) << c.f << " x " << c.amplitude;
}

TEST(FillCell, InterpolatesInFixedPointAndStopsShortOfTheNextCorner)
{
    std::vector<uint32_t> layer(TexturePixels, 0);
    // 4 x 4 cell at (8, 12): blue 0 -> 64 across the top, 128 -> 0 across the bottom.
    fillCell(layer.data(), 8, 12, 2, 0x000000, 0x000040, 0x000080, 0x000000);
    auto blue = [&](int x, int y) { return int(layer[y * TextureSize + x] & 0xFF); };
    // Top row: steps of 64 x 256 / 4 = 16 per column.
    EXPECT_EQ(blue(8, 12), 0);
    EXPECT_EQ(blue(9, 12), 16);
    EXPECT_EQ(blue(11, 12), 48);   // one step short of the right corner's 64
    // Left column: 0, 32, 64, 96 (never the bottom corner's 128).
    EXPECT_EQ(blue(8, 15), 96);
    // Last row runs from 96 to the right edge's 0 x 3/4 + 64 / 4 = 16: step (16 - 96) x 256 >> 2.
    EXPECT_EQ(blue(9, 15), 76);
    EXPECT_EQ(blue(11, 15), 36);
    // Nothing outside the cell.
    EXPECT_EQ(layer[12 * TextureSize + 12], 0u);
    EXPECT_EQ(layer[16 * TextureSize + 8], 0u);
    EXPECT_EQ(layer[11 * TextureSize + 8], 0u);
}

TEST(FillCell, FallingStepsFloorAndAddWithSaturation)
{
    std::vector<uint32_t> layer(TexturePixels, 0x00F00000);
    // Red 0 -> 1 across two pixels: step (256 >> 1) = 128, so both pixels get 0;
    // green 1 -> 0: step -128 gives 256 then 128, bits 8-15 are 1 then 0.
    fillCell(layer.data(), 0, 0, 1, 0x000100, 0x010000, 0x000100, 0x010000);
    EXPECT_EQ(layer[0], 0x00F00100u);
    EXPECT_EQ(layer[1], 0x00F00000u);
    // A saturating add: red already 0xF0 plus 0x20 clamps.
    std::vector<uint32_t> bright(TexturePixels, 0x00F00000);
    fillCell(bright.data(), 0, 0, 0, 0x200000, 0, 0, 0);
    EXPECT_EQ(bright[0], 0x00FF0000u);
}
