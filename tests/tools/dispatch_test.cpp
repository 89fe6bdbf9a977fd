// The tool's command dispatch and the `frame` command, over the real binary:
// help, unknown commands and bad arguments end with a message and code 2;
// a good `frame` writes a PNG of the asked size.
#include "support/support.h"
#include "tools/command_run.h"
#include "tools/tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>

namespace {
// Checks the tool from outside through exit codes, printed text and the files left behind. Tables
// of argument strings drive the refusals, and this helper confirms that a refused `frame` left no
// file. The successful frames are decoded again to check their size and that they are not mostly
// black. Commands expected to draw go through glTool(), the refused ones through tool().
bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
}

TEST(ToolDispatch, HelpUnknownAndMissingCommands)
{
    struct Case {
        std::string arguments;
        int code;
        std::string message;
    };
    // The usage text appears with both codes: 0 when help was asked for, 2 when the command is
    // missing. The empty case leaves only a trailing space, which the shell drops, so the tool
    // gets no arguments.
    const Case cases[] = {
        {"", 2, "usage: selvatrix-tool COMMAND"},
        {"bogus", 2, "unknown command 'bogus'"},
        {"--frame", 2, "unknown command '--frame'"},
        {"--help", 0, "usage: selvatrix-tool COMMAND"},
        {"frame --help", 0, "usage: selvatrix-tool frame --ms T [--size WxH] -o FILE.png"},
    };
    for (const Case& c : cases) {
        CommandResult result = runCommand(tool() + " " + c.arguments);
        EXPECT_EQ(exitCode(result), c.code) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << ":\n" << result.output;
    }
    // The help names every command.
    const std::string help = runCommand(tool() + " --help").output;
    // Two spaces before the name and one after tie the match to an entry of the command list, not
    // to the same word inside a description.
    for (int i = 0; i < toolCommandCount; ++i)
        EXPECT_NE(help.find(std::string("  ") + toolCommands[i].name + " "), std::string::npos) << toolCommands[i].name;
}

TEST(FrameCommand, RefusesBadArgumentsWithExitCodeTwo)
{
    const std::string dir = makeScratchDir();
    const std::string png = dir + "/f.png";
    struct Case {
        std::string arguments;
        std::string message;
    };
    // 4294967296 is 2^32, one more than an unsigned 32-bit clock can hold, so it must be refused
    // and not wrap to 0. "0x10" has the WxH shape but a width of 0.
    const Case cases[] = {
        {"-o " + png, "--ms is required"},
        {"--ms abc -o " + png, "--ms wants an integer"},
        {"--ms -1 -o " + png, "--ms wants an integer"},
        {"--ms 4294967296 -o " + png, "--ms wants an integer"},
        {"--ms 7000 --size 10 -o " + png, "--size wants WxH"},
        {"--ms 7000 --size 0x10 -o " + png, "--size wants WxH"},
        {"--ms 7000", "-o wants a .png file"},
        {"--ms 7000 -o " + dir + "/f.jpg", "-o wants a .png file"},
        {"--ms 7000 -o " + png + " extra", "unexpected argument extra"},
    };
    for (const Case& c : cases) {
        CommandResult result = runCommand(tool() + " frame " + c.arguments);
        EXPECT_EQ(exitCode(result), 2) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << ":\n" << result.output;
        // A refusal must print the command's own usage as well as the specific message.
        EXPECT_NE(result.output.find("usage: selvatrix-tool frame"), std::string::npos) << c.arguments;
    }
    // The cases share these two output paths, so one check after the loop covers them all.
    EXPECT_FALSE(exists(png));
    EXPECT_FALSE(exists(dir + "/f.jpg"));
}

TEST(FrameCommand, WritesThePngOfTheShowFrame)
{
    const std::string dir = makeScratchDir();
    // A scene frame fills the picture; a clock past the end still draws one.
    for (const char* ms : {"30000", "112001"}) {
        SCOPED_TRACE(ms);
        const std::string png = dir + "/f" + ms + ".png";
        CommandResult result = runCommand(glTool() + " frame --ms " + ms + " --size 64x48 -o " + png);
        ASSERT_EQ(exitCode(result), 0) << result.output;
        std::vector<uint8_t> rgb;
        int width = 0, height = 0;
        ASSERT_TRUE(readPngRGB(png, &rgb, &width, &height));
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 48);
        // This counts zero bytes, not black pixels: 64 x 48 x 3 is 9216 bytes, so fewer than 4608
        // may be zero. A blank black picture has the right size but fails here.
        const size_t black = size_t(std::count(rgb.begin(), rgb.end(), uint8_t(0)));
        EXPECT_LT(black, rgb.size() / 2);
    }
    // Valid arguments with a directory that does not exist give code 1, the failure to write.
    CommandResult unwritable = runCommand(glTool() + " frame --ms 0 --size 8x8 -o " + dir + "/no/such/f.png");
    EXPECT_EQ(exitCode(unwritable), 1) << unwritable.output;
}
