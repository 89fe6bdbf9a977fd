// selvatrix-tool texture NAME -o FILE [--mirror]
// selvatrix-tool texture --source FILE.ptx.txt -o FILE [--mirror]
// FILE by its suffix: .png the image, .ptx.txt the text form, .bin the stored bytes.
#include "content/content.h"
#include "tools/tool.h"

int cmdTexture(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o", "--source"}, {"--mirror"});
    const std::string output = optionText(args, "-o");
    const std::string source = optionText(args, "--source");
    const bool fromSource = hasOption(args, "--source");
    if (args.error.empty() && fromSource == !args.operands.empty())
        args.error = "give either a texture NAME or --source FILE.ptx.txt";
    if (args.error.empty() && args.operands.size() > 1) args.error = "unexpected argument " + args.operands[1];
    if (args.error.empty() && !isTextureOutputName(output)) args.error = "-o wants a .png, .ptx.txt or .bin file";
    if (!args.error.empty()) return badArguments("texture", args.error);
    const bool mirror = hasOption(args, "--mirror");

    if (fromSource) {
        std::vector<uint8_t> script;
        if (!compileTextureFile(source, &script)) return 1;
        return writeTextureOutput("texture", script.data(), uint32_t(script.size()), output, mirror);
    }
    const AssetEntry* row = findAsset(textureDirectory, args.operands[0].c_str());
    if (!row) return badArguments("texture", "no texture '" + args.operands[0] + "' in the directory (see `assets`)");
    return writeTextureOutput("texture", row->blob, row->size, output, mirror);
}
