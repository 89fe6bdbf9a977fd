// selvatrix-tool module --file FILE.bin -o FILE [--blocks N] [--clock FILE.csv]
#include "music/music.h"
#include "tools/tool.h"

#include <cstdio>

int cmdModule(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--file", "-o", "--blocks", "--clock"});
    const std::string input = optionText(args, "--file");
    const std::string output = optionText(args, "-o");
    const long blocks = optionInteger(args, "--blocks", 5987, 1, 10000000);
    if (args.error.empty() && input.empty()) args.error = "--file is required";
    if (args.error.empty() && !hasSuffix(output, ".wav") && !hasSuffix(output, ".raw"))
        args.error = "-o wants a .wav or .raw file";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("module", args.error);

    std::vector<uint8_t> stream;
    if (!readFileBytes(input, &stream)) {
        std::fprintf(stderr, "selvatrix-tool module: cannot read %s\n", input.c_str());
        return 1;
    }
    Song* song = loadSongStream(stream);
    if (!song) {
        std::fprintf(stderr, "selvatrix-tool module: %s is not a module stream the loader accepts\n", input.c_str());
        return 1;
    }
    const int code = renderSongFile("module", song, blocks, output, optionText(args, "--clock"));
    freeSong(song);
    return code;
}
