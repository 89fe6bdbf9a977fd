#include "platform/platform.h"
#include "tests/texgen/test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
AssetEntry entry(const char* name, const std::vector<uint8_t>& blob)
{
    AssetEntry row{};
    std::strncpy(row.name, name, sizeof row.name - 1);
    row.blob = blob.data();
    row.size = uint32_t(blob.size());
    return row;
}

// Every test starts and ends with an empty cache.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override { releaseTextureCache(); }
    void TearDown() override { releaseTextureCache(); }
};

// A one-record script that fills layer 0 with `colour`.
std::vector<uint8_t> flat(uint32_t colour)
{
    std::vector<uint8_t> bytes = {0x81, 0x01, 0x08, 0x00};
    put32(bytes, {colour, 0xFFFF0000});
    bytes.push_back(0);
    return bytes;
}
}

TEST(FindAsset, FirstExactMatchAndNothingForAbsentNames)
{
    const std::vector<uint8_t> a = {1}, b = {2}, again = {3};
    AssetDirectory directory{};
    directory.rows[0] = entry("park.ptx", a);
    directory.rows[1] = entry("plasma.ptx", b);
    directory.rows[2] = entry("park.ptx", again);
    EXPECT_EQ(findAsset(directory, "park.ptx"), &directory.rows[0]);
    EXPECT_EQ(findAsset(directory, "plasma.ptx"), &directory.rows[1]);
    EXPECT_EQ(findAsset(directory, "PARK.ptx"), nullptr);   // case matters
    EXPECT_EQ(findAsset(directory, "park"), nullptr);       // the whole name
    EXPECT_EQ(findAsset(directory, "park.ptx2"), nullptr);
    EXPECT_EQ(findAsset(directory, ""), nullptr);           // unused rows never match

    directory.rows[31] = entry("last.scn", a);
    EXPECT_EQ(findAsset(directory, "last.scn"), &directory.rows[31]);
}

TEST_F(TextureCacheTest, SameScriptGivesTheSameSharedImage)
{
    const std::vector<uint8_t> bytes = flat(0x00405060);
    const AssetEntry script = entry("flat.ptx", bytes);
    uint32_t* first = getTexture(script);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[1000], 0x00405060u);
    first[1000] = 0x12345678;   // a caller mirrors the image in place
    uint32_t* second = getTexture(script);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second[1000], 0x12345678u);   // not generated again

    // Identity is the blob, not its bytes.
    const std::vector<uint8_t> copy = bytes;
    uint32_t* other = getTexture(entry("copy.ptx", copy));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(other[1000], 0x00405060u);
}

TEST_F(TextureCacheTest, RefusedScriptsGetNoImageAndNoEntry)
{
    const std::vector<uint8_t> bad = {0x81, 0x01, 0x13, 0x09, 0x00};
    EXPECT_EQ(getTexture(entry("bad.ptx", bad)), nullptr);
    EXPECT_EQ(getTexture(AssetEntry{}), nullptr);   // an unused row
    std::vector<std::vector<uint8_t>> blobs(TextureCacheEntries, flat(0x00010203));
    for (const auto& blob : blobs) ASSERT_NE(getTexture(entry("ok.ptx", blob)), nullptr);
}

TEST_F(TextureCacheTest, HoldsSixtyFourScripts)
{
    std::vector<std::vector<uint8_t>> blobs(TextureCacheEntries + 1, flat(0x00010203));
    std::vector<uint32_t*> images;
    for (int i = 0; i < TextureCacheEntries; ++i) images.push_back(getTexture(entry("t", blobs[i])));
    for (uint32_t* image : images) ASSERT_NE(image, nullptr);
    EXPECT_EQ(getTexture(entry("one too many", blobs.back())), nullptr);
    EXPECT_EQ(getTexture(entry("t", blobs[17])), images[17]);   // the cached ones still come back
}

TEST_F(TextureCacheTest, PreloadOnSeveralThreadsMatchesOneByOne)
{
    const std::vector<uint8_t> bad = {0x81, 0x00};
    const std::vector<uint8_t> redFlat = flat(0x00FF0000);
    std::vector<uint8_t> noise = {0x81, 0x01, 0x02, 0x00};
    putRamp(noise, 0x000000, 0x00C0FFEE);
    noise.push_back(0x05);
    AssetDirectory directory{};
    directory.rows[0] = entry("park.ptx", parkScript);
    directory.rows[1] = entry("bad.ptx", bad);
    directory.rows[2] = entry("plasma.ptx", plasmaScript);
    directory.rows[3] = entry("red.ptx", redFlat);
    directory.rows[4] = entry("noise.ptx", noise);
    directory.rows[5] = entry("plasma again", plasmaScript);   // the same blob under a second name

    preloadTextures(directory, 4);
    const std::vector<uint8_t>* blobs[] = {&parkScript, &plasmaScript, &redFlat, &noise};
    for (const std::vector<uint8_t>* blob : blobs) {
        const AssetEntry* row = nullptr;
        for (const AssetEntry& r : directory.rows)
            if (r.blob == blob->data()) row = row ? row : &r;
        uint32_t* image = getTexture(*row);
        ASSERT_NE(image, nullptr) << row->name;
        EXPECT_EQ(std::vector<uint32_t>(image, image + TexturePixels), imageOf(*blob)) << row->name;
    }
    EXPECT_EQ(getTexture(directory.rows[5]), getTexture(directory.rows[2]));
    EXPECT_EQ(getTexture(directory.rows[1]), nullptr);

    // Preloading again generates nothing new: the images stay the same objects.
    uint32_t* park = getTexture(directory.rows[0]);
    preloadTextures(directory, 4);
    EXPECT_EQ(getTexture(directory.rows[0]), park);
}

