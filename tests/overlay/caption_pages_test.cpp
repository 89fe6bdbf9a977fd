// The caption pages: line splitting, the layout rows, the 1-bit rasteriser's
// placement, a page as the sum of its lines, and the authored pages' fit.
#include "overlay/overlay_local.h"

#include "content/content.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace overlay;

namespace {

struct Ink {
    int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;   // rows from the top, inclusive
    bool any() const { return bottom >= 0; }
};

// Where a width-wide image stored bottom-up has any lit byte, in top-down rows.
Ink inkOf(const std::vector<uint8_t>& image, int width = PageWidth)
{
    Ink ink;
    const int rows = int(image.size() / 4 / size_t(width));
    for (int stored = 0; stored < rows; ++stored) {
        const uint8_t* row = &image[size_t(stored) * size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 4;
            if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;
            const int top = rows - 1 - stored;
            ink.top = std::min(ink.top, top);
            ink.bottom = std::max(ink.bottom, top);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    }
    return ink;
}

std::vector<uint8_t> line(int x, int y, int height, const std::string& text, int count)
{
    std::vector<uint8_t> image(PageBytes, 0x55);   // garbage: the rasteriser must clear it
    rasterizeTextLine(x, y, height, text.c_str(), CaptionFace, image.data(), PageWidth, PageRows, count);
    return image;
}

int baselineOf(int height)
{
    FontMetrics metrics{};
    EXPECT_TRUE(platformFontMetrics(CaptionFace, height, &metrics));
    return metrics.baseline;
}

}

TEST(TextLines, SplittingFollowsTheCountRule)
{
    const std::string a256(256, 'a'), a255(255, 'a');
    struct Case {
        const char* name;
        std::string text;
        int count;        // returned
        int position;     // read position after the line
        std::string kept; // the buffer up to its first terminator
    } cases[] = {
        {"CR LF alone draws nothing", "\r\nAB\r\n", 0, 2, "\r"},
        {"CR LF line drops only the CR", "Hello\r\nX", 5, 7, "Hello\r"},
        {"bare LF loses the last character", "Hello\nX", 4, 6, "Hello"},
        {"bare LF alone draws nothing", "\nX", -1, 1, ""},
        {"256 characters without LF", a256 + "\r\n", 255, 256, a256},
        {"LF as the 256th character", a255 + "\n", 254, 256, a255},
        {"text ending without LF", "abc", 3, 3, "abc"},
        {"text used up", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[LineBufferSize];
        std::memset(buffer, 'z', sizeof buffer);
        int position = 0;
        EXPECT_EQ(nextTextLine(c.text.data(), int(c.text.size()), &position, buffer), c.count);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(std::string(buffer, strnlen(buffer, LineBufferSize)), c.kept);
    }
}

TEST(TextLines, LinesFollowEachOtherAndStopAtTheEnd)
{
    const std::string text = "\r\nab\ncd\r\n";
    char buffer[LineBufferSize];
    int position = 0;
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) counts.push_back(nextTextLine(text.data(), int(text.size()), &position, buffer));
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 0, 0}));
    EXPECT_EQ(position, int(text.size()));
}

TEST(TextLines, LayoutRows)
{
    struct Case {
        int line;
        bool firstPage;
        int y, height;
    } cases[] = {
        {0, true, 2, 38},     {1, true, 20, 80},    {2, true, 78, 38},   {24, true, 914, 38},
        {25, true, 952, 38},  {26, true, 990, 38},  {0, false, 2, 38},   {1, false, 40, 38},
        {24, false, 914, 38}, {25, false, 950, 45}, {26, false, 990, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + (c.firstPage ? " of the first page" : " of the second page"));
        const TextLineLayout layout = textLineLayout(c.line, c.firstPage);
        EXPECT_EQ(layout.y, c.y);
        EXPECT_EQ(layout.height, c.height);
    }
}

