// The shipped textures come out the same on every run: each image against
// tests/golden/texture_NAME.png (regenerate with SELVATRIX_UPDATE_GOLDEN=1
// after editing a script, and look at the result).
#include "content/content.h"
#include "support/support.h"
#include "tools/tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShippedTextures, MatchTheirGoldenImages)
{
    std::vector<uint32_t> image(TexturePixels);
    for (const AssetEntry& row : textureDirectory.rows) {
        if (!row.blob) continue;
        TextureScriptError error{};
        ASSERT_TRUE(generateTextureChecked(row.blob, row.size, image.data(), &error)) << row.name;
        const std::string name = row.name;
        // Lettering goes through the system's font engine: allow it a little.
        const bool lettered = isMirroredTextureName(name);
        const GoldenComparison result = compareWithGolden("texture_" + name.substr(0, name.rfind('.')),
                                                          textureImageRGB(image.data(), 1), TextureSize, TextureSize,
                                                          lettered ? 2 : 0, lettered ? 64 : 0);
        EXPECT_TRUE(result.passed) << name << ": " << result.message;
    }
}

}   // namespace
