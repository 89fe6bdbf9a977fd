#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
struct Surface {
    int width, height;
    std::vector<uint32_t> pixels;
    Surface(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Rows and columns holding at least one pixel whose blue is `threshold` or more.
struct Box {
    int left, top, right, bottom;
};
Box inkBox(const Surface& s, uint32_t threshold)
{
    Box box{s.width, s.height, -1, -1};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if ((s.at(x, y) & 0xFF) >= threshold) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}
}

TEST(AntialiasedText, CellHeightAndBaselineFollowTheWindowsMetrics)
{
    FontMetrics metrics{};
    ASSERT_TRUE(platformFontMetrics("ARIAL", 50, &metrics));
    EXPECT_EQ(metrics.pixelsPerEm, 45);   // 50 x 2048 / (1854 + 434)
    EXPECT_EQ(metrics.baseline, 41);

    for (const int height : {20, 50, 90}) {
        SCOPED_TRACE(height);
        ASSERT_TRUE(platformFontMetrics("ARIAL", height, &metrics));
        Surface s(256, 128);
        ASSERT_TRUE(platformDrawTextAntialiased("ARIAL", height, "H", 0xFFFFFF, s.pixels.data(), s.width, s.height));
        const Box solid = inkBox(s, 128);
        // A capital sits on the baseline and rises about 0.72 em (hinting snaps it to
        // whole pixels); its stem starts near x = 0.
        EXPECT_EQ(solid.bottom, metrics.baseline - 1);
        EXPECT_NEAR(metrics.baseline - solid.top, 0.716 * metrics.pixelsPerEm, 2.5);
        EXPECT_LE(solid.left, std::max(2, metrics.pixelsPerEm / 8));
    }
}

TEST(AntialiasedText, ColourCoverageAndBlending)
{
    Surface white(128, 64), green(128, 64), over(128, 64, 0x00400000);
    ASSERT_TRUE(platformDrawTextAntialiased("ARIAL", 40, "Ag", 0x00FFFFFF, white.pixels.data(), 128, 64));
    ASSERT_TRUE(platformDrawTextAntialiased("ARIAL", 40, "Ag", 0x0000C000, green.pixels.data(), 128, 64));
    ASSERT_TRUE(platformDrawTextAntialiased("ARIAL", 40, "Ag", 0x0000C000, over.pixels.data(), 128, 64));
    int partial = 0;
    for (size_t i = 0; i < white.pixels.size(); ++i) {
        const uint32_t coverage = white.pixels[i] & 0xFF;
        ASSERT_EQ(white.pixels[i], coverage * 0x010101u);
        ASSERT_EQ(green.pixels[i], ((coverage * 0xC0 + 127) / 255) << 8);
        // Over a red background the red fades where the glyph covers it.
        ASSERT_EQ(over.pixels[i], ((0x40 * (255 - coverage) + 127) / 255) << 16 | ((coverage * 0xC0 + 127) / 255) << 8);
        partial += coverage > 0 && coverage < 255;
    }
    EXPECT_GT(partial, 50);
    EXPECT_GT(inkBox(white, 128).bottom, 33);   // the descender of g goes below the baseline (33)
}

TEST(AntialiasedText, ClipsToTheSurfaceAndRefusesNothingToDraw)
{
    // Far taller than the surface: drawn clipped, nothing outside it touched.
    std::vector<uint32_t> guarded(64 * 34, 0xAB);
    uint32_t* inside = guarded.data() + 64;   // one guard row above, one below
    std::fill(inside, inside + 64 * 32, 0u);
    ASSERT_TRUE(platformDrawTextAntialiased("ARIAL", 3000, "W", 0xFFFFFF, inside, 64, 32));
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(guarded[size_t(i)], 0xABu);
        ASSERT_EQ(guarded[size_t(64 * 33 + i)], 0xABu);
    }
    Surface s(16, 16);
    EXPECT_FALSE(platformDrawTextAntialiased("ARIAL", 0, "W", 0xFFFFFF, s.pixels.data(), 16, 16));
    EXPECT_TRUE(platformDrawTextAntialiased("ARIAL", 12, "", 0xFFFFFF, s.pixels.data(), 16, 16));
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), 0u), 256);
}

TEST(AntialiasedText, SameTextSameBytes)
{
    Surface a(256, 64), b(256, 64);
    const char* line = "FLOOR -0- \x80\xC1\xE9";   // the euro sign and accents of code page 1252
    ASSERT_TRUE(platformDrawTextAntialiased("ARIAL", 30, line, 0xFFFFFF, a.pixels.data(), 256, 64));
    ASSERT_TRUE(platformDrawTextAntialiased("ARIAL", 30, line, 0xFFFFFF, b.pixels.data(), 256, 64));
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_GT(inkBox(a, 128).right, 150);
}
