// The embedded asset directories: names to blobs.
#include "texgen/texgen.h"

#include <cstring>

const AssetEntry* findAsset(const AssetDirectory& directory, const char* name)
{
    // Unused rows have empty names and no blob, so they never match a real name.
    for (const AssetEntry& row : directory.rows)
        if (row.blob && std::strncmp(row.name, name, sizeof row.name) == 0) return &row;
    return nullptr;
}
