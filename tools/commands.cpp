// The sub-commands of selvatrix-tool, in the order --help lists them.
#include "tools/tool.h"

int cmdFrame(int argc, char** argv);
int cmdBench(int argc, char** argv);
int cmdSample(int argc, char** argv);
int cmdPatch(int argc, char** argv);

const ToolCommand toolCommands[] = {
    {"frame", "--ms T [--size WxH] -o FILE.png", "render the show's frame at song clock T offscreen", cmdFrame},
    {"bench", "[--size WxH]", "time every start-up phase offscreen, and peak memory", cmdBench},
    {"sample", "N -o FILE(.wav|.raw)", "write instrument N's synthesised sample as the loader builds it", cmdSample},
    {"patch", "--file FILE.bin -o FILE(.raw|.wav)", "render one compiled patch file", cmdPatch},
};
const int toolCommandCount = int(sizeof toolCommands / sizeof toolCommands[0]);
