// Patch files as the tool's patch command reads them: decoded and rendered
// whatever the bytes. Every render ends, stays in its buffer and writes
// points within the conversion's range. Whatever the decompiler prints
// compiles back to the bytes the reader read.
#include "synth/synth.h"
#include "tools/contentc/contentc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MaxPatchBytes) return 0;
    uint8_t bytes[MaxPatchBytes] = {};   // zero beyond the file, as the tool gives it
    std::memcpy(bytes, data, size);
    const PatchInfo info = inspectPatch(bytes);

    std::string text, error;
    const bool printed = decompilePatch(data, size, 0, &text, &error);
    if (printed) {
        Diagnostics diag;
        diag.echo = false;
        std::vector<uint8_t> again;
        int instrument = -1;
        if (!compilePatchText("fuzz.txt", text, &again, &instrument, diag) || instrument != 0) std::abort();
        if (again.size() != info.bytesUsed || std::memcmp(again.data(), data, again.size()) != 0) std::abort();
    }

    if (info.bytesUsed > size) {                  // the tool refuses a file that ends early
        if (printed) std::abort();                // and so does the decompiler
        return 0;
    }
    if (info.sampleLength > 4096) return 0;       // long renders only cost time
    std::vector<int16_t> points(info.sampleLength + 1, 0x7FFF);
    resetSegmentCursor();
    if (!synthesizePatch(bytes, points.data(), info.sampleLength)) return 0;
    for (uint32_t i = 0; i < info.sampleLength; ++i)
        if (points[i] < -32267 || points[i] > 32267) std::abort();
    if (points[info.sampleLength] != 0x7FFF) std::abort();   // nothing past the points asked for
    return 0;
}
