// Every shipped texture script runs through the generator into a detailed
// image, the same on every run: each against tests/golden/texture_NAME.png
// (regenerate with SELVATRIX_UPDATE_GOLDEN=1 after editing a script, and look
// at the result).
#include "content/content.h"
#include "support/support.h"
#include "tools/tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ShippedTextures, EachRendersADetailedImageThatMatchesItsGolden)
{
    std::vector<uint32_t> image(TexturePixels);
    for (const AssetEntry& row : textureDirectory.rows) {
        if (!row.blob) continue;
        TextureScriptError error{};
        ASSERT_TRUE(generateTextureChecked(row.blob, row.size, image.data(), &error))
            << row.name << ": byte " << error.offset << ": " << error.message;
        const std::string name = row.name;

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
        if (name == "puertas.ptx") {
            // The car park sign's overlay: a few faint strokes on black.
            size_t lit = 0;
            for (uint32_t pixel : image) lit += (pixel & 0xFFFFFF) != 0;
            EXPECT_GE(lit, 400u) << name;
            EXPECT_LE(lit, 4000u) << name;
        } else {
            EXPECT_GE(colours.size(), 32u) << name;
            EXPECT_GE(std::sqrt(squares / TexturePixels - mean * mean), 6.0) << name;
        }

        // Lettering goes through the system's font engine: allow it a little.
        const bool lettered = isMirroredTextureName(name);
        const GoldenComparison result = compareWithGolden("texture_" + name.substr(0, name.rfind('.')),
                                                          textureImageRGB(image.data(), 1), TextureSize, TextureSize,
                                                          lettered ? 2 : 0, lettered ? 64 : 0);
        EXPECT_TRUE(result.passed) << name << ": " << result.message;
    }
}

}   // namespace