TEST(MonoText, CaptionFaceResolvesToVerdanaOrItsStandIn)
{
    // The real face when installed, else DejaVu Sans; either at the Windows
    // cell height: em = h x unitsPerEm / (winAscent + winDescent).
    struct Known {
        const char* file;   // lower case
        int pixelsPerEm, baseline;   // at height 50
    } known[] = {{"dejavusans.ttf", 43, 40}, {"verdana.ttf", 41, 41}};
    FontMetrics metrics{};
    ASSERT_TRUE(platformFontMetrics(CaptionFace, 50, &metrics));
    const Known* face = nullptr;
#ifdef _WIN32
    // GDI names the face it was asked for, not the file it chose: the metrics tell.
    for (const Known& k : known)
        if (metrics.pixelsPerEm == k.pixelsPerEm && metrics.baseline == k.baseline) face = &k;
    ASSERT_NE(face, nullptr) << "em " << metrics.pixelsPerEm << ", baseline " << metrics.baseline;
#else
    std::string file = platformFontFile(CaptionFace);
    file = file.substr(file.find_last_of('/') + 1);
    for (char& c : file) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const Known& k : known)
        if (file == k.file) face = &k;
    ASSERT_NE(face, nullptr) << "\"" << CaptionFace << "\" resolved to " << platformFontFile(CaptionFace);
#endif
    EXPECT_EQ(metrics.pixelsPerEm, face->pixelsPerEm);
    EXPECT_EQ(metrics.baseline, face->baseline);
}

TEST(MonoText, WhiteOnBlackAtOneBitPerPixel)
{
    const std::vector<uint8_t> image = line(256, 100, 50, "Hag@", 4);
    size_t lit = 0;
    for (size_t p = 0; p < PageBytes; p += 4) {
        const uint32_t v = uint32_t(image[p]) | uint32_t(image[p + 1]) << 8 | uint32_t(image[p + 2]) << 16 |
                           uint32_t(image[p + 3]) << 24;
        ASSERT_TRUE(v == 0 || v == 0x00FFFFFF) << "pixel " << p / 4 << " is " << std::hex << v;
        lit += v != 0;
    }
    EXPECT_GT(lit, 200u);
}

TEST(MonoText, CentredOnXWithTheCellTopAtY)
{
    const int y = 100, height = 50;
    const Ink one = inkOf(line(256, y, height, "H", 1));
    const Ink four = inkOf(line(256, y, height, "HHHH", 4));
    ASSERT_TRUE(one.any());
    // Rows count from the top although the image is stored bottom-up; the H
    // stands on the baseline inside the cell.
    EXPECT_GE(one.top, y);
    EXPECT_EQ(one.bottom, y + baselineOf(height) - 1);
    EXPECT_LT(one.bottom, y + height);
    EXPECT_NEAR((one.left + one.right) / 2.0, 256, 1.5);
    EXPECT_NEAR((four.left + four.right) / 2.0, 256, 1.5);
    EXPECT_GT(four.right - four.left, 3 * (one.right - one.left));
    EXPECT_EQ(four.top, one.top);
    // Moving x moves the text by as much.
    const Ink moved = inkOf(line(156, y, height, "H", 1));
    EXPECT_EQ(moved.left, one.left - 100);
}

TEST(MonoText, DrawsExactlyCountCharacters)
{
    const std::vector<uint8_t> h = line(256, 300, 38, "H", 1);
    EXPECT_EQ(line(256, 300, 38, "HI", 1), h);
    EXPECT_EQ(line(256, 300, 38, std::string("H\0W", 3), 1), h);
    EXPECT_NE(line(256, 300, 38, "HI", 2), h);
    for (int count : {0, -1}) EXPECT_FALSE(inkOf(line(256, 300, 38, "HI", count)).any()) << count;
}

