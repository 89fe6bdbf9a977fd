#include "tests/texgen/test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
std::vector<uint32_t> blank(uint32_t value = 0) { return std::vector<uint32_t>(TexturePixels, value); }

ColourRamp twoStops(uint32_t from, uint32_t to)
{
    ColourRamp ramp = defaultRamp();
    ramp.colours[0] = from;
    ramp.colours[1] = to;
    return ramp;
}

int largestChannelStep(uint32_t a, uint32_t b)
{
    int step = 0;
    for (int s = 0; s < 24; s += 8) step = std::max(step, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return step;
}

// The largest step between horizontal neighbours inside the layer, and across
// the seam from column 255 to column 0 (and the same for rows). A layer that
// tiles has no seam steeper than its inside.
struct Seams {
    int inside, across;
};
Seams seams(const std::vector<uint32_t>& layer)
{
    Seams result{0, 0};
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            const uint32_t p = pixelAt(layer, x, y);
            const int right = largestChannelStep(p, pixelAt(layer, (x + 1) & 0xFF, y));
            const int down = largestChannelStep(p, pixelAt(layer, x, (y + 1) & 0xFF));
            int& slot = x == 255 || y == 255 ? result.across : result.inside;
            slot = std::max({slot, x == 255 ? right : 0, y == 255 ? down : 0,
                             x == 255 || y == 255 ? 0 : std::max(right, down)});
        }
    return result;
}
}

TEST(Cells, PlasmaScriptFromItsStoredBytes)
{
    const std::vector<uint32_t> image = imageOf(plasmaScript);
    // Every one of the ten points is black (the ramp's start); the brightest
    // pixel is one step short of white, as the single-precision scale gives.
    for (int i = 0; i < 10; ++i) {
        const int x = int(hashNoise(i, i + 6, 3) * 256.0f) & 0xFF, y = int(hashNoise(i + 7, i, 3) * 256.0f) & 0xFF;
        EXPECT_EQ(pixelAt(image, x, y), 0u) << "point " << i;
    }
    EXPECT_EQ(*std::max_element(image.begin(), image.end()), 0x00FEFEFEu);
    for (uint32_t p : image) {
        ASSERT_EQ(p >> 24, 0u);
        ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF);   // grey
        ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF);
    }
    const Seams s = seams(image);
    EXPECT_LE(s.across, s.inside);
}

TEST(Cells, OnePointRunsFromItsPixelToTheOppositeCorner)
{
    std::vector<uint32_t> layer = blank();
    cells(layer.data(), 1, 3, twoStops(0x000000, 0xFFFFFF));
    const int x = int(hashNoise(0, 6, 3) * 256.0f) & 0xFF, y = int(hashNoise(7, 0, 3) * 256.0f) & 0xFF;
    EXPECT_EQ(pixelAt(layer, x, y), 0u);
    // t = 0.99999994 there, not 1: the ramp gives FE, not FF.
    EXPECT_EQ(pixelAt(layer, (x + 128) & 0xFF, (y + 128) & 0xFF), 0x00FEFEFEu);
    EXPECT_EQ(*std::max_element(layer.begin(), layer.end()), 0x00FEFEFEu);
}

