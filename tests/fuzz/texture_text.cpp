// Texture scripts both ways: any bytes the decompiler accepts compile back to
// exactly those bytes, and any source the compiler accepts decompiles and
// compiles again to the same script, which the show's own parser accepts.
#include "texgen/texgen.h"
#include "tools/contentc/contentc.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text, error;
    size_t used = 0;
    if (decompileTextureScript(data, size, &text, &error, &used)) {
        Diagnostics diag;
        diag.echo = false;
        std::vector<uint8_t> again;
        if (!compileTextureSource("fuzz", text, &again, diag)) std::abort();
        if (again != std::vector<uint8_t>(data, data + used)) std::abort();
    }
    Diagnostics diag;
    diag.echo = false;
    std::vector<uint8_t> script;
    if (compileTextureSource("fuzz", std::string(reinterpret_cast<const char*>(data), size), &script, diag)) {
        if (!checkTextureScript(script.data(), uint32_t(script.size()), nullptr)) std::abort();
        if (!decompileTextureScript(script.data(), script.size(), &text, &error)) std::abort();
        std::vector<uint8_t> again;
        if (!compileTextureSource("fuzz", text, &again, diag) || again != script) std::abort();
    }
    return 0;
}
