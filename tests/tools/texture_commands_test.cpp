// `texture` and `textures` over the real tool binary.
#include "content/content.h"
#include "support/support.h"
#include "tools/command_run.h"
#include "tools/contentc/contentc.h"
#include "tools/tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the tool as a separate process, with output going to a fresh scratch directory per test,
// and judges it by exit code, printed message and the files it leaves. Images come back through
// readPng as rows of three bytes per pixel and are compared byte by byte. Expected values come
// from the embedded texture directory or from a second run of the tool, so no reference images are
// stored.
std::vector<uint8_t> readPng(const std::string& path, int* width, int* height)
{
    std::vector<uint8_t> rgb;
    // A fatal assertion needs a function returning void, so a failed read is recorded here and the
    // test carries on. Callers that index pixels assert the sizes first.
    EXPECT_TRUE(readPngRGB(path, &rgb, width, height)) << path;
    return rgb;
}

TEST(TextureCommand, WritesImageTextAndBytesByTheOutputsSuffix)
{
    const std::string dir = makeScratchDir();
    const AssetEntry* park = findAsset(textureDirectory, "park.ptx");
    ASSERT_NE(park, nullptr);
    // The length is given explicitly because a binary blob may hold zero bytes.
    const std::string bytes(reinterpret_cast<const char*>(park->blob), park->size);

    ASSERT_EQ(exitCode(runCommand(tool() + " texture park.ptx -o " + dir + "/park.ptx.txt")), 0);
    std::string text, error;
    ASSERT_TRUE(decompileTextureScript(park->blob, park->size, &text, &error));
    EXPECT_EQ(readFile(dir + "/park.ptx.txt"), text);

    // The text form compiles back to the embedded bytes through --source.
    CommandResult compiled = runCommand(tool() + " texture --source " + dir + "/park.ptx.txt -o " + dir + "/park.bin");
    ASSERT_EQ(exitCode(compiled), 0) << compiled.output;
    EXPECT_EQ(readFile(dir + "/park.bin"), bytes);

    ASSERT_EQ(exitCode(runCommand(tool() + " texture park.ptx -o " + dir + "/plain.png")), 0);
    // Rendering this one from the text form puts the --source path under the pixel comparison too.
    ASSERT_EQ(exitCode(runCommand(tool() + " texture --source " + dir + "/park.ptx.txt -o " + dir + "/mirrored.png --mirror")), 0);
    int w = 0, h = 0, mw = 0, mh = 0;
    const std::vector<uint8_t> plain = readPng(dir + "/plain.png", &w, &h);
    const std::vector<uint8_t> mirrored = readPng(dir + "/mirrored.png", &mw, &mh);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    ASSERT_EQ(mw, 256);
    ASSERT_EQ(mh, 256);
    // One flag gathers the result, so a wrong image gives one failure and not up to 196608 of
    // them. Column 0 is compared with column 255, column 1 with 254, and so on.
    bool allMirrored = true;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c)
                if (plain[(y * 256 + x) * 3 + c] != mirrored[(y * 256 + 255 - x) * 3 + c]) allMirrored = false;
    EXPECT_TRUE(allMirrored);
    // An image with left-right symmetry would pass the loop even if --mirror did nothing, so the
    // two must also differ.
    EXPECT_NE(plain, mirrored);
}

TEST(TextureCommand, ReportsSourceErrorsWithTheirLineAndWritesNothing)
{
    const std::string dir = makeScratchDir();
    // The unknown field stands on the second line, after a valid first one, so the reported line
    // number has to be counted and cannot simply be 1.
    writeFile(dir + "/bad.ptx.txt", "invert target=0 source=0\nblur target=0 horizontal=1 vertical=1 passes=2\n");
    CommandResult result = runCommand(tool() + " texture --source " + dir + "/bad.ptx.txt -o " + dir + "/bad.png");
    EXPECT_EQ(exitCode(result), 1);
    EXPECT_NE(result.output.find(dir + "/bad.ptx.txt:2: 'blur' has no field 'passes'"), std::string::npos)
        << result.output;
    EXPECT_EQ(readFile(dir + "/bad.png"), "");
}

