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
int cmdSongStats(int argc, char** argv);
int cmdModule(int argc, char** argv);
int cmdXm(int argc, char** argv);
int cmdMusicBench(int argc, char** argv);
int cmdModes(int argc, char** argv);
int cmdVideo(int argc, char** argv);

const ToolCommand toolCommands[] = {
    {"frame", "--ms T [--size WxH] -o FILE.png", "render the show's frame at song clock T offscreen", cmdFrame},
    {"bench", "[--size WxH]", "time every start-up phase offscreen, and peak memory", cmdBench},
    {"assets", "", "list every embedded asset: directory rows, sizes and record counts", cmdAssets},
    {"texture", "NAME -o FILE [--mirror] | --source FILE.ptx.txt -o FILE [--mirror] | --script FILE.bin -o FILE [--mirror]",
     "one texture as .png, its raw image (.raw), its text form (.ptx.txt) or its bytes (.bin); --mirror as the scene loader uploads it",
     cmdTexture},
    {"textures", "-o DIR [--mirror]", "every texture as DIR/NAME.png and a contact sheet, each tiled 2 x 2", cmdTextures},
    {"asset", "NAME -o FILE.bin", "write one embedded blob (a directory name, song, patchN) byte for byte", cmdAsset},
    {"sheet", "-o FILE.png [--size WxH] [--from MS] [--to MS] [--step MS]",
     "review sheet: a frame every second of song clock 7000..112000, the clock under each", cmdSheet},
    {"sample", "N -o FILE(.wav|.raw)", "write instrument N's synthesised sample as the loader builds it", cmdSample},
    {"patch", "--file FILE.bin -o FILE(.raw|.wav)", "render one compiled patch file", cmdPatch},
    {"credits", "-o DIR", "write the two credits pages as the show builds them, DIR/page1.png and page2.png", cmdCredits},
    {"song", "-o FILE.wav|FILE.raw [--seconds S] [--clock FILE.csv] [--source FILE.txt] [--channels LIST] [--instruments LIST]",
     "render the embedded song (or a song source) offline, with its clock per block; --channels and --instruments (0-based, comma-separated) keep one stem",
     cmdSong},
    {"song-stats", "[--source FILE.txt] [--channels LIST] [--instruments LIST] [--orders]",
     "measure the song's mix: levels per section, quietest 50 ms, energy below 20 Hz, DC per 10 s, cuts, balance",
     cmdSongStats},
    {"module", "--file FILE.bin -o FILE.wav|FILE.raw [--blocks N] [--clock FILE.csv]", "render a module stream from disk offline", cmdModule},
    {"xm", "-o FILE.xm [--file FILE.bin]", "convert the embedded song (or a stream) into an Extended Module file", cmdXm},
    {"music-bench", "[--rounds N] [--dense | --file FILE.bin]", "render a song offline beside libopenmpt and libxmp, x real time", cmdMusicBench},
    {"modes", "", "list the setup dialog's resolutions on this display", cmdModes},
    {"video", "-o FILE.mp4 [--size WxH] [--fps N] [--seconds S]",
     "the whole show as a film with its music (ffmpeg), frames drawn at the clock of the audio heard", cmdVideo},
};
const int toolCommandCount = int(sizeof toolCommands / sizeof toolCommands[0]);
