// selvatrix-tool patch --file FILE.bin -o FILE(.raw|.wav): renders one
// compiled patch from disk, starting from a fresh envelope cursor.
#include "synth/synth.h"
#include "tools/sample_file.h"
#include "tools/tool.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int cmdPatch(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--file", "-o"});
    const std::string input = optionText(args, "--file");
    const std::string output = optionText(args, "-o");
    if (args.error.empty() && input.empty()) args.error = "--file FILE.bin is needed";
    if (args.error.empty() && !isSamplePath(output)) args.error = "-o FILE.raw or -o FILE.wav is needed";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("patch", args.error);
    if (!checkOutputWritable("patch", output)) return 1;

    FILE* file = std::fopen(input.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "selvatrix-tool patch: cannot read %s\n", input.c_str());
        return 1;
    }
    // The reader keeps no end bound: give it the longest patch's room, zero beyond the file.
    uint8_t bytes[MaxPatchBytes] = {};
    const size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    const PatchInfo info = inspectPatch(bytes);
    if (info.bytesUsed > size) {
        std::fprintf(stderr, "selvatrix-tool patch: %s ends early: its fields need %u bytes, it has %zu\n",
                     input.c_str(), info.bytesUsed, size);
        return 1;
    }
    // Longer renders are refused rather than allocated: no song sample is longer.
    if (info.sampleLength > MaxSongFrames) {
        std::fprintf(stderr, "selvatrix-tool patch: a sample length of %u points is more than %u\n",
                     info.sampleLength, MaxSongFrames);
        return 1;
    }
    std::vector<int16_t> points(info.sampleLength);
    resetSegmentCursor();
    std::string error;
    if (!synthesizePatch(bytes, points.data(), info.sampleLength)) {
        std::fprintf(stderr, "selvatrix-tool patch: out of memory\n");
        return 1;
    }
    if (!writeSamplePoints(output, points.data(), info.sampleLength, &error)) {
        std::fprintf(stderr, "selvatrix-tool patch: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
