// selvatrix-tool texture NAME -o FILE [--mirror]
// selvatrix-tool texture --source FILE.ptx.txt -o FILE [--mirror]
// selvatrix-tool texture --script FILE.bin -o FILE [--mirror]
// FILE by its suffix: .png the image, .raw the image's 262144 bytes exactly,
// .ptx.txt the text form, .bin the stored bytes.
#include "content/content.h"
#include "texgen/texgen.h"
#include "tools/tool.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

// Turns one texture script into one output file, taking the script from the embedded directory by
// name, from its text form or from stored bytes. cmdTexture first settles on a single source and a
// writable output, then reduces the source to a pointer and a size, which is all the later steps
// see. A .raw output is rendered here and written in a fixed byte order; the other accepted
// suffixes go to writeTextureOutput.
constexpr size_t MaxScriptFileBytes = 1 << 20;   // the largest real script is a few hundred bytes

// Each pixel gives four bytes, lowest first: 0xAABBCCDD becomes DD CC BB AA. The image must hold
// TexturePixels words and TextureBytes must be four times that, as no index is checked.
bool writeTextureRaw(const std::string& path, const uint32_t* image)
{
    std::vector<uint8_t> bytes(TextureBytes);
    for (int p = 0; p < TexturePixels; ++p)   // little-endian whatever the host
        for (int b = 0; b < 4; ++b) bytes[size_t(4 * p + b)] = uint8_t(image[p] >> (8 * b));
    return writeFileBytes(path, bytes.data(), bytes.size());
}

static int writeRawOutput(const uint8_t* script, uint32_t size, const std::string& output, bool mirror)
{
    std::vector<uint32_t> image;
    std::string error;
    if (!renderTextureScript(script, size, &image, &error)) {
        std::fprintf(stderr, "selvatrix-tool texture: the generator refuses the script: %s\n", error.c_str());
        return 1;
    }
    if (mirror) mirrorTextureRows(image.data());
    if (!writeTextureRaw(output, image.data())) {
        std::fprintf(stderr, "selvatrix-tool texture: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

static bool readScriptFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (in) bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open sets failbit without eofbit, so the file is refused here. The iterators read
    // the stream buffer and leave the state flags alone, so an empty file passes with zero bytes.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "selvatrix-tool texture: %s: cannot read the file\n", path.c_str());
        return false;
    }
    if (bytes->size() > MaxScriptFileBytes) {
        std::fprintf(stderr, "selvatrix-tool texture: %s: larger than 1 MiB, not a texture script\n", path.c_str());
        return false;
    }
    return true;
}

int cmdTexture(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o", "--source", "--script"}, {"--mirror"});
    const std::string output = optionText(args, "-o");
    const bool fromSource = hasOption(args, "--source"), fromScript = hasOption(args, "--script");
    if (args.error.empty() && int(fromSource) + int(fromScript) + int(!args.operands.empty()) != 1)
        args.error = "give either a texture NAME, --source FILE.ptx.txt or --script FILE.bin";
    // The sum above counts operands as one source however many there are, so `a.ptx b.ptx` passes
    // it and is refused here.
    if (args.error.empty() && args.operands.size() > 1) args.error = "unexpected argument " + args.operands[1];
    if (args.error.empty() && !isTextureOutputName(output) && !hasSuffix(output, ".raw"))
        args.error = "-o wants a .png, .raw, .ptx.txt or .bin file";
    if (!args.error.empty()) return badArguments("texture", args.error);
    if (!checkOutputWritable("texture", output)) return 1;
    const bool mirror = hasOption(args, "--mirror");

    // Owns the bytes that script points into for --source and --script, so it must outlive the
    // writers and not be resized once script is set. A directory row is used in place.
    std::vector<uint8_t> loaded;
    const uint8_t* script = nullptr;
    uint32_t size = 0;
    if (fromSource || fromScript) {
        const bool read = fromSource ? compileTextureFile(optionText(args, "--source"), &loaded)
                                     : readScriptFile(optionText(args, "--script"), &loaded);
        if (!read) return 1;
        script = loaded.data();
        size = uint32_t(loaded.size());
    } else {
        // operands[0] exists here: without --source or --script, only a given NAME brings the sum
        // to 1.
        const AssetEntry* row = findAsset(textureDirectory, args.operands[0].c_str());
        if (!row) return badArguments("texture", "no texture '" + args.operands[0] + "' in the directory (see `assets`)");
        script = row->blob;
        size = row->size;
    }
    if (hasSuffix(output, ".raw")) return writeRawOutput(script, size, output, mirror);
    return writeTextureOutput("texture", script, size, output, mirror);
}
