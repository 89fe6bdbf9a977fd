// The interpreter: records run in order over eight layers, each through the
// operator its opcode's row in the format names.
#include "texgen/texgen_local.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace texgen;

void texgen::runTextureScript(const TextureOp* ops, int count, uint32_t output, uint32_t* result,
                      const TextureScriptFormat& format)
{
    // Eight layers, all zero. calloc hands out fresh zero pages, so a layer
    // the script never touches costs neither a clear nor memory.
    uint32_t* storage =
        static_cast<uint32_t*>(std::calloc(size_t(TextureLayerCount) * TexturePixels, sizeof(uint32_t)));
    if (!storage) std::abort();   // out of memory: the end a failed new would bring
    uint32_t* layers[TextureLayerCount];
    for (int i = 0; i < TextureLayerCount; ++i) layers[i] = storage + size_t(i) * TexturePixels;
    for (int i = 0; i < count; ++i) {
        // Opcodes without an operator are read and change nothing (opcode 22 occurs in the content).
        const TextureOperatorRun run = textureOperatorFormat(format, ops[i].opcode).run;
        if (run) run(ops[i], layers);
    }
    std::memcpy(result, layers[output], TextureBytes);
    std::free(storage);
}

uint32_t* texgen::generateTexture(const AssetEntry& script)
{
    std::vector<TextureOp> ops;
    if (!parseTextureScript(script.blob, script.size, &ops, nullptr)) return nullptr;
    uint32_t* image = new uint32_t[TexturePixels];
    runTextureScript(ops.data(), int(ops.size()), ops.back().target, image);   // the last record names the output
    return image;
}

bool checkTextureScript(const uint8_t* script, uint32_t size, TextureScriptError* error)
{
    std::vector<TextureOp> ops;
    return parseTextureScript(script, size, &ops, error);
}

bool generateTextureChecked(const uint8_t* script, uint32_t size, uint32_t* image, TextureScriptError* error)
{
    std::vector<TextureOp> ops;
    if (!parseTextureScript(script, size, &ops, error)) return false;
    runTextureScript(ops.data(), int(ops.size()), ops.back().target, image);
    return true;
}

void texgen::generateTextures(const AssetEntry* const* scripts, int count, int threads, uint32_t** images)
{
    // Scripts share nothing but the text rasteriser, which serialises itself,
    // so each image is the same whichever thread makes it.
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) images[i] = generateTexture(*scripts[i]);
    };
    const int helpers = (threads < count ? threads : count) - 1;
    std::vector<std::thread> pool;
    for (int i = 0; i < helpers; ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}