TEST_F(TextureCacheTest, PreloadFillsTheLastPlacesInRowOrder)
{
    std::vector<std::vector<uint8_t>> fillers(TextureCacheEntries - 2, flat(0x00010203));
    for (const auto& blob : fillers) ASSERT_NE(getTexture(entry("filler", blob)), nullptr);
    std::vector<std::vector<uint8_t>> blobs = {flat(0x11), flat(0x22), flat(0x33), flat(0x44)};
    AssetDirectory directory{};
    for (int i = 0; i < 4; ++i) directory.rows[i] = entry("row", blobs[size_t(i)]);
    preloadTextures(directory, 4);
    // Two places were left: rows 0 and 1 take them, whichever thread finished first.
    ASSERT_NE(getTexture(directory.rows[0]), nullptr);
    EXPECT_EQ(getTexture(directory.rows[0])[0], 0x11u);
    ASSERT_NE(getTexture(directory.rows[1]), nullptr);
    EXPECT_EQ(getTexture(directory.rows[2]), nullptr);
    EXPECT_EQ(getTexture(directory.rows[3]), nullptr);
}

TEST_F(TextureCacheTest, BackgroundPreloadWhileThisThreadDrawsText)
{
    // The park script draws text on a worker while this thread draws
    // captions through the other rasteriser: the two share the font lock.
    std::vector<uint8_t> noise = {0x81, 0x01, 0x02, 0x00};
    putRamp(noise, 0x000000, 0x00C0FFEE);
    noise.push_back(0x05);
    AssetDirectory directory{};
    directory.rows[0] = entry("park.ptx", parkScript);
    directory.rows[1] = entry("plasma.ptx", plasmaScript);
    directory.rows[2] = entry("noise.ptx", noise);
    directory.rows[3] = entry("park again", parkScript);

    startPreloadingTextures(directory, 3);
    std::vector<uint8_t> caption(128 * 64 * 4, 0);
    for (int i = 0; i < 20; ++i) platformDrawMonoText("VERDANA", 20 + i, 64, 10, "CREDITS", 7, caption.data(), 128, 64);
    // Asked out of row order, before the workers are known to be done.
    uint32_t* noiseImage = getTexture(directory.rows[2]);
    ASSERT_NE(noiseImage, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(noiseImage, noiseImage + TexturePixels), imageOf(noise));
    for (int row : {0, 1}) {
        uint32_t* image = getTexture(directory.rows[row]);
        ASSERT_NE(image, nullptr) << row;
        EXPECT_EQ(std::vector<uint32_t>(image, image + TexturePixels),
                  imageOf(row == 0 ? parkScript : plasmaScript)) << row;
    }
    EXPECT_EQ(getTexture(directory.rows[3]), getTexture(directory.rows[0]));
    int lit = 0;
    for (size_t p = 0; p < caption.size(); p += 4) lit += caption[p] == 0xFF;
    EXPECT_GT(lit, 50);   // the captions were drawn
}

TEST_F(TextureCacheTest, BackgroundPreloadStoresInRowOrderAndEndsCleanly)
{
    std::vector<std::vector<uint8_t>> fillers(TextureCacheEntries - 2, flat(0x00010203));
    for (const auto& blob : fillers) ASSERT_NE(getTexture(entry("filler", blob)), nullptr);
    std::vector<std::vector<uint8_t>> blobs = {flat(0x11), flat(0x22), flat(0x33), flat(0x44)};
    AssetDirectory directory{};
    for (int i = 0; i < 4; ++i) directory.rows[i] = entry("row", blobs[size_t(i)]);
    startPreloadingTextures(directory, 4);
    // Two places were left: rows 0 and 1 take them even when row 3 is asked first.
    EXPECT_EQ(getTexture(directory.rows[3]), nullptr);
    ASSERT_NE(getTexture(directory.rows[0]), nullptr);
    EXPECT_EQ(getTexture(directory.rows[0])[0], 0x11u);
    EXPECT_EQ(getTexture(directory.rows[1])[0], 0x22u);
    EXPECT_EQ(getTexture(directory.rows[2]), nullptr);

    // A second start finishes the first; emptying the cache finishes a running one;
    // finishing with nothing running does nothing.
    releaseTextureCache();
    startPreloadingTextures(directory, 2);
    startPreloadingTextures(directory, 2);
    releaseTextureCache();
    finishPreloadingTextures();
    startPreloadingTextures(directory, 0);   // no workers: the finishing thread makes them all
    finishPreloadingTextures();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(getTexture(directory.rows[i]), nullptr);
        EXPECT_EQ(getTexture(directory.rows[i])[0], uint32_t(0x11 * (i + 1)));
    }
}
