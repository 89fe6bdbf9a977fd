#include "tests/texgen/test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
std::vector<uint32_t> blank(uint32_t value = 0) { return std::vector<uint32_t>(TexturePixels, value); }

// A layer with something different in every pixel and every byte.
std::vector<uint32_t> pattern(uint32_t seed = 1)
{
    std::vector<uint32_t> layer(TexturePixels);
    uint32_t state = seed;
    for (uint32_t& p : layer) p = state = state * 1664525u + 1013904223u;
    return layer;
}
}

TEST(Modulate, SourceChannelScalesEveryTargetByteWith128AsOne)
{
    const struct {
        uint32_t sourceRed;
        uint32_t target, result;
    } cases[] = {
        {128, 0xC8641E0A, 0xC8641E0A},   // unchanged
        {255, 0xC8C8C864, 0xFFFFFFC7},   // 200 clamps; 100 x 255 / 128 = 199.2
        {64, 0xC8641E0B, 0x64320F05},    // halves, the fourth byte too
        {0, 0xFFFFFFFF, 0x00000000},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> target = blank(c.target);
        const std::vector<uint32_t> source = blank(0xCC00AABB | c.sourceRed << 16);   // only red counts
        modulate(target.data(), source.data(), 16);
        EXPECT_EQ(target[77], c.result) << std::hex << c.sourceRed;
    }
    // Shift 8 picks green; a shift of 40 is 40 mod 32 = 8.
    std::vector<uint32_t> target = blank(0x00808080);
    modulate(target.data(), blank(0x00004000).data(), 40);
    EXPECT_EQ(target[0], 0x00404040u);
}

TEST(Modulate, ALayerByItselfSeesItsOwnNewBytes)
{
    // Red 64, green 100: blue and green use the old red, red becomes 64 x 64 / 128 = 32,
    // and the fourth byte uses the new red.
    std::vector<uint32_t> layer = blank(0x80406480);
    modulate(layer.data(), layer.data(), 16);
    EXPECT_EQ(layer[0], 0x20203240u);
}

TEST(Colourise, MapsBrightnessOntoTheTwoColours)
{
    const uint32_t b = 0x006D7A96;
    const struct {
        uint32_t source;
        uint8_t mode;
        uint32_t result;
    } cases[] = {
        {0x00FFFFFF, 0, 0x006D7A96},   // white gives B exactly
        {0xFF000000, 0, 0x00000000},   // black gives black; the fourth byte is ignored and cleared
        {0x00808080, 0, 0x00363D4B},   // grey 128: f = 128/255, about half of B
        {0x00808080, 1, 0x001B1E25},   // mode 1 uses L itself: f = 3 x 128^2 / 195075
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> target = blank(0xFFFFFFFF);
        colourise(target.data(), blank(c.source).data(), 0, b, 1.0f, c.mode);
        EXPECT_EQ(target[0], c.result) << std::hex << c.source << " mode " << int(c.mode);
    }
    // From A to B: a black source gives A, and channels that would leave 0..255 clamp.
    std::vector<uint32_t> target = blank();
    colourise(target.data(), blank(0).data(), 0x00102030, b, 1.0f, 0);
    EXPECT_EQ(target[0], 0x00102030u);
    colourise(target.data(), blank(0x00FFFFFF).data(), 0x00FF0000, 0x000000FF, 3.0f, 0);
    EXPECT_EQ(target[0], 0x000000FFu);
}

TEST(Emboss, UniformLayerIsMidGreyAndEdgesPointTheRightWay)
{
    std::vector<uint32_t> target = blank();
    emboss(target.data(), blank(0xFF5A5A5A).data(), 0);
    EXPECT_EQ(std::count(target.begin(), target.end(), 0x00808080u), TexturePixels);

    // A bright column at x = 10: to its left the right column is brighter
    // (3 x 100 + 128 clamps to 255), to its right darker (clamps to 0).
    std::vector<uint32_t> source = blank();
    for (int y = 0; y < TextureSize; ++y) source[y * TextureSize + 10] = 0x00640000;
    emboss(target.data(), source.data(), 0);
    EXPECT_EQ(pixelAt(target, 9, 50), 0x00FF8080u);
    EXPECT_EQ(pixelAt(target, 11, 50), 0x00008080u);
    EXPECT_EQ(pixelAt(target, 10, 50), 0x00808080u);
    emboss(target.data(), source.data(), 1);   // across a vertical line the rows agree
    EXPECT_EQ(pixelAt(target, 9, 50), 0x00808080u);

    // Wrap-around: a bright row 0 shows in row 255 (below it is row 0).
    std::vector<uint32_t> row = blank();
    for (int x = 0; x < TextureSize; ++x) row[x] = 0x00000010;
    emboss(target.data(), row.data(), 1);
    EXPECT_EQ(pixelAt(target, 7, 255), 0x00808080u + 0x30);
    EXPECT_EQ(pixelAt(target, 7, 1), 0x00808080u - 0x30);
}

