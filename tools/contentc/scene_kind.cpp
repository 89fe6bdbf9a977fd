// The "scenes" kind: content/scenes/directory.txt orders the rows, each row
// NAME is compiled from NAME.txt (for example parking4.scn.txt), texture names
// are checked against the texture directory's manifest, and the result is the
// table `sceneDirectory`.
#include "tools/contentc/contentc.h"

static bool compileScene(const std::string& file, const std::string& text, std::vector<uint8_t>* blob,
                         Diagnostics& diag, const void* context)
{
    const auto& textures = *static_cast<const std::vector<std::string>*>(context);
    return compileSceneSource(file, text, textures, blob, diag);
}

bool compileSceneDirectory(const KindJob& job, std::string* cpp, Diagnostics& diag)
{
    if (job.manifest.empty() || job.references.empty()) {
        diag.error("scenes", 0, "needs --manifest with the directory's rows and --reference with the textures'");
        return false;
    }
    std::vector<ManifestRow> textureRows;
    if (!readDirectoryManifestFile(job.references[0], &textureRows, diag)) return false;
    std::vector<std::string> textures;
    for (const ManifestRow& row : textureRows) textures.push_back(row.name);
    return compileAssetDirectory("sceneDirectory", job.manifest, job.sources, compileScene, &textures, cpp, diag);
}
