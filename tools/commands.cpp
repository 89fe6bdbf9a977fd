// The sub-commands of selvatrix-tool, in the order --help lists them.
#include "tools/tool.h"

int cmdFrame(int argc, char** argv);
int cmdBench(int argc, char** argv);
int cmdAssets(int argc, char** argv);
int cmdAsset(int argc, char** argv);
int cmdSheet(int argc, char** argv);
int cmdTexture(int argc, char** argv);
int cmdTextures(int argc, char** argv);
int cmdSample(int argc, char** argv);
int cmdPatch(int argc, char** argv);
int cmdCredits(int argc, char** argv);
int cmdSong(int argc, char** argv);
int cmdModule(int argc, char** argv);
int cmdXm(int argc, char** argv);
int cmdModes(int argc, char** argv);
#ifndef _WIN32   // the Windows build has neither the peer players nor ffmpeg's pipe
int cmdMusicBench(int argc, char** argv);
int cmdVideo(int argc, char** argv);
#endif

const ToolCommand toolCommands[] = {
    {"frame", "--ms T [--size WxH] -o FILE.png", "render the show's frame at song clock T offscreen", cmdFrame},
    {"bench", "[--size WxH]", "time every start-up phase offscreen, and peak memory", cmdBench},
    {"assets", "", "list every embedded asset: directory rows, sizes and record counts", cmdAssets},
    {"texture", "NAME -o FILE [--mirror] | --source FILE.ptx.txt -o FILE [--mirror] | --script FILE.bin -o FILE [--mirror]",
     "one texture as .png, its raw image (.raw), its text form (.ptx.txt) or its bytes (.bin); --mirror as the scene loader uploads it",
     cmdTexture},
    {"textures", "-o DIR [--mirror] [--raw]",
     "every texture as DIR/NAME.png and a contact sheet, each tiled 2 x 2; --raw: as DIR/NAME.raw, bytes exactly", cmdTextures},
    {"asset", "NAME -o FILE.bin", "write one embedded blob (a directory name, song, patchN) byte for byte", cmdAsset},
    {"sheet", "-o FILE.png [--size WxH] [--from MS] [--to MS] [--step MS]",
     "review sheet: a frame every second of song clock 7000..112000, the clock under each", cmdSheet},
    {"sample", "N -o FILE(.wav|.raw)", "write instrument N's synthesised sample as the loader builds it", cmdSample},
    {"patch", "--file FILE.bin -o FILE(.raw|.wav)", "render one compiled patch file", cmdPatch},
    {"credits", "-o DIR", "write the two credits pages as the show builds them, DIR/page1.png and page2.png", cmdCredits},
    {"song", "-o FILE.wav|FILE.raw [--seconds S] [--clock FILE.csv]", "render the embedded song offline, with its clock per block", cmdSong},
    {"module", "--file FILE.bin -o FILE.wav|FILE.raw [--blocks N] [--clock FILE.csv]", "render a module stream from disk offline", cmdModule},
    {"xm", "-o FILE.xm [--file FILE.bin]", "convert the embedded song (or a stream) into an Extended Module file", cmdXm},
#ifndef _WIN32
    {"music-bench", "[--rounds N] [--dense | --file FILE.bin]", "render a song offline beside libopenmpt and libxmp, x real time", cmdMusicBench},
#endif
    {"modes", "", "list the setup dialog's resolutions on this display", cmdModes},
#ifndef _WIN32
    {"video", "-o FILE.mp4 [--size WxH] [--fps N] [--seconds S]",
     "the whole show as a film with its music (ffmpeg), frames drawn at the clock of the audio heard", cmdVideo},
#endif
};
const int toolCommandCount = int(sizeof toolCommands / sizeof toolCommands[0]);