TEST(Emboss, SourceEqualToTargetSeesFilteredPixels)
{
    const std::vector<uint32_t> original = pattern(5);
    std::vector<uint32_t> separate = blank();
    emboss(separate.data(), original.data(), 0);
    std::vector<uint32_t> inPlace = original;
    emboss(inPlace.data(), inPlace.data(), 0);
    EXPECT_EQ(inPlace[0], separate[0]);   // the first pixel reads only unfiltered neighbours
    EXPECT_NE(inPlace, separate);
}

TEST(Invert, ComplementsAllFourBytesAndTwiceRestores)
{
    const std::vector<uint32_t> original = pattern(9);
    std::vector<uint32_t> once = blank(), twice = blank();
    invert(once.data(), original.data());
    EXPECT_EQ(once[3], ~original[3]);
    invert(twice.data(), once.data());
    EXPECT_EQ(twice, original);
}

TEST(WaveDistort, ZeroWavesAddTheSourceColoursExactly)
{
    const std::vector<uint32_t> source = pattern(3);
    std::vector<uint32_t> target = blank(0x7F000001);
    waveDistort(target.data(), source.data(), 0, 0);
    for (int p = 0; p < TexturePixels; ++p)
        ASSERT_EQ(target[p], addSaturated(0x7F000001, source[p] & 0x00FFFFFF)) << p;
}

TEST(WaveDistort, RowsShiftSideways)
{
    // A vertical line at x = 128 resampled by one wave across: in row y the
    // line moves by about 32 sin(pi - 2 pi u) pixels, u = (256 y + x) / 65280.
    std::vector<uint32_t> source = blank();
    for (int y = 0; y < TextureSize; ++y) source[y * TextureSize + 128] = 0x00FFFFFF;
    std::vector<uint32_t> target = blank();
    waveDistort(target.data(), source.data(), 1, 0);
    for (int y : {0, 64, 128, 192}) {
        int brightest = 0;
        for (int x = 1; x < TextureSize; ++x)
            if ((pixelAt(target, x, y) & 0xFF) > (pixelAt(target, brightest, y) & 0xFF)) brightest = x;
        const double shift = 32.0 * std::sin(3.141592025756836 * (1.0 - 2.0 * (256.0 * y + 128) / 65280.0));
        EXPECT_NEAR(brightest, 128 - shift, 1.0) << "row " << y;
    }
    for (uint32_t p : target) ASSERT_EQ(p >> 24, 0u);
}

TEST(Blur, OneHorizontalPassAveragesLeftAndRightWithWrap)
{
    const std::vector<uint32_t> original = pattern(4);
    std::vector<uint32_t> layer = original;
    blur(layer.data(), 1, 0);
    EXPECT_EQ(pixelAt(layer, 0, 7), average(pixelAt(original, 255, 7), pixelAt(original, 1, 7)));
    EXPECT_EQ(pixelAt(layer, 255, 7), average(pixelAt(original, 254, 7), pixelAt(original, 0, 7)));
    EXPECT_EQ(pixelAt(layer, 100, 0), average(pixelAt(original, 99, 0), pixelAt(original, 101, 0)));

    std::vector<uint32_t> vertical = original;
    blur(vertical.data(), 0, 1);
    EXPECT_EQ(pixelAt(vertical, 3, 0), average(pixelAt(original, 3, 255), pixelAt(original, 3, 1)));

    std::vector<uint32_t> still = original;
    blur(still.data(), 0, 0);
    EXPECT_EQ(still, original);
}

TEST(Blur, PassesRunBothWaysThenTheLongerAlone)
{
    // 3 horizontal and 1 vertical: one pass of both, then two horizontal only,
    // each pass from the layer as the previous one left it.
    const std::vector<uint32_t> original = pattern(6);
    std::vector<uint32_t> expected(TexturePixels), next(TexturePixels);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            int n[9];
            neighbourhood(x, y, n);
            expected[y * TextureSize + x] =
                average(average(original[n[3]], original[n[5]]), average(original[n[1]], original[n[7]]));
        }
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < TextureSize; ++y)
            for (int x = 0; x < TextureSize; ++x)
                next[y * TextureSize + x] = average(pixelAt(expected, (x + 255) & 0xFF, y), pixelAt(expected, (x + 1) & 0xFF, y));
        expected.swap(next);
    }
    std::vector<uint32_t> layer = original;
    blur(layer.data(), 3, 1);
    EXPECT_EQ(layer, expected);
}

TEST(Mix, WeightsUseTheSinglePrecisionHundredth)
{
    const struct {
        uint32_t source, target, p, q, result;
    } cases[] = {
        {0x00FFFFFF, 0x00FFFFFF, 50, 50, 0x00FEFEFE},   // 0.01f lies just below 0.01
        {0x00C8C8C8, 0x00646464, 50, 50, 0x00959595},   // 200 and 100 give 149
        {0x00102030, 0xFF405060, 100, 0, 0x00102030},   // the fourth byte becomes 0
        {0x00FFFFFF, 0x00FFFFFF, 100, 100, 0x00FDFDFD}, // 509.99 wraps to 253
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> target = blank(c.target);
        mix(target.data(), blank(c.source).data(), c.p, c.q);
        EXPECT_EQ(target[0], c.result) << c.p << "/" << c.q << " of " << std::hex << c.source;
    }
}

