// The sub-commands of selvatrix-tool, in the order --help lists them.
#include "tools/tool.h"

int cmdFrame(int argc, char** argv);
int cmdBench(int argc, char** argv);
int cmdCredits(int argc, char** argv);
int cmdModes(int argc, char** argv);

const ToolCommand toolCommands[] = {
    {"frame", "--ms T [--size WxH] -o FILE.png", "render the show's frame at song clock T offscreen", cmdFrame},
    {"bench", "[--size WxH]", "time every start-up phase offscreen, and peak memory", cmdBench},
    {"credits", "-o DIR", "write the two credits pages as the show builds them, DIR/page1.png and page2.png", cmdCredits},
    {"modes", "", "list the setup dialog's resolutions on this display", cmdModes},
};
const int toolCommandCount = int(sizeof toolCommands / sizeof toolCommands[0]);
