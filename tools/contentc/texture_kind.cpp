// The "textures" kind: content/textures/directory.txt orders the rows, each
// row NAME is compiled from NAME.txt (for example park.ptx.txt), and the
// result is the table `textureDirectory`.
#include "tools/contentc/contentc.h"

static bool compileTexture(const std::string& file, const std::string& text, std::vector<uint8_t>* blob,
                           Diagnostics& diag, const void*)
{
    return compileTextureSource(file, text, blob, diag);
}

bool compileTextureDirectory(const KindJob& job, std::string* cpp, Diagnostics& diag)
{
    if (job.manifest.empty()) {
        diag.error("textures", 0, "needs --manifest with the directory's rows");
        return false;
    }
    return compileAssetDirectory("textureDirectory", job.manifest, job.sources, compileTexture, nullptr, cpp, diag);
}
