// selvatrix-tool asset NAME -o FILE.bin: one embedded blob, byte for byte.
#include "tools/tool.h"

#include <cstdio>

int cmdAsset(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o"});
    const std::string output = optionText(args, "-o");
    // Each check runs only while no error is set, so the first problem is the one reported, and
    // operands[0] exists once they pass.
    if (args.error.empty() && args.operands.size() != 1) args.error = "give one asset name (see `assets`)";
    if (args.error.empty() && output.empty()) args.error = "-o FILE is required";
    if (!args.error.empty()) return badArguments("asset", args.error);

    EmbeddedAsset asset;
    // The name is looked up before the output path is checked, so an unknown asset ends as a usage
    // error, status 2.
    if (!findEmbeddedAsset(args.operands[0], &asset))
        return badArguments("asset", "no embedded asset '" + args.operands[0] + "' (see `assets`)");
    if (!checkOutputWritable("asset", output)) return 1;
    if (!writeFileBytes(output, asset.bytes, asset.size)) return cannotWrite("asset", output, "");
    return 0;
}
