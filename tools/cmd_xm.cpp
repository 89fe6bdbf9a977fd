// selvatrix-tool xm -o FILE.xm [--file FILE.bin]
#include "music/music.h"
#include "tools/tool.h"

#include <cstdio>

// Loads the embedded song, or a module stream when --file is given, converts it in memory and
// writes the result as an .xm file. The output is checked before anything is loaded.
int cmdXm(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o", "--file"});
    const std::string output = optionText(args, "-o");
    const std::string input = optionText(args, "--file");
    if (args.error.empty() && !hasSuffix(output, ".xm")) args.error = "-o wants a .xm file";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("xm", args.error);
    if (!checkOutputWritable("xm", output)) return 1;

    std::vector<uint8_t> stream;
    if (!input.empty() && !readFileBytes(input, &stream)) {
        std::fprintf(stderr, "selvatrix-tool xm: cannot read %s\n", input.c_str());
        return 1;
    }
    // An empty --file value counts as no option and selects the embedded song. Both loaders report
    // failure as null.
    Song* song = input.empty() ? loadEmbeddedSong() : loadSongStream(stream);
    if (!song) {
        std::fprintf(stderr, "selvatrix-tool xm: the song does not load\n");
        return 1;
    }
    std::vector<uint8_t> xm;
    exportXm(song, &xm);
    // The song is released before the write, so a failed write has nothing left to free.
    freeSong(song);
    if (!writeFileBytes(output, xm.data(), xm.size())) return cannotWrite("xm", output, "");
    return 0;
}
