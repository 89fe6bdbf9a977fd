// selvatrix-tool frame --ms T [--size WxH] -o FILE.png
#include "app/app.h"
#include "tools/tool.h"

#include <algorithm>
#include <cstdio>
#include <limits>

int cmdFrame(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--ms", "--size", "-o"});
    // Any 32-bit clock where long holds it; Windows' 32-bit long stops at 2^31 - 1 ms (24 days).
    const long maxMs = long(std::min<long long>(0xFFFFFFFFLL, std::numeric_limits<long>::max()));
    long ms = optionInteger(args, "--ms", -1, 0, maxMs);
    int width = 1024, height = 768;
    sizeOption(args, &width, &height);
    if (args.error.empty() && ms < 0) args.error = "--ms is required";
    // Past its last frame the show draws nothing: that is no frame of the show.
    if (args.error.empty() && ms > LastShowFrameMs)
        args.error = "--ms " + std::to_string(ms) + " is after the show, which runs from 0 to " +
                     std::to_string(LastShowFrameMs) + " ms of song clock";
    std::string output = optionText(args, "-o");
    if (args.error.empty() && !hasSuffix(output, ".png")) args.error = "-o wants a .png file";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("frame", args.error);
    if (!checkOutputWritable("frame", output)) return 1;

    if (!startShowOffscreen(width, height, false)) {
        std::fprintf(stderr, "selvatrix-tool frame: %s\n", offscreenShowFailure());
        return 1;
    }
    std::vector<uint8_t> rgb;
    // As the film shows it, played in order up to T.
    if (!renderFilmedShowFrame(uint32_t(ms), &rgb)) {
        std::fprintf(stderr, "selvatrix-tool frame: the song cannot be rendered for its clock\n");
        return 1;
    }
    if (!writePngRGB(output, rgb.data(), width, height)) {
        std::fprintf(stderr, "selvatrix-tool frame: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
