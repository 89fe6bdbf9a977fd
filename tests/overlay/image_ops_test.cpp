// The whole-image passes: saturating add and softening, fast forms against
// the reference forms and against hand-worked cases.
#include "overlay/overlay_local.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace overlay;

namespace {

std::vector<uint8_t> randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

using SoftenPass = void (*)(uint8_t*, int, int);
const std::pair<const char*, SoftenPass> softenPasses[] = {
    {"fast", softenImage},
    {"reference", softenImageReference},
};

// One pixel with all four bytes equal to v.
void putGrey(std::vector<uint8_t>& image, size_t pixel, uint8_t v)
{
    for (int b = 0; b < 4; ++b) image[pixel * 4 + size_t(b)] = v;
}

}

TEST(AddImageSaturated, ClampsAtWhite)
{
    const std::vector<std::pair<uint8_t, uint8_t>> pairs = {
        {0, 0}, {0, 255}, {255, 0}, {255, 255}, {200, 100}, {128, 127}, {128, 128}, {1, 254}, {254, 2}, {17, 38},
    };
    const uint8_t sums[] = {0, 255, 255, 255, 255, 255, 255, 255, 255, 55};
    // Repeated to an odd length, so the vector body and the tail both run.
    std::vector<uint8_t> target, source, expected;
    for (int repeat = 0; repeat < 7; ++repeat) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            target.push_back(pairs[i].first);
            source.push_back(pairs[i].second);
            expected.push_back(sums[i]);
        }
    }
    target.push_back(9);
    source.push_back(250);
    expected.push_back(255);
    for (auto add : {addImageSaturated, addImageSaturatedReference}) {
        std::vector<uint8_t> t = target;
        add(t.data(), source.data(), t.size());
        EXPECT_EQ(t, expected);
    }
}

TEST(AddImageSaturated, FastMatchesReferenceOnWholePages)
{
    std::vector<uint8_t> fast = randomBytes(PageBytes, 1), reference = fast;
    const std::vector<uint8_t> source = randomBytes(PageBytes, 2);
    addImageSaturated(fast.data(), source.data(), PageBytes);
    addImageSaturatedReference(reference.data(), source.data(), PageBytes);
    EXPECT_TRUE(fast == reference);
}

TEST(SoftenImage, HandWorkedRows)
{
    // Width 2, rows 2, all white: the last row reads black below and after the image.
    // Width 4, rows 2: a first pixel sees the softened pixel on its left, a
    // second pixel the original one.
    struct Case {
        const char* name;
        int width;
        std::vector<uint8_t> before;   // one grey value per pixel, first stored row first
        std::vector<uint8_t> after;    // all bytes of the second row
    } cases[] = {
        {"white 2 x 2", 2, {255, 255, 255, 255}, {190, 190, 190, 191, 126, 126, 126, 127}},
        {"ramp 4 x 2", 4, {0, 0, 0, 0, 0, 40, 80, 120},
         {9, 9, 9, 10, 19, 19, 19, 20, 33, 33, 33, 35, 19, 19, 19, 20}},
        {"lone white pixel", 2, {0, 0, 0, 255}, {62, 62, 62, 63, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (const auto& [name, soften] : softenPasses) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            std::vector<uint8_t> image(c.before.size() * 4);
            for (size_t p = 0; p < c.before.size(); ++p) putGrey(image, p, c.before[p]);
            const std::vector<uint8_t> firstRow(image.begin(), image.begin() + c.width * 4);
            soften(image.data(), c.width, 2);
            EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + c.width * 4), firstRow);
            EXPECT_EQ(std::vector<uint8_t>(image.begin() + c.width * 4, image.end()), c.after);
        }
    }
}

TEST(SoftenImage, FastMatchesReference)
{
    const std::pair<int, int> sizes[] = {{2, 1}, {2, 2}, {4, 3}, {6, 5}, {2, 9}, {512, 40}};
    for (const auto& [width, rows] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(rows));
        std::vector<uint8_t> fast = randomBytes(size_t(width) * size_t(rows) * 4, uint32_t(width * 1000 + rows));
        std::vector<uint8_t> reference = fast;
        softenImage(fast.data(), width, rows);
        softenImageReference(reference.data(), width, rows);
        EXPECT_TRUE(fast == reference);
    }
}

TEST(SoftenImage, FastMatchesReferenceOnAPageOfText)
{
    // Sparse white strokes on black, the pass's real input.
    std::vector<uint8_t> fast(PageBytes, 0);
    std::mt19937 random(7);
    for (int stroke = 0; stroke < 400; ++stroke) {
        const size_t start = random() % (size_t(PageWidth) * PageRows - 40);
        for (size_t p = start; p < start + 1 + random() % 30; ++p) putGrey(fast, p, 255);
    }
    std::vector<uint8_t> reference = fast;
    softenImage(fast.data(), PageWidth, PageRows);
    softenImageReference(reference.data(), PageWidth, PageRows);
    EXPECT_TRUE(fast == reference);
}

TEST(SoftenImage, WhiteDropsBelow255BlackStaysBlackFirstRowKept)
{
    for (const auto& [name, soften] : softenPasses) {
        SCOPED_TRACE(name);
        // A white page: every processed colour byte ends at most 254.
        std::vector<uint8_t> white(PageBytes, 255);
        soften(white.data(), PageWidth, PageRows);
        for (size_t i = 0; i < PageBytes; ++i) {
            const bool firstRow = i < size_t(PageWidth) * 4;
            if (firstRow) {
                ASSERT_EQ(white[i], 255) << i;
            } else if (i % 4 != 3) {
                ASSERT_LE(white[i], 254) << i;
            }
        }
        // A white block leaves the black away from it black.
        std::vector<uint8_t> image(PageBytes, 0);
        for (int row = 500; row < 508; ++row)
            for (int x = 200; x < 208; ++x) putGrey(image, size_t(row) * PageWidth + size_t(x), 255);
        soften(image.data(), PageWidth, PageRows);
        for (int row = 0; row < PageRows; ++row)
            for (int x = 0; x < PageWidth; ++x)
                if (row < 490 || row > 540 || x < 190 || x > 240) {
                    ASSERT_EQ(image[(size_t(row) * PageWidth + size_t(x)) * 4], 0) << row << "," << x;
                }
        // Random content: the first stored row is never touched.
        std::vector<uint8_t> noise = randomBytes(size_t(PageWidth) * 8 * 4, 3);
        const std::vector<uint8_t> before = noise;
        soften(noise.data(), PageWidth, 8);
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + PageWidth * 4, noise.begin()));
        EXPECT_FALSE(std::equal(before.begin() + PageWidth * 4, before.end(), noise.begin() + PageWidth * 4));
    }
}
