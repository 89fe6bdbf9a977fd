// Running byte fixtures in tests.
#pragma once

#include "tests/texgen/script_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

// The image of a script that must be accepted; all zero (and a failure) if it is refused.
inline std::vector<uint32_t> imageOf(const std::vector<uint8_t>& script)
{
    std::vector<uint32_t> image(TexturePixels, 0);
    TextureScriptError error{};
    if (!generateTextureChecked(script.data(), uint32_t(script.size()), image.data(), &error))
        ADD_FAILURE() << "refused at byte " << error.offset << ": " << error.message;
    return image;
}

inline uint32_t pixelAt(const std::vector<uint32_t>& layer, int x, int y) { return layer[y * TextureSize + x]; }