TEST(RadialGradient, SmallDiscsCentredAt129)
{
    std::vector<uint32_t> one = blank();
    radialGradient(one.data(), 1, twoStops(0x000000, 0xFFFFFF));
    EXPECT_EQ(pixelAt(one, 129, 129), 0x00FFFFFFu);   // t = 1 at the centre
    EXPECT_EQ(std::count(one.begin(), one.end(), 0u), TexturePixels - 1);   // (128, 128) is at distance 1

    std::vector<uint32_t> three = blank();
    radialGradient(three.data(), 3, twoStops(0x000000, 0xFFFFFF));
    const struct {
        int x, y;
        uint32_t colour;
    } cases[] = {
        {129, 129, 0xFFFFFF}, {130, 129, 0xAAAAAA},   // d = 1: t = 2/3
        {129, 131, 0x555555}, {131, 131, 0x555555},   // d = 2, and trunc(sqrt 8) = 2
        {132, 129, 0x000000}, {127, 127, 0x555555},
        {126, 129, 0x000000},
    };
    for (const auto& c : cases) EXPECT_EQ(pixelAt(three, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(RadialGradient, LargeDiscIsClippedNotWrapped)
{
    std::vector<uint32_t> layer = blank();
    radialGradient(layer.data(), 200, twoStops(0x000000, 0xFFFFFF));
    // The corner (0, 0) is 182 from the centre, inside the disc; nothing wraps
    // around, so the far corners differ from the near ones.
    EXPECT_NE(pixelAt(layer, 0, 0), 0u);
    EXPECT_LT(pixelAt(layer, 0, 0), pixelAt(layer, 255, 255));
}

TEST(Generators, AddWithSaturationWhileRectangleReplaces)
{
    std::vector<uint32_t> white = blank(0xFFFFFFFF);
    whiteNoise(white.data(), 128, 3, twoStops(0x000000, 0xFFFFFF));
    radialGradient(white.data(), 300, twoStops(0x000000, 0xFFFFFF));
    for (uint32_t p : white) ASSERT_EQ(p, 0xFFFFFFFFu);

    ColourRamp colour = defaultRamp();
    colour.colours[1] = 0x00204060;
    rectangle(white.data(), 0x00000000, colour);   // one pixel at (0, 0)
    EXPECT_EQ(pixelAt(white, 0, 0), 0x00204060u);  // fourth byte cleared too
    EXPECT_EQ(pixelAt(white, 1, 0), 0xFFFFFFFFu);
}

TEST(Rectangle, WrapsAroundBothEdges)
{
    std::vector<uint32_t> layer = blank();
    ColourRamp colour = defaultRamp();
    colour.colours[1] = 0x00ABCDEF;
    // y0 = 255, x0 = 250, height 3, width 10: columns 250..255 and 0..3, rows 255, 0, 1.
    rectangle(layer.data(), 0x0902FAFF, colour);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            const bool inside = (x >= 250 || x <= 3) && (y == 255 || y <= 1);
            ASSERT_EQ(pixelAt(layer, x, y), inside ? 0x00ABCDEFu : 0u) << x << "," << y;
        }
}

TEST(Rectangle, ContentExamples)
{
    ColourRamp white = defaultRamp();
    std::vector<uint32_t> frame = blank();
    rectangle(frame.data(), 0xFAFA0303, white);   // a 251 x 251 square from (3, 3)
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x00FFFFFFu), 251 * 251);
    EXPECT_EQ(pixelAt(frame, 3, 3), 0x00FFFFFFu);
    EXPECT_EQ(pixelAt(frame, 253, 253), 0x00FFFFFFu);
    EXPECT_EQ(pixelAt(frame, 254, 100), 0u);

    ColourRamp black = defaultRamp();
    black.colours[1] = 0;
    std::vector<uint32_t> column = blank(0x00FFFFFF);
    rectangle(column.data(), 0x02FF8080, black);   // 3 columns from x = 128, full height
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 126; x < 132; ++x)
            ASSERT_EQ(pixelAt(column, x, y), x >= 128 && x <= 130 ? 0u : 0x00FFFFFFu) << x << "," << y;
}

TEST(WhiteNoise, FollowsTheSeededGenerator)
{
    std::vector<uint32_t> layer = blank();
    whiteNoise(layer.data(), 128, 3, twoStops(0x000000, 0xFFFFFF));
    // Seed 3 draws 48, 7196, 9294, 9091; modulo 129: 48, 101, 6, 61.
    EXPECT_EQ(layer[0], 0x303030u);
    EXPECT_EQ(layer[1], 0x656565u);
    EXPECT_EQ(layer[2], 0x060606u);
    EXPECT_EQ(layer[3], 0x3D3D3Du);
    EXPECT_LE(*std::max_element(layer.begin(), layer.end()), 0x808080u);   // t at most 128/255

    std::vector<uint32_t> again = blank();
    whiteNoise(again.data(), 128, 3, twoStops(0x000000, 0xFFFFFF));
    EXPECT_EQ(again, layer);
}

