// selvatrix-tool textures -o DIR [--mirror] [--raw]: every texture of the
// directory as DIR/NAME.png, and DIR/contact-sheet.png with each one tiled
// 2 x 2 (a seam shows at once) and its name under it; with --raw, each as
// DIR/NAME.raw, the image's 262144 bytes exactly, and no sheet.
#include "content/content.h"
#include "tools/tool.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
// Renders the embedded texture scripts one by one and writes each as its own file, either PNG or
// raw pixels. In PNG mode each rendered image is also tiled into one large RGB buffer, five to a
// row with a label below, and that buffer is written last as the contact sheet. A script the
// generator refuses is counted and skipped, while a failed write ends the command at once.
constexpr int SheetColumns = 5;
constexpr int Margin = 16;
constexpr int LabelScale = 2;
constexpr int LabelHeight = 7 * LabelScale + 10;
constexpr int Cell = 2 * TextureSize;   // one texture tiled 2 x 2

// Copies one Cell x Cell RGB block row by row, three bytes a pixel. Nothing is clipped, so left
// and top must keep the whole block inside the sheet.
void placeTile(std::vector<uint8_t>& sheet, int sheetWidth, const std::vector<uint8_t>& tile, int left, int top)
{
    for (int y = 0; y < Cell; ++y)
        std::memcpy(&sheet[(size_t(top + y) * size_t(sheetWidth) + size_t(left)) * 3], &tile[size_t(y) * Cell * 3],
                    size_t(Cell) * 3);
}
}

int cmdTextures(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o"}, {"--mirror", "--raw"});
    const std::string dir = optionText(args, "-o");
    const bool mirror = hasOption(args, "--mirror");
    const bool raw = hasOption(args, "--raw");
    if (args.error.empty() && dir.empty()) args.error = "-o DIR is required";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("textures", args.error);
    std::error_code made;
    // A directory that already exists is no error, so a second run writes into it. Only the last
    // path component is made; a missing parent ends the command.
    std::filesystem::create_directory(dir, made);
    if (made) {
        std::fprintf(stderr, "selvatrix-tool textures: cannot make %s: %s\n", dir.c_str(), made.message().c_str());
        return 1;
    }
    if (!checkOutputWritable("textures", dir + "/contact-sheet.png")) return 1;

    std::vector<const AssetEntry*> rows;
    // Rows without a blob are left out. The loop takes references, so the stored pointers lead to
    // the directory's own rows and not to copies.
    for (const AssetEntry& row : textureDirectory.rows)
        if (row.blob) rows.push_back(&row);
    // Rounds up so a part-filled last row gets its space: 12 textures give (12 + 4) / 5 = 3 rows.
    const int sheetRows = (int(rows.size()) + SheetColumns - 1) / SheetColumns;
    const int sheetWidth = Margin + SheetColumns * (Cell + Margin);
    const int sheetHeight = Margin + sheetRows * (Cell + LabelHeight + Margin);
    std::vector<uint8_t> sheet(size_t(sheetWidth) * size_t(sheetHeight) * 3, 40);

    int failures = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const AssetEntry& row = *rows[i];
        const std::string name = row.name;
        std::vector<uint32_t> image;
        std::string error;
        if (!renderTextureScript(row.blob, row.size, &image, &error)) {
            std::fprintf(stderr, "selvatrix-tool textures: %s: the generator refuses the script: %s\n", row.name,
                         error.c_str());
            ++failures;
            // The index still advances, so a refused texture leaves its place on the sheet grey
            // and unlabelled, and the later ones do not move up.
            continue;
        }
        const bool mirrored = mirror && isMirroredTextureName(name);
        if (mirrored) mirrorTextureRows(image.data());
        // Cuts the last suffix, park.ptx to park; a name without a dot stays whole, since substr
        // takes npos as the full length.
        const std::string stem = name.substr(0, name.rfind('.'));
        if (raw) {
            const std::string path = dir + "/" + stem + ".raw";
            if (!writeTextureRaw(path, image.data())) {
                std::fprintf(stderr, "selvatrix-tool textures: cannot write %s\n", path.c_str());
                return 1;
            }
            continue;
        }
        const std::string path = dir + "/" + stem + ".png";
        const std::vector<uint8_t> single = textureImageRGB(image.data(), 1);
        if (!writePngRGB(path, single.data(), TextureSize, TextureSize)) {
            std::fprintf(stderr, "selvatrix-tool textures: cannot write %s\n", path.c_str());
            return 1;
        }
        // With 256-pixel textures a cell is 512 wide, so index 7 falls in column 2 of row 1: left
        // = 16 + 2 * 528 = 1072 and top = 16 + 552 = 568.
        const int left = Margin + int(i) % SheetColumns * (Cell + Margin);
        const int top = Margin + int(i) / SheetColumns * (Cell + LabelHeight + Margin);
        placeTile(sheet, sheetWidth, textureImageRGB(image.data(), 2), left, top);
        const std::string label = mirrored ? name + " (mirrored)" : name;
        drawLabel(sheet.data(), sheetWidth, sheetHeight, left, top + Cell + 6, label, LabelScale, 230, 230, 230);
    }
    if (raw) {
        std::printf("%zu textures in %s\n", rows.size() - size_t(failures), dir.c_str());
        return failures ? 1 : 0;
    }
    const std::string sheetPath = dir + "/contact-sheet.png";
    if (!writePngRGB(sheetPath, sheet.data(), sheetWidth, sheetHeight)) {
        std::fprintf(stderr, "selvatrix-tool textures: cannot write %s\n", sheetPath.c_str());
        return 1;
    }
    std::printf("%zu textures and %s\n", rows.size() - size_t(failures), sheetPath.c_str());
    return failures ? 1 : 0;
}
