// texgen: texture scripts, the asset directory and the texture cache.
//
// A texture script is a compact list of operator records run over eight
// 256 x 256 layers; its image is a 256 x 256 array of 32-bit words
// 0xAARRGGBB, little-endian (byte 0 blue, 1 green, 2 red, 3 unread), first row
// first. The same directory format names the texture scripts and the scenes.
//
// Stored script (texgen/script_format.h, the one table of its records): byte
// 0 a marker (0x81, not read), byte 1 the record count, then the records; the
// image is the layer the last record targets. Every script is checked against
// its length and its format's limits before it runs (layers 0..7, ramps of
// 2..8 stops, text up to 130 characters, no value that divides by zero); a
// refused script produces no image.
#pragma once

#include "texgen/script_format.h"

#include <cstdint>

constexpr int TextureSize = 256;                          // side of every layer and image
constexpr int TexturePixels = TextureSize * TextureSize;  // 65536
constexpr int TextureBytes = TexturePixels * 4;           // 262144
constexpr int AssetDirectoryRows = 32;
constexpr int TextureCacheEntries = 64;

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
// caller gets the same shared image, not a copy, so a change made in place is
// seen by later callers. The blob's address is the script's identity. Null
// when the script is refused or the cache already holds 64 other scripts.
uint32_t* getTexture(const AssetEntry& script);

// Generates every used row of the directory into the cache, on up to
// `threads` threads. The images are byte for byte those getTexture makes one
// at a time, and they enter the cache in row order, whatever the thread count.
void preloadTextures(const AssetDirectory& directory, int threads);

// The same in the background: `threads` worker threads start on the
// directory's scripts and the caller goes on with other work. The cache is
// untouched until finishPreloadingTextures, which works on the scripts no
// worker has begun, joins the workers and stores every image in row order;
// getTexture and preloadTextures call it first, so nobody reads a partial
// cache. Starting while a preload runs finishes that one first. Call both from
// one thread; the workers share nothing with any other thread.
void startPreloadingTextures(const AssetDirectory& directory, int threads);
void finishPreloadingTextures();
// CPU seconds the last preload's threads spent generating, summed over
// them, and how many threads that was (the workers and the finishing one).
double preloadGenerationSeconds();
int preloadThreadCount();

// Why a script was refused: the byte where the problem lies and one line.
struct TextureScriptError {
    uint32_t offset;
    char message[160];
};

// Checks a script without running it.
bool checkTextureScript(const uint8_t* script, uint32_t size, TextureScriptError* error);
// Checks and runs a script into `image` (TexturePixels words). Nothing is
// cached. False, with the reason, for a refused script; `image` is then untouched.
bool generateTextureChecked(const uint8_t* script, uint32_t size, uint32_t* image, TextureScriptError* error);
