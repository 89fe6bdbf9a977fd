// The sub-commands of selvatrix-tool, in the order --help lists them.
#include "tools/tool.h"

// Ties each sub-command name to the function that runs it and to the text that describes it. The
// functions are declared by hand here and defined in their own source files; they share one
// signature, so the table can hold them as plain pointers and a caller can start any of them with
// the same argc and argv. Adding a command takes a declaration here, a row in the table and the
// definition itself, while the count follows the table without an edit.
int cmdFrame(int argc, char** argv);
int cmdBench(int argc, char** argv);
int cmdAssets(int argc, char** argv);
int cmdAsset(int argc, char** argv);
int cmdSheet(int argc, char** argv);
// The definition must keep these parameter types. They are part of the linked name in C++, so a
// definition with other types would still compile in its own file, and the mismatch would show
// only when the tool is linked.
int cmdTexture(int argc, char** argv);
int cmdTextures(int argc, char** argv);
int cmdSample(int argc, char** argv);
int cmdPatch(int argc, char** argv);
int cmdCredits(int argc, char** argv);
int cmdSong(int argc, char** argv);
int cmdSongStats(int argc, char** argv);
int cmdModule(int argc, char** argv);
int cmdXm(int argc, char** argv);
int cmdModes(int argc, char** argv);
#ifndef _WIN32   // the Windows build has neither the peer players nor ffmpeg's pipe
// This guard and the two around the rows of the table must agree. A row left in without its
// declaration does not compile, and one with a declaration but no definition does not link.
// cmdVideo needs POSIX headers such as spawn.h and sys/wait.h, so its source cannot simply be
// added to the Windows build.
int cmdMusicBench(int argc, char** argv);
int cmdVideo(int argc, char** argv);
#endif

