// The "textures" kind: content/textures/directory.txt orders the rows, each
// row NAME is compiled from NAME.txt (for example park.ptx.txt), and the
// result is the table `textureDirectory`.
#include "tools/contentc/contentc.h"

static std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool compileTextureDirectory(const KindJob& job, std::string* cpp, Diagnostics& diag)
{
    const size_t errorsBefore = diag.messages.size();
    if (job.manifest.empty()) {
        diag.error("textures", 0, "needs --manifest with the directory's rows");
        return false;
    }
    std::string manifestText;
    if (!readWholeFile(job.manifest, &manifestText)) {
        diag.error(job.manifest, 0, "cannot read the file");
        return false;
    }
    std::vector<ManifestRow> rows;
    readDirectoryManifest(job.manifest, manifestText, &rows, diag);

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
        compileTextureSource(path, text, &blobs[r], diag);
    }
    // A source the directory does not name would silently never ship.
    for (size_t s = 0; s < job.sources.size(); ++s)
        if (!sourceUsed[s]) diag.error(job.sources[s], 0, "not listed in " + job.manifest);
    if (diag.messages.size() != errorsBefore) return false;
    *cpp = cppAssetDirectory("textureDirectory", rows, blobs);
    return true;
}
