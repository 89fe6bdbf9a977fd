// Placeholder until the interpreter lands: the directory lookup is real, the
// cache hands out one black image for every script.
#include "texgen/texgen.h"

#include <cstring>

const AssetEntry* findAsset(const AssetDirectory& directory, const char* name)
{
    for (const AssetEntry& row : directory.rows)
        if (row.blob && std::strncmp(row.name, name, sizeof row.name) == 0) return &row;
    return nullptr;
}

uint32_t* getTexture(const AssetEntry&)
{
    static uint32_t black[TexturePixels];
    return black;
}
