// selvatrix-tool texture --script FILE.bin -o FILE(.png|.raw): the image of a
// compiled texture script on disk. The helpers below also serve the commands
// that render the embedded directory's scripts.
#include "texgen/texgen.h"
#include "tools/tool.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

constexpr size_t MaxScriptFileBytes = 1 << 20;   // the largest real script is a few hundred bytes

void textureToRGB(const uint32_t* image, uint8_t* rgb)
{
    for (int p = 0; p < TexturePixels; ++p) {
        rgb[3 * p + 0] = uint8_t(image[p] >> 16);
        rgb[3 * p + 1] = uint8_t(image[p] >> 8);
        rgb[3 * p + 2] = uint8_t(image[p]);
    }
}

bool writeTextureFile(const std::string& path, const uint32_t* image)
{
    if (hasSuffix(path, ".png")) {
        std::vector<uint8_t> rgb(size_t(TexturePixels) * 3);
        textureToRGB(image, rgb.data());
        return writePngRGB(path, rgb.data(), TextureSize, TextureSize);
    }
    std::vector<uint8_t> bytes(TextureBytes);
    for (int p = 0; p < TexturePixels; ++p)   // little-endian whatever the host
        for (int b = 0; b < 4; ++b) bytes[size_t(4 * p + b)] = uint8_t(image[p] >> (8 * b));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int renderTextureToFile(const char* command, const std::string& origin, const uint8_t* script, uint32_t size,
                        const std::string& output)
{
    std::vector<uint32_t> image(TexturePixels);
    TextureScriptError error{};
    if (!generateTextureChecked(script, size, image.data(), &error)) {
        std::fprintf(stderr, "selvatrix-tool %s: %s: byte %u: %s\n", command, origin.c_str(), error.offset,
                     error.message);
        return 1;
    }
    if (!writeTextureFile(output, image.data())) {
        std::fprintf(stderr, "selvatrix-tool %s: cannot write %s\n", command, output.c_str());
        return 1;
    }
    return 0;
}

static bool readScriptFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* problem)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *problem = "cannot read it";
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *problem = "cannot read it";
        return false;
    }
    if (bytes->size() > MaxScriptFileBytes) {
        *problem = "larger than 1 MiB, not a texture script";
        return false;
    }
    return true;
}

int cmdTexture(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--script", "-o"});
    const std::string output = optionText(args, "-o");
    if (args.error.empty() && !hasSuffix(output, ".png") && !hasSuffix(output, ".raw"))
        args.error = "-o wants a .png or .raw file";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (args.error.empty() && !hasOption(args, "--script")) args.error = "--script FILE.bin is required";
    if (!args.error.empty()) return badArguments("texture", args.error);

    const std::string path = optionText(args, "--script");
    std::vector<uint8_t> script;
    std::string problem;
    if (!readScriptFile(path, &script, &problem)) {
        std::fprintf(stderr, "selvatrix-tool texture: %s: %s\n", path.c_str(), problem.c_str());
        return 1;
    }
    return renderTextureToFile("texture", path, script.data(), uint32_t(script.size()), output);
}
