// Scene streams and sources both ways: bytes the decompiler accepts and the
// compiler takes back compile to exactly those bytes; a source the compiler
// accepts is a stream the loader accepts, and it decompiles and compiles
// again to the same stream.
#include "content/content.h"
#include "scene/scene_local.h"
#include "tools/contentc/contentc.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> textures = [] {
        std::vector<std::string> names;
        for (const AssetEntry& row : textureDirectory.rows)
            if (row.blob) names.push_back(row.name);
        return names;
    }();
    std::string text, error;
    if (decompileSceneStream(data, size, &text, &error)) {
        Diagnostics diag;
        diag.echo = false;
        std::vector<uint8_t> again;
        if (compileSceneSource("fuzz", text, textures, &again, diag) && again != std::vector<uint8_t>(data, data + size))
            std::abort();
    }
    Diagnostics diag;
    diag.echo = false;
    std::vector<uint8_t> stream;
    if (compileSceneSource("fuzz", std::string(reinterpret_cast<const char*>(data), size), textures, &stream, diag)) {
        std::vector<SceneRecord> records;
        if (!readSceneRecords(stream.data(), uint32_t(stream.size()), &records)) std::abort();
        if (!sceneRecordsWithinLimits(records, textureDirectory)) std::abort();
        if (!decompileSceneStream(stream.data(), stream.size(), &text, &error)) std::abort();
        std::vector<uint8_t> again;
        if (!compileSceneSource("fuzz", text, textures, &again, diag) || again != stream) std::abort();
    }
    return 0;
}
