#include "tests/texgen/test_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <vector>

namespace {
ColourRamp colourRamp(uint32_t colour)
{
    ColourRamp ramp = defaultRamp();
    ramp.colours[1] = colour;
    ramp.current = 1;
    return ramp;
}

// The line drawn with its cell at (0, 0): X = Y = 255 makes the closing scroll zero.
std::vector<uint32_t> lineAtOrigin(const char* characters, int height, uint32_t colour)
{
    std::vector<uint32_t> layer(TexturePixels, 0);
    text(layer.data(), 0xFFFF0000u | uint32_t(height), characters, colourRamp(colour));
    return layer;
}

// `layer` moved by (dx, dy) to the right and down, wrapping.
std::vector<uint32_t> moved(const std::vector<uint32_t>& layer, int dx, int dy)
{
    std::vector<uint32_t> out(TexturePixels);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x)
            out[((y + dy) & 0xFF) * TextureSize + ((x + dx) & 0xFF)] = pixelAt(layer, x, y);
    return out;
}

struct Ink {
    int left = 256, top = 256, right = -1, bottom = -1;
};
Ink inkOf(const std::vector<uint32_t>& layer, uint32_t threshold)
{
    Ink ink;
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x)
            if ((pixelAt(layer, x, y) & 0xFF) >= threshold) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}
}

TEST(Text, CellHeightPutsTheBaselineWhereTheCellSaysAndAntiAliases)
{
    const std::vector<uint32_t> line = lineAtOrigin("FLOOR -0-", 50, 0xFFFFFF);
    // Cell height 50 in "ARIAL": em 45, baseline 41. Capitals sit on it, so the
    // solid ink ends on row 40 and starts about one cap height (0.72 em) above.
    const Ink solid = inkOf(line, 128);
    EXPECT_EQ(solid.bottom, 40);
    EXPECT_NEAR(solid.top, 41 - 32, 2);
    EXPECT_LE(solid.left, 5);
    EXPECT_GT(solid.right, 150);
    EXPECT_LT(solid.right, 256);
    int partial = 0;
    for (uint32_t p : line) {
        ASSERT_EQ(p >> 24, 0u);
        ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF);   // white text is grey everywhere
        partial += (p & 0xFF) > 0 && (p & 0xFF) < 255;
    }
    EXPECT_GT(partial, 100);   // anti-aliased edges, not a 1-bit mask
}

TEST(Text, DrawsInTheRecordsColour)
{
    const std::vector<uint32_t> red = lineAtOrigin("PARKING", 50, 0x00C00000);
    const std::vector<uint32_t> white = lineAtOrigin("PARKING", 50, 0x00FFFFFF);
    uint32_t brightest = 0;
#ifdef _WIN32
    const int rounding = 1;   // GDI blends the coverage with a rounding of its own
#else
    const int rounding = 0;
#endif
    for (int p = 0; p < TexturePixels; ++p) {
        ASSERT_EQ(red[p] & 0xFF00FFFF, 0u);                             // red channel only
        const int scaled = int(((white[p] & 0xFF) * 0xC0 + 127) / 255);   // same coverage
        ASSERT_LE(std::abs(int((red[p] >> 16) & 0xFF) - scaled), rounding) << "pixel " << p;
        brightest = std::max(brightest, red[p]);
    }
    EXPECT_EQ(brightest, 0x00C00000u);
}

TEST(Text, EveryRecordScrollsTheWholeLayer)
{
    // The car park's two lines: "FLOOR -0-" at X = 245, Y = 186, then
    // "PARKING" at X = 30, Y = 130. The first line moves twice, the second
    // once, so the cells start at (21, 62) and (31, 131).
    const std::vector<uint8_t> script = {
        0x81, 0x02,
        0x06, 0x04, 0xFF, 0xFF, 0xFF, 0x00, 0x32, 0x00, 0xF5, 0xBA, 0x09, 'F', 'L', 'O', 'O', 'R', ' ', '-', '0', '-',
        0x06, 0x04, 0xFF, 0xFF, 0xFF, 0x00, 0x32, 0x00, 0x1E, 0x82, 0x07, 'P', 'A', 'R', 'K', 'I', 'N', 'G',
    };
    const std::vector<uint32_t> image = imageOf(script);
    // The second line is added before its scroll, onto the once-moved first line.
    const std::vector<uint32_t> first = moved(lineAtOrigin("FLOOR -0-", 50, 0xFFFFFF), 246, 187);
    const std::vector<uint32_t> second = lineAtOrigin("PARKING", 50, 0xFFFFFF);
    std::vector<uint32_t> both(TexturePixels);
    for (int p = 0; p < TexturePixels; ++p) both[p] = addSaturated(first[p], second[p]);
    EXPECT_EQ(image, moved(both, 31, 131));

    // And where that puts the ink: the first cell at (21, 62), the second at (31, 131).
    std::vector<uint32_t> top(image.begin(), image.begin() + 131 * TextureSize);
    top.resize(TexturePixels, 0);
    const Ink upper = inkOf(top, 128), lower = inkOf(moved(second, 31, 131), 128);
    const Ink originFirst = inkOf(lineAtOrigin("FLOOR -0-", 50, 0xFFFFFF), 128);
    EXPECT_EQ(upper.left, 21 + originFirst.left);
    EXPECT_EQ(upper.top, 62 + originFirst.top);
    EXPECT_EQ(lower.top, 131 + inkOf(second, 128).top);
}

TEST(Text, TallCellsAreClippedAndLongLinesStopAtTheEdge)
{
    // A cell taller than the layer (baseline at 324) shows the top of its first
    // glyph, cut off by the bottom edge rather than wrapped to the top.
    const std::vector<uint32_t> huge = lineAtOrigin("W", 400, 0xFFFFFF);
    EXPECT_GT(std::count(huge.begin(), huge.end(), 0x00FFFFFFu), 1000);
    EXPECT_EQ(inkOf(huge, 128).bottom, 255);
    EXPECT_GT(inkOf(huge, 128).top, 50);
    std::vector<char> longest(MaxTextLength + 1, 'M');
    longest[MaxTextLength] = '\0';
    const std::vector<uint32_t> line = lineAtOrigin(longest.data(), 40, 0xFFFFFF);
    EXPECT_GT(inkOf(line, 128).right, 250);   // reaches the right edge without wrapping back
    EXPECT_LE(inkOf(line, 128).left, 5);
}
