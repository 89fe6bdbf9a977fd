// selvatrix-tool song -o FILE [--seconds S] [--clock FILE.csv] [--source FILE.txt]
//                     [--channels LIST] [--instruments LIST]
// Once through by default: to the block where the song would start again.
#include "music/music.h"
#include "tools/tool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Renders the embedded song, or one compiled from a source file, to a sound file with an optional
// clock file. Every option is checked before any loading, and the first error found is the one
// reported. The song is then loaded, cut down to the chosen channels and instruments, rendered and
// freed, and the render's result becomes the exit code.
int cmdSong(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o", "--seconds", "--clock", "--source", "--channels", "--instruments"});
    const std::string output = optionText(args, "-o");
    const std::string clockPath = optionText(args, "--clock");
    double seconds = 0.0;
    if (args.error.empty() && hasOption(args, "--seconds")) {
        const std::string text = optionText(args, "--seconds");
        char* end = nullptr;
        seconds = std::strtod(text.c_str(), &end);
        // Written as a negated comparison so that "nan", which strtod accepts, is refused too;
        // "inf" fails the upper limit.
        if (text.empty() || *end != '\0' || !(seconds > 0.0) || seconds > 3600.0)
            args.error = "--seconds wants a number of seconds above 0 and at most 3600, not '" + text + "'";
    }
    SongStem stem;
    if (args.error.empty() && hasOption(args, "--channels") &&
        !parseIndexList(optionText(args, "--channels"), 32, &stem.channels))
        args.error = "--channels wants channel numbers 0..31 separated by commas";
    if (args.error.empty() && hasOption(args, "--instruments") &&
        !parseIndexList(optionText(args, "--instruments"), 64, &stem.instruments))
        args.error = "--instruments wants instrument numbers from 0 (as `sample N`) separated by commas";
    if (args.error.empty() && !hasSuffix(output, ".wav") && !hasSuffix(output, ".raw"))
        args.error = "-o wants a .wav or .raw file";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("song", args.error);
    // Both paths are tried before the song is loaded, so an unwritable one fails at once and not
    // after a long render.
    if (!checkOutputWritable("song", output) || (!clockPath.empty() && !checkOutputWritable("song", clockPath)))
        return 1;

    // Preset because loadEmbeddedSong gives no message of its own; loadSongSource gets the string
    // to put its own error in.
    std::string error = "the embedded song does not load";
    Song* song = hasOption(args, "--source") ? loadSongSource(optionText(args, "--source"), &error) : loadEmbeddedSong();
    if (!song) {
        std::fprintf(stderr, "selvatrix-tool song: %s\n", error.c_str());
        return 1;
    }
    keepSongStem(song, stem);
    // Whole blocks, enough to cover the time asked for (884 frames at 44100 Hz); 0 to the song's end.
    const long blocks = seconds > 0.0 ? long(std::ceil(seconds * 44100.0 / 884.0)) : 0;
    // For --seconds 1, 44100 / 884 is 49.9, so 50 blocks or 44200 frames are asked for, slightly
    // more than one second.
    const int code = renderSongFile("song", song, blocks, output, clockPath);
    freeSong(song);
    return code;
}
