// The interpreter: records run in order over eight layers, each operator
// given its target (and source) layer and its fields.
#include "texgen/texgen_local.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

static void runOp(const TextureOp& op, uint32_t* const* layers)
{
    uint32_t* target = layers[op.target];
    const uint32_t* source = layers[op.source];
    switch (op.opcode) {
    case OpCells: cells(target, op.param1, op.seed, op.ramp); break;
    case OpRadialGradient: radialGradient(target, op.param1, op.ramp); break;
    case OpFractalNoise: fractalNoise(target, op.seed, op.ramp); break;
    case OpSinePlasma: sinePlasma(target, op.param1, op.param2, op.ramp); break;
    case OpValueNoise: valueNoise(target, op.param1, op.seed, op.ramp); break;
    case OpText: text(target, op.param1, op.text, op.ramp); break;
    case OpWhiteNoise: whiteNoise(target, op.param1, op.seed, op.ramp); break;
    case OpRectangle: rectangle(target, op.param1, op.ramp); break;
    case OpModulate: modulate(target, source, op.extra); break;
    case OpColourise: colourise(target, source, op.extra, op.colourB, op.amount, op.flag); break;
    case OpEmboss: emboss(target, source, op.param1); break;
    case OpInvert: invert(target, source); break;
    case OpWaveDistort: waveDistort(target, source, op.param1, op.param2); break;   // the extra byte is ignored
    case OpBlur: blur(target, op.param1, op.param2); break;
    case OpMix: mix(target, source, op.param1, op.param2); break;
    case OpScroll: scroll(target, int32_t(op.param1), int32_t(op.param2)); break;
    case OpTwirl: twirl(target, int32_t(op.param1)); break;
    case OpPixelate: pixelate(target, op.param1, op.param2); break;
    case OpCombine: combine(target, source, op.param1); break;
    default: break;   // read, and without effect (opcode 22 occurs in the content)
    }
}

void runTextureScript(const TextureOp* ops, int count, uint32_t output, uint32_t* result)
{
    // Eight layers, all zero. calloc hands out fresh zero pages, so a layer
    // the script never touches costs neither a clear nor memory.
    uint32_t* storage = static_cast<uint32_t*>(std::calloc(size_t(LayerCount) * TexturePixels, sizeof(uint32_t)));
    if (!storage) throw std::bad_alloc();   // as any other allocation here
    uint32_t* layers[LayerCount];
    for (int i = 0; i < LayerCount; ++i) layers[i] = storage + size_t(i) * TexturePixels;
    for (int i = 0; i < count; ++i) runOp(ops[i], layers);
    std::memcpy(result, layers[output], TextureBytes);
    std::free(storage);
}

uint32_t* generateTexture(const AssetEntry& script)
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

void generateTextures(const AssetEntry* const* scripts, int count, int threads, uint32_t** images)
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
