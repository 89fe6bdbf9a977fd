// The "scenes" kind: content/scenes/directory.txt orders the rows, each row
// NAME is compiled from NAME.txt (for example parking4.scn.txt), texture names
// are checked against the texture directory's manifest, and the result is the
// table `sceneDirectory`.
#include "tools/contentc/contentc.h"

static std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static bool readManifest(const std::string& path, std::vector<ManifestRow>* rows, Diagnostics& diag)
{
    std::string text;
    if (!readWholeFile(path, &text)) {
        diag.error(path, 0, "cannot read the file");
        return false;
    }
    return readDirectoryManifest(path, text, rows, diag);
}

bool compileSceneDirectory(const KindJob& job, std::string* cpp, Diagnostics& diag)
{
    const size_t errorsBefore = diag.messages.size();
    if (job.manifest.empty() || job.references.empty()) {
        diag.error("scenes", 0, "needs --manifest with the directory's rows and --reference with the textures'");
        return false;
    }
    std::vector<ManifestRow> rows, textureRows;
    readManifest(job.manifest, &rows, diag);
    readManifest(job.references[0], &textureRows, diag);
    std::vector<std::string> textures;
    for (const ManifestRow& row : textureRows) textures.push_back(row.name);

    std::vector<bool> sourceUsed(job.sources.size(), false);
    std::vector<std::vector<uint8_t>> blobs(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        int found = -1;
        for (size_t s = 0; s < job.sources.size(); ++s)
            if (baseName(job.sources[s]) == rows[r].name + ".txt") found = int(s);
        if (found < 0) {
            diag.error(job.manifest, rows[r].line, "no source " + rows[r].name + ".txt for '" + rows[r].name + "'");
            continue;
        }
        sourceUsed[size_t(found)] = true;
        const std::string& path = job.sources[size_t(found)];
        std::string text;
        if (!readWholeFile(path, &text)) {
            diag.error(path, 0, "cannot read the file");
            continue;
        }
        compileSceneSource(path, text, textures, &blobs[r], diag);
    }
    for (size_t s = 0; s < job.sources.size(); ++s)
        if (!sourceUsed[s]) diag.error(job.sources[s], 0, "not listed in " + job.manifest);
    if (diag.messages.size() != errorsBefore) return false;
    *cpp = cppAssetDirectory("sceneDirectory", rows, blobs);
    return true;
}
