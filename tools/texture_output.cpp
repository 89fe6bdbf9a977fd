// A texture script to a file: its image, its text form or its bytes.
#include "texgen/texgen.h"
#include "tools/contentc/contentc.h"
#include "tools/tool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Turns a stored texture script into a PNG, its text form or raw bytes, and compiles texture
// source into such a script. writeTextureOutput chooses by the output name's suffix, and only its
// PNG branch runs the generator, through renderTextureScript. isTextureOutputName tests for the
// same three suffixes, so a name can be refused before any work is done.
bool renderTextureScript(const uint8_t* script, uint32_t size, std::vector<uint32_t>* image, std::string* error)
{
    // Sizes the image and clears whatever it held, so the generator has a full buffer to write to
    // and nothing of an earlier image shows through.
    image->assign(TexturePixels, 0);
    TextureScriptError problem{};
    if (generateTextureChecked(script, size, image->data(), &problem)) return true;
    *error = "byte " + std::to_string(problem.offset) + ": " + problem.message;
    return false;
}

bool compileTextureFile(const std::string& path, std::vector<uint8_t>* script)
{
    std::string text;
    if (!readWholeFile(path, &text)) {
        std::fprintf(stderr, "selvatrix-tool texture: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    Diagnostics diag;   // echoes every problem to stderr
    return compileTextureSource(path, text, script, diag);
}

bool isTextureOutputName(const std::string& output)
{
    return hasSuffix(output, ".png") || hasSuffix(output, ".ptx.txt") || hasSuffix(output, ".bin");
}

static bool writeBytes(const std::string& path, const void* data, size_t size)
{
    return writeFileBytes(path, data, size);
}

int writeTextureOutput(const char* command, const uint8_t* script, uint32_t size, const std::string& output,
                       bool mirror)
{
    bool written = false;
    if (hasSuffix(output, ".png")) {
        std::vector<uint32_t> image;
        std::string error;
        if (!renderTextureScript(script, size, &image, &error)) {
            std::fprintf(stderr, "selvatrix-tool %s: the generator refuses the script: %s\n", command, error.c_str());
            return 1;
        }
        // Mirroring works on the pixel words, so it has to come before they are turned into RGB
        // bytes.
        if (mirror) mirrorTextureRows(image.data());
        const std::vector<uint8_t> rgb = textureImageRGB(image.data(), 1);
        written = writePngRGB(output, rgb.data(), TextureSize, TextureSize);
    } else if (hasSuffix(output, ".ptx.txt")) {
        std::string text, error;
        if (!decompileTextureScript(script, size, &text, &error)) {
            std::fprintf(stderr, "selvatrix-tool %s: no text form: %s\n", command, error.c_str());
            return 1;
        }
        written = writeBytes(output, text.data(), text.size());
    } else {
        written = writeBytes(output, script, size);
    }
    if (!written) {
        std::fprintf(stderr, "selvatrix-tool %s: cannot write %s\n", command, output.c_str());
        return 1;
    }
    return 0;
}
