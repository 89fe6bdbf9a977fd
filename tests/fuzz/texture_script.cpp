// Any bytes as a texture script: refused with a reason that points inside the
// input, or run to an image; never a crash, a hang or a read past the end.
// test.sh runs it for 10 s. A longer run, from the build-fuzz tree of test.sh:
//   mkdir -p /tmp/texture-corpus && cp tests/fuzz/corpus/texture_script/* /tmp/texture-corpus/
//   build-fuzz/tests/fuzz/fuzz_texture_script -max_total_time=600 -print_final_stats=1 /tmp/texture-corpus
#include "texgen/texgen_local.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace texgen;

// The parser bounds cells points and blur passes only loosely (an author may
// ask for seconds of work); the fuzzer keeps each input to a few passes over
// the layers so that it explores instead of waiting.
static bool quickToRun(const std::vector<TextureOp>& ops)
{
    uint64_t passes = 0;
    for (const TextureOp& op : ops) {
        passes += 1;
        if (op.opcode == OpCells) passes += op.cells.points / 4;
        if (op.opcode == OpBlur) passes += std::max(op.blur.horizontal, op.blur.vertical);
        if (op.opcode == OpFractalNoise) passes += 5;
    }
    return passes <= 48;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    std::vector<TextureOp> ops;
    TextureScriptError error{};
    if (!parseTextureScript(data, uint32_t(size), &ops, &error)) {
        if (error.offset > size || error.message[0] == '\0' || !std::memchr(error.message, 0, sizeof error.message))
            __builtin_trap();
        return 0;
    }
    if (!quickToRun(ops)) return 0;
    static std::vector<uint32_t> image(TexturePixels);
    if (!generateTextureChecked(data, uint32_t(size), image.data(), &error)) __builtin_trap();   // accepted once, accepted again
    return 0;
}