TEST(MonoText, ReadsCodePage1252)
{
    // o with diaeresis (0xF6) carries its dots above the o.
    const Ink o = inkOf(line(256, 300, 45, "o", 1));
    const Ink umlaut = inkOf(line(256, 300, 45, "\xF6", 1));
    ASSERT_TRUE(o.any() && umlaut.any());
    EXPECT_EQ(umlaut.bottom, o.bottom);
    EXPECT_LT(umlaut.top, o.top - 3);
    // 0x80 is the euro sign there, 0x81 has no character and draws the missing glyph.
    EXPECT_NE(line(256, 300, 45, "\x80", 1), line(256, 300, 45, "\x81", 1));
}

TEST(MonoText, ClipsAtTheImageEdges)
{
    // Overhanging the bottom (line 26 does) and both sides, 36 letters of
    // about 33 pixels: drawn up to the edges, nothing written outside.
    const Ink ink = inkOf(line(256, 1010, 38, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 36));
    ASSERT_TRUE(ink.any());
    EXPECT_EQ(ink.bottom, PageRows - 1);
    EXPECT_LT(ink.left, 33);
    EXPECT_GT(ink.right, PageWidth - 34);
}

// A page is its lines, each at its layout row, added up and then softened.
TEST(CaptionPages, PageIsItsLinesAddedAndSoftened)
{
    struct Case {
        const char* name;
        std::string text;
        bool firstPage;
        std::vector<std::pair<int, int>> cells;   // y and height of the lines "H", "Wg" in order
    };
    std::string first = "\r\nH\r\n", second;
    for (int i = 2; i < 27; ++i) first += i == 3 ? "Wg\r\n" : "\r\n";
    for (int i = 0; i < 25; ++i) second += "\r\n";
    second += "H\r\nWg\n";   // the bare LF at the end costs the g
    const Case cases[] = {
        {"line 1 of the first page, then line 3", first, true, {{20, 80}, {116, 38}}},
        {"line 25 of the second page, then line 26", second, false, {{950, 45}, {990, 38}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> expected(PageBytes, 0), lineImage(PageBytes);
        const char* texts[2] = {"H", c.firstPage ? "Wg" : "W"};
        for (int k = 0; k < 2; ++k) {
            rasterizeTextLine(256, c.cells[size_t(k)].first, c.cells[size_t(k)].second, texts[k], CaptionFace,
                              lineImage.data(), PageWidth, PageRows, int(std::strlen(texts[k])));
            addImageSaturated(expected.data(), lineImage.data(), PageBytes);
        }
        softenImage(expected.data(), PageWidth, PageRows);   // held to the reference in image_ops_test
        std::vector<uint8_t> page(PageBytes, 0x77);
        static int linesAnnounced;
        linesAnnounced = 0;
        renderTextPage(page.data(), c.text.data(), int(c.text.size()), c.firstPage, [] { ++linesAnnounced; });
        EXPECT_EQ(linesAnnounced, PageLines);   // the caller hears of every line, empty ones too
        EXPECT_TRUE(page == expected);
        EXPECT_TRUE(inkOf(page).any());
    }
}

// Authored content: every read line of both pages fits inside the page width.
TEST(CaptionPages, AuthoredLinesFitThePageWidth)
{
    // Each line at its height in a strip of its own: only the width matters here.
    constexpr int stripRows = 100;
    std::vector<uint8_t> image(size_t(PageWidth) * stripRows * 4);
    for (int page = 0; page < 2; ++page) {
        int position = 0;
        char buffer[LineBufferSize];
        for (int i = 0; i < PageLines; ++i) {
            const int count = nextTextLine(creditsPages[page], creditsPageSizes[page], &position, buffer);
            const TextLineLayout layout = textLineLayout(i, page == 0);
            rasterizeTextLine(256, 5, layout.height, buffer, CaptionFace, image.data(), PageWidth, stripRows, count);
            const Ink ink = inkOf(image);
            if (!ink.any()) continue;
            SCOPED_TRACE("page " + std::to_string(page + 1) + " line " + std::to_string(i) + ": " +
                         std::string(buffer, size_t(std::max(count, 0))));
            EXPECT_GT(ink.left, 4);
            EXPECT_LT(ink.right, PageWidth - 5);
        }
    }
}
