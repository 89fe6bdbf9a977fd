// texgen: texture scripts, the asset directory and the texture cache.
//
// A texture script is a compact list of operator records run over eight
// 256 x 256 layers; its image is a 256 x 256 array of 32-bit words
// 0xAARRGGBB, little-endian (byte 0 blue, 1 green, 2 red, 3 unread), first row
// first. The same directory format names the texture scripts and the scenes.
#pragma once

#include <cstdint>

constexpr int TextureSize = 256;                          // side of every layer and image
constexpr int TexturePixels = TextureSize * TextureSize;  // 65536
constexpr int AssetDirectoryRows = 32;

// One row of an embedded directory: a NUL-filled name and the blob it names.
struct AssetEntry {
    char name[32];
    const uint8_t* blob;   // null in unused rows
    uint32_t size;         // bytes of the blob, so readers never run past it
};

struct AssetDirectory {
    AssetEntry rows[AssetDirectoryRows];
};

// The blob of the first row, rows 0 to 31 in order, whose name equals `name`
// exactly; null when none does.
const AssetEntry* findAsset(const AssetDirectory& directory, const char* name);

// The script's image, generated on first use and owned by the cache: every
// caller gets the same shared image, not a copy.
uint32_t* getTexture(const AssetEntry& script);
