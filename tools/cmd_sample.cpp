// selvatrix-tool sample N -o FILE(.wav|.raw): instrument N's sample as the
// show's loader builds it from the embedded song, every instrument before
// it synthesised first, as at start-up.
#include "music/music.h"
#include "synth/synth.h"
#include "tools/sample_file.h"
#include "tools/tool.h"

#include <cstdio>
#include <cstdlib>

// Checks the instrument number and output path, loads the embedded song with its samples made by
// synthSampleCallback, and writes the chosen instrument's first sample. The cursor, the memory
// source and the file callbacks are set before loadSong, which depends on them. After a successful
// load, failures only set code, so that every path reaches freeSong.
int cmdSample(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o"});
    long instrument = -1;
    if (args.error.empty()) {
        char* end = nullptr;
        // The order of the tests matters: the operand count comes before operands[0] is read, and
        // strtol sets end before it is examined. "12x" is refused because end stops at the x. An
        // empty operand would parse as 0 with end on the terminator, so it needs its own test.
        if (args.operands.size() != 1)
            args.error = "give one instrument number";
        else if ((instrument = std::strtol(args.operands[0].c_str(), &end, 10)) < 0 || instrument > 65535 ||
                 *end != '\0' || args.operands[0].empty())
            args.error = "the instrument number must be an integer from 0, not '" + args.operands[0] + "'";
    }
    const std::string output = optionText(args, "-o");
    if (args.error.empty() && !isSamplePath(output)) args.error = "-o FILE.wav or -o FILE.raw is needed";
    if (!args.error.empty()) return badArguments("sample", args.error);
    if (!checkOutputWritable("sample", output)) return 1;

    resetSegmentCursor();
    setMemoryFileSource(nullptr, 0);
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    Song* song = loadSong(synthSampleCallback);
    if (!song) {
        std::fprintf(stderr, "selvatrix-tool sample: the embedded song does not load\n");
        return 1;
    }
    int code = 0;
    // The real upper limit is known only once the song is loaded; with 10 instruments, 9 is the
    // last accepted and 10 is refused.
    if (instrument >= song->instrumentCount) {
        std::fprintf(stderr, "selvatrix-tool sample: the song has %d instruments (0..%d)\n", song->instrumentCount,
                     song->instrumentCount - 1);
        code = 1;
    } else if (song->instruments[instrument].sampleCount == 0 || song->instruments[instrument].samples[0]->length == 0) {
        std::fprintf(stderr, "selvatrix-tool sample: instrument %ld has no sample\n", instrument);
        code = 1;
    } else {
        const Sample* sample = song->instruments[instrument].samples[0];
        std::string error;
        // The points belong to the song, so they are written before it is freed.
        if (!writeSamplePoints(output, sample->data, sample->length, &error)) {
            std::fprintf(stderr, "selvatrix-tool sample: %s\n", error.c_str());
            code = 1;
        }
    }
    freeSong(song);
    return code;
}
