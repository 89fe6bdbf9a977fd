// selvatrix-tool credits -o DIR: the two credits pages as the show builds
// them (rendered, softened, uploaded), read back from their textures and
// written as DIR/page1.png and DIR/page2.png, top row first.
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "tools/tool.h"

#include "platform/gl_entry.h"

#include <cstdio>

int cmdCredits(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o"});
    const std::string directory = optionText(args, "-o");
    if (args.error.empty() && directory.empty()) args.error = "-o DIR is required";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("credits", args.error);
    if (!checkOutputWritable("credits", directory + "/page1.png")) return 1;

    if (!platformCreateOffscreenContext(64, 64)) {
        std::fprintf(stderr, "selvatrix-tool credits: no offscreen GL context (Mesa's surfaceless EGL): is libegl-mesa0 installed?\n");
        return 1;
    }
    buildCreditsTextures(nullptr);
    const int width = 512, rows = 1024;
    std::vector<uint8_t> texels(size_t(width) * rows * 4), rgb(size_t(width) * rows * 3);
    glEnable(GL_TEXTURE_2D);
    for (int page = 0; page < 2; ++page) {
        glBindTexture(GL_TEXTURE_2D, creditsTextures[page]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // Texture row 0 is the bottom of the page.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] =
                        texels[(size_t(rows - 1 - y) * width + size_t(x)) * 4 + size_t(c)];
        const std::string path = directory + "/page" + std::to_string(page + 1) + ".png";
        if (!writePngRGB(path, rgb.data(), width, rows)) {
            std::fprintf(stderr, "selvatrix-tool credits: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
