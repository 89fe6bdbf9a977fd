// The texture cache: one image per script, generated on first use and kept
// for the life of the program.
#include "texgen/texgen_local.h"

namespace {
struct TextureCache {
    uint32_t count;                                 // entries in use
    const uint8_t* keys[TextureCacheEntries];       // the script's blob address
    uint32_t* images[TextureCacheEntries];          // its image, never freed
};
TextureCache textureCache;
}

static uint32_t* cachedImage(const uint8_t* key)
{
    for (uint32_t i = 0; i < textureCache.count; ++i)
        if (textureCache.keys[i] == key) return textureCache.images[i];
    return nullptr;
}

static void store(const uint8_t* key, uint32_t* image)
{
    textureCache.keys[textureCache.count] = key;
    textureCache.images[textureCache.count] = image;
    ++textureCache.count;
}

uint32_t* getTexture(const AssetEntry& script)
{
    if (uint32_t* image = cachedImage(script.blob)) return image;
    if (textureCache.count == TextureCacheEntries) return nullptr;
    uint32_t* image = generateTexture(script);
    if (image) store(script.blob, image);
    return image;
}

void preloadTextures(const AssetDirectory& directory, int threads)
{
    const AssetEntry* pending[AssetDirectoryRows] = {};
    int count = 0;
    const int room = TextureCacheEntries - int(textureCache.count);
    for (const AssetEntry& row : directory.rows) {
        if (!row.blob || cachedImage(row.blob) || count == room) continue;
        bool twice = false;   // two rows may name one blob
        for (int i = 0; i < count; ++i) twice = twice || pending[i]->blob == row.blob;
        if (!twice) pending[count++] = &row;
    }
    uint32_t* images[AssetDirectoryRows] = {};
    generateTextures(pending, count, threads, images);
    for (int i = 0; i < count; ++i)   // row order, whichever thread finished first
        if (images[i]) store(pending[i]->blob, images[i]);
}

void releaseTextureCache()
{
    for (uint32_t i = 0; i < textureCache.count; ++i) delete[] textureCache.images[i];
    textureCache = TextureCache{};
}
