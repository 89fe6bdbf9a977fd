// selvatrix-tool modes: the setup dialog's resolution list on this display,
// one entry a line: the entry's text, its bits per pixel, and "preselected"
// on the entry the dialog selects first.
#include "app/app.h"
#include "tools/tool.h"

#include <cstdio>

int cmdModes(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {});
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("modes", args.error);

    const DisplayModeList& modes = getDisplayModes();
    if (modes.count == 0) {
        std::fprintf(stderr, "selvatrix-tool modes: no display mode of 32 or more bits per pixel (no display?)\n");
        return 1;
    }
    const int first = preselectedMode(modes);
    for (int32_t i = 0; i < modes.count; ++i) {
        char text[ModeTextSize];
        formatModeText(modes.modes[i], text);
        std::printf("%s\t%d\t%s\n", text, int(modes.modes[i].bitsPerPixel), i == first ? "preselected" : "");
    }
    return 0;
}