TEST(TextureCommand, RefusesBadArgumentsWithExitCodeTwo)
{
    const std::string dir = makeScratchDir();
    writeFile(dir + "/a.ptx.txt", "invert target=0 source=0\n");
    // Each row pairs arguments with a fragment of the expected message. A missing -o is expected
    // to give the same message as an unsupported suffix.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-o " + dir + "/x.png", "give either a texture NAME, --source FILE.ptx.txt or --script FILE.bin"},
        {"park.ptx --source " + dir + "/a.ptx.txt -o " + dir + "/x.png", "give either a texture NAME, --source"},
        {"park.ptx --script " + dir + "/a.bin -o " + dir + "/x.png", "give either a texture NAME, --source"},
        {"park.ptx -o " + dir + "/x.jpg", "-o wants a .png, .raw, .ptx.txt or .bin file"},
        {"park.ptx", "-o wants a .png, .raw, .ptx.txt or .bin file"},
        {"nosuch.ptx -o " + dir + "/x.png", "no texture 'nosuch.ptx'"},
        {"park.ptx plasma.ptx -o " + dir + "/x.png", "unexpected argument plasma.ptx"},
    };
    for (const auto& [arguments, message] : cases) {
        CommandResult result = runCommand(tool() + " texture " + arguments);
        EXPECT_EQ(exitCode(result), 2) << arguments;
        EXPECT_NE(result.output.find(message), std::string::npos) << arguments << ":\n" << result.output;
    }
}

TEST(TexturesCommand, WritesEveryTextureAndAContactSheetOfTwoByTwoTiles)
{
    const std::string dir = makeScratchDir();
    CommandResult result = runCommand(tool() + " textures -o " + dir + "/out --mirror");
    ASSERT_EQ(exitCode(result), 0) << result.output;
    int sw = 0, sh = 0;
    const std::vector<uint8_t> sheet = readPng(dir + "/out/contact-sheet.png", &sw, &sh);
    ASSERT_GT(sw, 5 * 512);
    ASSERT_GT(sh, 5 * 512);
    // Sheet layout: 5 columns of 512-pixel cells, 16 pixels apart, labels under each.
    const int labelHeight = 24;
    for (int i = 0; i < 25; ++i) {
        // Sheet cells follow directory row order, so i is both the row here and the cell number
        // below.
        const std::string name = textureDirectory.rows[i].name;
        int w = 0, h = 0;
        // Dropping the last four characters removes the suffix: park.ptx is looked up as park.png.
        const std::vector<uint8_t> single = readPng(dir + "/out/" + name.substr(0, name.size() - 4) + ".png", &w, &h);
        ASSERT_EQ(w, 256) << name;
        ASSERT_EQ(h, 256) << name;
        // Cell 7 is column 2 of row 1: left is 16 + 2 * 528 = 1072 and top is 16 + 552 = 568.
        const int left = 16 + i % 5 * (512 + 16), top = 16 + i / 5 * (512 + labelHeight + 16);
        bool tiled = true;
        // The remainders wrap the 256-pixel image across the 512-pixel cell, so cell column 300 is
        // checked against image column 44. The first mismatch ends the scan.
        for (int y = 0; y < 512 && tiled; ++y)
            for (int x = 0; x < 512 && tiled; ++x)
                for (int c = 0; c < 3; ++c)
                    if (sheet[(size_t(top + y) * sw + size_t(left + x)) * 3 + c] != single[((y % 256) * 256 + x % 256) * 3 + c])
                        tiled = false;
        EXPECT_TRUE(tiled) << name << " is not its image tiled 2 x 2 on the sheet";
        // Counts bright pixels, by their red byte, in the 24-row strip under the cell. This shows
        // that something is drawn there, not that the text is right.
        int labelPixels = 0;
        for (int y = top + 512; y < top + 512 + labelHeight; ++y)
            for (int x = left; x < left + 512; ++x)
                if (sheet[(size_t(y) * sw + size_t(x)) * 3] > 200) ++labelPixels;
        EXPECT_GT(labelPixels, 20) << name << " has no label";
    }
    // --mirror applies the loader's mirroring to the lettered textures only.
    int w = 0, h = 0;
    const std::vector<uint8_t> park = readPng(dir + "/out/park.png", &w, &h);
    ASSERT_EQ(exitCode(runCommand(tool() + " texture park.ptx -o " + dir + "/park.png --mirror")), 0);
    EXPECT_EQ(readPng(dir + "/park.png", &w, &h), park);
    const std::vector<uint8_t> plasma = readPng(dir + "/out/plasma.png", &w, &h);
    ASSERT_EQ(exitCode(runCommand(tool() + " texture plasma.ptx -o " + dir + "/plasma.png")), 0);
    EXPECT_EQ(readPng(dir + "/plasma.png", &w, &h), plasma);
}

}   // namespace
