// selvatrix-tool module --file FILE.xm|FILE.bin -o FILE [--blocks N] [--clock FILE.csv]
// An Extended Module file (as `xm` writes it) or a module stream that holds
// its own sample data, rendered offline through the player; once through by
// default, to the block where it would start again.
#include "music/music.h"
#include "tools/tool.h"

#include <cstdio>

int cmdModule(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--file", "-o", "--blocks", "--clock"});
    const std::string input = optionText(args, "--file");
    const std::string output = optionText(args, "-o");
    const std::string clockPath = optionText(args, "--clock");
    const long blocks = optionInteger(args, "--blocks", 0, 1, 10000000);
    if (args.error.empty() && input.empty()) args.error = "--file is required";
    if (args.error.empty() && !hasSuffix(output, ".wav") && !hasSuffix(output, ".raw"))
        args.error = "-o wants a .wav or .raw file";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("module", args.error);
    if (!checkOutputWritable("module", output) || (!clockPath.empty() && !checkOutputWritable("module", clockPath)))
        return 1;

    std::vector<uint8_t> bytes, stream;
    if (!readFileBytes(input, &bytes)) {
        std::fprintf(stderr, "selvatrix-tool module: cannot read %s\n", input.c_str());
        return 1;
    }
    std::string error;
    if (isXmFile(bytes) && !streamFromXm(bytes, &stream, &error)) {
        std::fprintf(stderr, "selvatrix-tool module: %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    Song* song = loadSongStream(isXmFile(bytes) ? stream : bytes);
    if (!song) {
        // The embedded song's stream (`asset song`) leaves its samples to the synthesizer.
        std::fprintf(stderr,
                     "selvatrix-tool module: %s is neither an Extended Module file nor a module stream with its "
                     "sample data (for the show's song, write one with `selvatrix-tool xm -o song.xm`)\n",
                     input.c_str());
        return 1;
    }
    const int code = renderSongFile("module", song, blocks, output, clockPath);
    freeSong(song);
    return code;
}
