// selvatrix-tool frame --ms T [--size WxH] -o FILE.png
#include "tools/tool.h"

#include <cstdio>

int cmdFrame(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--ms", "--size", "-o"});
    long ms = optionInteger(args, "--ms", -1, 0, 0xFFFFFFFFL);
    int width = 1024, height = 768;
    if (args.error.empty() && hasOption(args, "--size") && !parseSize(optionText(args, "--size"), &width, &height))
        args.error = "--size wants WxH, for example 1024x768";
    if (args.error.empty() && ms < 0) args.error = "--ms is required";
    std::string output = optionText(args, "-o");
    if (args.error.empty() && !hasSuffix(output, ".png")) args.error = "-o wants a .png file";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("frame", args.error);

    if (!startShowOffscreen(width, height, false)) {
        std::fprintf(stderr, "selvatrix-tool frame: no offscreen GL context with the two multitexture extensions\n");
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