TEST(WhiteNoise, RangeZeroGivesTheRampStartEverywhere)
{
    std::vector<uint32_t> layer = blank();
    whiteNoise(layer.data(), 0, 200, twoStops(0x102030, 0xFFFFFF));
    EXPECT_EQ(std::count(layer.begin(), layer.end(), 0x102030u), TexturePixels);
}

TEST(SinePlasma, SineAcrossCosineDown)
{
    std::vector<uint32_t> layer = blank();
    sinePlasma(layer.data(), 1, 1, twoStops(0x000000, 0xFFFFFF));   // one period across and down
    EXPECT_EQ(pixelAt(layer, 64, 0), 0xFFFFFFu);    // sin = 1, cos = 1: t = 1
    EXPECT_EQ(pixelAt(layer, 192, 128), 0u);        // sin = -1, cos = -1: t = 0
    EXPECT_EQ(pixelAt(layer, 0, 128), 0x3F3F3Fu);   // sin 0, cos -1: t = 0.25
    const Seams s = seams(layer);
    EXPECT_LE(s.across, s.inside);

    std::vector<uint32_t> half = blank();
    sinePlasma(half.data(), 0, 8, twoStops(0x000000, 0xFFFFFF));   // half a period across, 128 down
    EXPECT_EQ(pixelAt(half, 128, 0), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(half, 128, 1), 0x7F7F7Fu);    // cos(pi) = -1 one row down: t = 0.5
}

TEST(ValueNoise, StepEightIsOneCellOfOneColour)
{
    std::vector<uint32_t> layer = blank();
    valueNoise(layer.data(), 8, 3, twoStops(0x000000, 0xFFFFFF));
    EXPECT_EQ(std::count(layer.begin(), layer.end(), layer[0]), TexturePixels);
    EXPECT_NE(layer[0], 0u);
}

TEST(ValueNoise, LastColumnAndRowBlendTowardTheFirst)
{
    for (uint32_t k : {1u, 4u}) {
        SCOPED_TRACE(k);
        const int s = 1 << k;
        std::vector<uint32_t> layer = blank();
        valueNoise(layer.data(), k, 3, twoStops(0x000000, 0xFFFFFF));
        // The last cell's right (bottom) corners are the lattice points of
        // column (row) 0, so column 255 lies between column 256 - s and column 0,
        // one floored step short of the latter.
        auto between = [](uint32_t p, uint32_t a, uint32_t b) {
            const int v = int(p & 0xFF), lo = int(std::min(a & 0xFF, b & 0xFF)), hi = int(std::max(a & 0xFF, b & 0xFF));
            return v >= lo - 1 && v <= hi;
        };
        for (int i = 0; i < TextureSize; ++i) {
            ASSERT_TRUE(between(pixelAt(layer, 255, i), pixelAt(layer, 256 - s, i), pixelAt(layer, 0, i))) << "row " << i;
            ASSERT_TRUE(between(pixelAt(layer, i, 255), pixelAt(layer, i, 256 - s), pixelAt(layer, i, 0))) << "column " << i;
        }
        EXPECT_LE(*std::max_element(layer.begin(), layer.end()), 0xFEFEFEu);   // t <= 255/256
        EXPECT_GT(*std::max_element(layer.begin(), layer.end()), 0x808080u);
    }
}

TEST(FractalNoise, SixOctavesStayBelowTheRampEnd)
{
    std::vector<uint32_t> layer = blank();
    fractalNoise(layer.data(), 3, twoStops(0x000000, 0x00C8FF64));
    // At most (4/256 + 8/255 + 16/255 + ... + 128/255) of each channel: 0.99 K.
    uint32_t red = 0, green = 0, blue = 0;
    for (uint32_t p : layer) {
        red = std::max(red, (p >> 16) & 0xFF);
        green = std::max(green, (p >> 8) & 0xFF);
        blue = std::max(blue, p & 0xFF);
        ASSERT_EQ(p >> 24, 0u);
    }
    EXPECT_LE(red, 198u);
    EXPECT_LE(green, 251u);
    EXPECT_LE(blue, 99u);
    EXPECT_GT(green, 128u);
    std::vector<uint32_t> again = blank();
    fractalNoise(again.data(), 3, twoStops(0x000000, 0x00C8FF64));
    EXPECT_EQ(again, layer);
}
