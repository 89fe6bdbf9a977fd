// Every shipped texture script runs through the generator into a real image.
#include "content/content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ShippedTextures, EveryScriptRendersIntoADetailedImage)
{
    std::vector<uint32_t> image(TexturePixels);
    for (const AssetEntry& row : textureDirectory.rows) {
        if (!row.blob) continue;
        TextureScriptError error{};
        ASSERT_TRUE(generateTextureChecked(row.blob, row.size, image.data(), &error))
            << row.name << ": byte " << error.offset << ": " << error.message;
        // A flat or nearly flat image means a script that lost its way.
        std::set<uint32_t> colours;
        double sum = 0, squares = 0;
        for (uint32_t pixel : image) {
            colours.insert(pixel & 0xFFFFFF);
            const double luma = 0.299 * (pixel >> 16 & 0xFF) + 0.587 * (pixel >> 8 & 0xFF) + 0.114 * (pixel & 0xFF);
            sum += luma;
            squares += luma * luma;
        }
        const double mean = sum / TexturePixels;
        if (std::string(row.name) == "puertas.ptx") {
            // The car park sign's overlay: a few faint strokes on black.
            size_t lit = 0;
            for (uint32_t pixel : image) lit += (pixel & 0xFFFFFF) != 0;
            EXPECT_GE(lit, 400u) << row.name;
            EXPECT_LE(lit, 4000u) << row.name;
            continue;
        }
        EXPECT_GE(colours.size(), 32u) << row.name;
        EXPECT_GE(std::sqrt(squares / TexturePixels - mean * mean), 6.0) << row.name;
    }
}

}   // namespace
