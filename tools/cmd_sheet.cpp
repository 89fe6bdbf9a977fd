// selvatrix-tool sheet -o FILE.png [--size WxH] [--from MS] [--to MS] [--step MS]
// A review sheet of the show: frames rendered offscreen in clock order (so
// GL state carries from frame to frame as in the show), ten to a row, each
// with its song clock under it.
#include "app/app.h"
#include "tools/tool.h"

#include <algorithm>
#include <cstdio>
#include <string>

int cmdSheet(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--size", "-o", "--from", "--to", "--step"});
    int width = 256, height = 192;
    sizeOption(args, &width, &height);
    // Frames within the show: past its end the timeline draws nothing.
    const long from = optionInteger(args, "--from", 7000, 0, LastShowFrameMs);
    const long to = optionInteger(args, "--to", ShowEndMs, 0, LastShowFrameMs);
    const long step = optionInteger(args, "--step", 1000, 1, LastShowFrameMs);
    const std::string output = optionText(args, "-o");
    if (args.error.empty() && !hasSuffix(output, ".png")) args.error = "-o wants a .png file";
    if (args.error.empty() && to < from) args.error = "--to comes before --from";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    const long frames = args.error.empty() ? (to - from) / step + 1 : 0;
    if (args.error.empty() && frames * long(width) * long(height) > 400L * 1024 * 1024 / 3)
        args.error = "the sheet would be too large; use a smaller --size or a larger --step";
    if (!args.error.empty()) return badArguments("sheet", args.error);
    if (!checkOutputWritable("sheet", output)) return 1;

    if (!startShowOffscreen(width, height, false)) {
        std::fprintf(stderr, "selvatrix-tool sheet: %s\n", offscreenShowFailure());
        return 1;
    }
    const int columns = int(std::min<long>(frames, 10));
    const int rows = int((frames + columns - 1) / columns);
    const int scale = height >= 160 ? 2 : 1;
    const int labelHeight = 7 * scale + 6;
    const int cellWidth = width + 4, cellHeight = height + labelHeight;
    const int sheetWidth = columns * cellWidth, sheetHeight = rows * cellHeight;
    std::vector<uint8_t> sheet(size_t(sheetWidth) * size_t(sheetHeight) * 3, 24);
    std::vector<uint8_t> frame;
    for (long i = 0; i < frames; ++i) {
        const uint32_t ms = uint32_t(from + i * step);
        renderShowFrame(ms, &frame);
        const int x0 = int(i % columns) * cellWidth + 2, y0 = int(i / columns) * cellHeight;
        for (int y = 0; y < height; ++y)
            std::copy_n(&frame[size_t(y) * width * 3], size_t(width) * 3,
                        &sheet[(size_t(y0 + y) * sheetWidth + x0) * 3]);
        const std::string label = std::to_string(ms);
        drawLabel(sheet.data(), sheetWidth, sheetHeight, x0 + (width - labelWidth(label, scale)) / 2, y0 + height + 3,
                  label, scale, 230, 230, 230);
    }
    if (!writePngRGB(output, sheet.data(), sheetWidth, sheetHeight)) {
        std::fprintf(stderr, "selvatrix-tool sheet: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
