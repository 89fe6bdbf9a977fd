// The song compiler and decompiler over any input. Odd first byte: the rest
// is a song block; whatever decompiles must compile again, and the new block
// must print as the same text. Even: the rest is source text, and whatever
// compiles must round-trip the same way.
#include "tools/contentc/contentc.h"

#include <cstdlib>
#include <string>
#include <vector>

static void roundTrip(const std::vector<uint8_t>& block, const std::string& text)
{
    Diagnostics diag;
    diag.echo = false;
    std::vector<uint8_t> again;
    if (!compileSongSources({{"fuzz", text}}, &again, diag)) std::abort();   // printed text always compiles
    std::string second, error;
    if (!decompileSong(again.data(), again.size(), &second, &error)) std::abort();
    std::string first;
    if (!decompileSong(block.data(), block.size(), &first, &error)) std::abort();
    // The printed text may start with notes about dropped bytes; the module must match.
    const size_t cut = first.find("# The module");
    if (cut == std::string::npos || first.compare(cut, std::string::npos, second) != 0) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 18)) return 0;
    if (data[0] & 1) {
        std::vector<uint8_t> block(data + 1, data + size);
        std::string text, error;
        if (decompileSong(block.data(), block.size(), &text, &error)) roundTrip(block, text);
    } else {
        Diagnostics diag;
        diag.echo = false;
        std::vector<uint8_t> block;
        if (compileSongSources({{"fuzz", std::string(reinterpret_cast<const char*>(data + 1), size - 1)}}, &block, diag)) {
            std::string text, error;
            if (!decompileSong(block.data(), block.size(), &text, &error)) std::abort();
            roundTrip(block, text);
        }
    }
    return 0;
}