TEST(Scroll, NegativeOffsetsMoveThePictureRight)
{
    const std::vector<uint32_t> original = pattern(2);
    std::vector<uint32_t> layer = original;
    scroll(layer.data(), -32, 0);
    EXPECT_EQ(pixelAt(layer, 0, 9), pixelAt(original, 224, 9));   // x = 0 comes from 224
    EXPECT_EQ(pixelAt(layer, 40, 9), pixelAt(original, 8, 9));
    std::vector<uint32_t> both = original;
    scroll(both.data(), 3, -1000);   // -1000 mod 256 = 24
    EXPECT_EQ(pixelAt(both, 254, 250), pixelAt(original, 1, 18));
}

TEST(Twirl, StrengthZeroResamplesInPlaceAndClearsTheFourthByte)
{
    const std::vector<uint32_t> original = pattern(8);
    std::vector<uint32_t> layer = original;
    twirl(layer.data(), 0);
    for (int p = 0; p < TexturePixels; ++p) ASSERT_EQ(layer[p], original[p] & 0x00FFFFFF) << p;
}

TEST(Twirl, TurnsTheCentreAndLeavesTheRim)
{
    // A bright dot 20 pixels right of the centre, turned by strength 25 (a
    // quarter turn at the centre, less here): it moves off its row, and what
    // lies outside the disc is untouched.
    std::vector<uint32_t> layer = blank();
    layer[127 * TextureSize + 147] = 0x00FFFFFF;
    layer[10 * TextureSize + 10] = 0x00ABCDEF;   // outside the disc
    twirl(layer.data(), 25);
    EXPECT_EQ(pixelAt(layer, 10, 10), 0x00ABCDEFu);
    EXPECT_EQ(pixelAt(layer, 147, 127), 0u);
    uint32_t lit = 0;
    for (int y = 0; y < 127; ++y)
        for (int x = 127; x < 150; ++x) lit = std::max(lit, pixelAt(layer, x, y));
    EXPECT_GT(lit & 0xFF, 0u);
}

TEST(Pixelate, BlocksTakeTheirTopLeftPixel)
{
    const std::vector<uint32_t> original = pattern(7);
    std::vector<uint32_t> layer = original;
    pixelate(layer.data(), 2, 3);   // 4 wide, 8 tall
    EXPECT_EQ(pixelAt(layer, 3, 7), pixelAt(original, 0, 0));
    EXPECT_EQ(pixelAt(layer, 4, 7), pixelAt(original, 4, 0));
    EXPECT_EQ(pixelAt(layer, 255, 255), pixelAt(original, 252, 248));
    std::vector<uint32_t> whole = original;
    pixelate(whole.data(), 8, 8);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), original[0]), TexturePixels);
    std::vector<uint32_t> same = original;
    pixelate(same.data(), 0, 0);
    EXPECT_EQ(same, original);
}

TEST(Combine, Modes)
{
    const uint32_t t = 0x80F01040, s = 0x40206080;
    const struct {
        uint32_t mode, result;
    } cases[] = {
        {0, 0x001E0620},   // multiply: 32/255 x 240 = 30.1, 96/255 x 16 = 6.02, 128/255 x 64 = 32.1
        {1, 0xC0FF70C0},   // saturating add, all four bytes
        {2, 0xC01070C0},   // add modulo 256: 240 + 32 wraps to 16
        {3, 0x40D00000},   // saturating subtract
        {4, 0x40D0B0C0},   // subtract modulo 256
        {5, t},            // other modes leave the target
        {0xFFFFFFFF, t},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> target = blank(t);
        combine(target.data(), blank(s).data(), c.mode);
        EXPECT_EQ(target[0], c.result) << "mode " << c.mode;
    }
    std::vector<uint32_t> layer = pattern(11);
    combine(layer.data(), layer.data(), 4);   // a layer minus itself
    EXPECT_EQ(std::count(layer.begin(), layer.end(), 0u), TexturePixels);
    std::vector<uint32_t> kept = pattern(11);
    combine(kept.data(), blank().data(), 3);   // minus nothing
    EXPECT_EQ(kept, pattern(11));
}

TEST(SampleBilinear, WeightsAndMirroring)
{
    std::vector<uint32_t> layer = blank();
    layer[5 * TextureSize + 10] = 0x00FF8040;
    layer[5 * TextureSize + 11] = 0x00000000;
    EXPECT_EQ(sampleBilinear(layer.data(), 10.0f, 5.0f), 0x00FF8040u);
    EXPECT_EQ(sampleBilinear(layer.data(), -10.0f, -5.0f), 0x00FF8040u);   // the mirror image
    EXPECT_EQ(sampleBilinear(layer.data(), 10.5f, 5.0f), 0x007F4020u);     // half of each channel, truncated
    // x = 255.5 blends column 255 with column 0.
    layer[5 * TextureSize + 0] = 0x00202020;
    EXPECT_EQ(sampleBilinear(layer.data(), 255.5f, 5.0f), 0x00101010u);
}