// A row holds the name, the argument summary, a one-line description, the function and the option
// details. The details are either null or lines that each bring their own indent and newline. Null
// does not mean that a command takes no options: patch has --file and -o, shown in its argument
// summary alone. Ranges and defaults are typed here as text and not taken from the code, so they
// must be changed together: video's 1 to 240 repeats the limits that cmdVideo passes to
// optionInteger, and its default of 60 has to match FilmFps.
const ToolCommand toolCommands[] = {
    {"frame", "--ms T [--size WxH] -o FILE.png", "render the show's frame at song clock T offscreen", cmdFrame,
     "  --ms T        song clock in ms, 0 to 112020 (the show's last frame)\n"
     "  --size WxH    frame size, each side 1 to 8192 (default 1024x768)\n"},
    {"bench", "[--size WxH]", "time every start-up phase offscreen, and peak memory", cmdBench,
     "  --size WxH    offscreen size (default 1024x768)\n"},
    {"assets", "", "list every embedded asset: directory rows, sizes and record counts", cmdAssets, nullptr},
    {"texture", "NAME -o FILE [--mirror] | --source FILE.ptx.txt -o FILE [--mirror] | --script FILE.bin -o FILE [--mirror]",
     "one texture as .png, its raw image (.raw), its text form (.ptx.txt) or its bytes (.bin); --mirror as the scene loader uploads it",
     cmdTexture,
     "  NAME          a texture directory name, for example park.ptx (see `assets`)\n"
     "  --mirror      pixel x takes pixel 255 - x, as the scene loader uploads some (default: as generated)\n"},
    {"textures", "-o DIR [--mirror] [--raw]", "every texture as DIR/NAME.png, and DIR/contact-sheet.png with each tiled 2 x 2",
     cmdTextures,
     "  --mirror      the mirrored ones as the scene loader uploads them (default: as generated)\n"
     "  --raw         DIR/NAME.raw instead, each image's 262144 bytes exactly (default: PNG)\n"},
    {"asset", "NAME -o FILE.bin", "write one embedded blob (a directory name, song, patchN) byte for byte", cmdAsset, nullptr},
    {"sheet", "-o FILE.png [--size WxH] [--from MS] [--to MS] [--step MS]",
     "review sheet: a frame every second of song clock 7000..112000, the clock under each", cmdSheet,
     "  --size WxH    size of each frame (default 256x192)\n"
     "  --from MS     first song clock, 0 to 112020 (default 7000)\n"
     "  --to MS       last song clock, 0 to 112020 (default 112000)\n"
     "  --step MS     clock between frames (default 1000)\n"},
    {"sample", "N -o FILE(.wav|.raw)", "write instrument N's synthesised sample as the loader builds it", cmdSample,
     "  N             instrument number from 0; instruments without a sample are refused\n"},
    {"patch", "--file FILE.bin -o FILE(.raw|.wav)", "render one compiled patch file", cmdPatch, nullptr},
    {"credits", "-o DIR", "write the two credits pages as the show builds them, DIR/page1.png and page2.png", cmdCredits, nullptr},
    {"song", "-o FILE.wav|FILE.raw [--seconds S] [--clock FILE.csv] [--source FILE.txt] [--channels LIST] [--instruments LIST]",
     "render the embedded song (or a song source) offline, with its clock per block", cmdSong,
     "  --seconds S   render S seconds, past the song's end into its loop when longer\n"
     "                (default: once through, to the block where it starts again, 115.1 s)\n"
     "  --clock FILE  one block,timeMs,order,row line per 884-frame block (default: none)\n"
     "  --source FILE a song source in the form of content/song/song.txt (default: the embedded song)\n"
     "  --channels LIST, --instruments LIST\n"
     "                keep one stem: channels or instruments, 0-based, comma-separated (default: all)\n"},
    {"song-stats", "[--source FILE.txt] [--channels LIST] [--instruments LIST] [--orders]",
     "measure the song's mix: levels per section, quietest 50 ms, energy below 20 Hz, DC per 10 s, cuts, balance",
     cmdSongStats,
     "  --source FILE a song source instead of the embedded song\n"
     "  --channels LIST, --instruments LIST\n"
     "                measure one stem (default: the whole mix)\n"
     "  --orders      a line per order entry as well (default: per section only)\n"},
    {"module", "--file FILE.xm|FILE.bin -o FILE.wav|FILE.raw [--blocks N] [--clock FILE.csv]",
     "render an Extended Module file (as `xm` writes it) or a module stream with its samples, offline", cmdModule,
     "  --blocks N    render N blocks of 884 frames (default: once through, at most ten minutes)\n"
     "  --clock FILE  one block,timeMs,order,row line per block (default: none)\n"},
    {"xm", "-o FILE.xm [--file FILE.bin]", "convert the embedded song (or a stream) into an Extended Module file", cmdXm,
     "  --file FILE   a module stream with its sample data (default: the embedded song)\n"},
#ifndef _WIN32
    {"music-bench", "[--rounds N] [--dense | --file FILE.bin]", "render a song offline beside libopenmpt and libxmp, x real time",
     cmdMusicBench,
     "  --rounds N    renders of each player, 1 to 1000 (default 7)\n"
     "  --dense       a dense 16-channel song made for the benchmark (default: the embedded song)\n"
     "  --file FILE   a module stream with its sample data instead\n"},
#endif
    {"modes", "", "list the setup dialog's resolutions on this display", cmdModes, nullptr},
#ifndef _WIN32
    {"video", "-o FILE.mp4 [--size WxH] [--fps N] [--seconds S]",
     "the whole show as a film with its music (ffmpeg), frames drawn at the clock of the audio heard", cmdVideo,
     "  --size WxH    film size, even sides (default 1024x768)\n"
     "  --fps N       frames per second, 1 to 240 (default 60)\n"
     "  --seconds S   only the first S seconds, 1 to 600 (default: the whole show, about 118 s)\n"
     "  Progress goes to standard error; Ctrl-C stops and keeps a playable film of what was done.\n"},
#endif
};
// Worked out where the array's full definition is in view, since sizeof needs the element count.
// It follows the preprocessor guards: 17 rows normally and 15 on Windows, where music-bench and
// video drop out. Loops over the table must stop at this count, as no empty row marks its end.
const int toolCommandCount = int(sizeof toolCommands / sizeof toolCommands[0]);
