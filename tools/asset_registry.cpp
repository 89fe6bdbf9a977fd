// Every kind of embedded content the tool can list and export, in the order
// `assets` prints them. A kind that joins the show adds its row here.
#include "content/content.h"
#include "tools/tool.h"

#include <cstring>

// Instrument patches by instrument number, as "patchN"; the table's null entries are skipped.
static void listPatches(std::vector<EmbeddedAsset>* assets)
{
    for (int i = 0; i < PatchTableSize; ++i)
        if (patchTable[i]) assets->push_back({"patch" + std::to_string(i), patchTable[i], patchSizes[i], i, -1});
}

// The song block, the one stream the in-memory file serves.
static void listSong(std::vector<EmbeddedAsset>* assets)
{
    assets->push_back({"song", songBlock, uint32_t(songBlockSize), -1, -1});
}

const EmbeddedAssetKind embeddedAssetKinds[] = {
    {"texture directory", &textureDirectory, nullptr},
    {"scene directory", &sceneDirectory, nullptr},
    {"song", nullptr, listSong},
    {"patch table", nullptr, listPatches},
};
const int embeddedAssetKindCount = int(sizeof embeddedAssetKinds / sizeof embeddedAssetKinds[0]);

std::vector<EmbeddedAsset> listEmbeddedAssets(const EmbeddedAssetKind& kind)
{
    std::vector<EmbeddedAsset> assets;
    if (kind.list) kind.list(&assets);
    if (!kind.directory) return assets;
    for (int row = 0; row < AssetDirectoryRows; ++row) {
        const AssetEntry& entry = kind.directory->rows[row];
        if (!entry.blob) continue;
        const int records = entry.size >= 2 ? entry.blob[1] : -1;
        assets.push_back({std::string(entry.name, strnlen(entry.name, sizeof entry.name)), entry.blob, entry.size,
                          row, records});
    }
    return assets;
}

bool findEmbeddedAsset(const std::string& name, EmbeddedAsset* asset)
{
    for (int k = 0; k < embeddedAssetKindCount; ++k) {
        for (const EmbeddedAsset& candidate : listEmbeddedAssets(embeddedAssetKinds[k])) {
            if (candidate.name == name) {
                *asset = candidate;
                return true;
            }
        }
    }
    return false;
}
