// The scene directory in `assets` and `asset`, and the review `sheet`, over
// the real tool binary.
#include "content/content.h"
#include "support/support.h"
#include "tools/command_run.h"
#include "tools/tool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// Checks the scene rows of `assets` and the layout of the contact sheet that `sheet` writes. The
// listing is entered at the scene heading, and each row is matched with its table entry and then
// extracted and compared. The sheet test draws one frame separately and looks for the same pixels
// in the first cell, then looks for label pixels under the cells. The refusals need only the exit
// code and the message.
TEST(SceneAssets, ListedAfterTheTexturesAndWrittenByteForByte)
{
    CommandResult list = runCommand(tool() + " assets");
    ASSERT_EQ(exitCode(list), 0) << list.output;
    const size_t at = list.output.find("\nscene directory\n");
    ASSERT_NE(at, std::string::npos) << list.output;
    // 17 is the length of the heading with its two newlines, 1 + 15 + 1, so reading starts at the
    // column heads.
    std::istringstream lines(list.output.substr(at + 17));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));   // column heads
    const std::string dir = makeScratchDir();
    for (int i = 0; i < 4; ++i) {
        const AssetEntry& row = sceneDirectory.rows[i];
        ASSERT_TRUE(std::getline(lines, line)) << "row " << i;
        expectListedRow(line, i, row);

        CommandResult one = runCommand(tool() + " asset " + row.name + " -o " + dir + "/scene.bin");
        ASSERT_EQ(exitCode(one), 0) << one.output;
        EXPECT_EQ(readFile(dir + "/scene.bin"), std::string(reinterpret_cast<const char*>(row.blob), row.size));
    }
}

TEST(SheetCommand, LaysFramesOutInClockOrderWithTheirClocks)
{
    const std::string dir = makeScratchDir();
    // Both ends count: from 7000 to 18000 in steps of 1000 is twelve frames.
    CommandResult sheet =
        runCommand(glTool() + " sheet -o " + dir + "/sheet.png --size 40x30 --from 7000 --to 18000 --step 1000");
    ASSERT_EQ(exitCode(sheet), 0) << sheet.output;
    CommandResult frame = runCommand(glTool() + " frame --ms 7000 --size 40x30 -o " + dir + "/frame.png");
    ASSERT_EQ(exitCode(frame), 0) << frame.output;
    std::vector<uint8_t> grid, first;
    int width = 0, height = 0, fw = 0, fh = 0;
    ASSERT_TRUE(readPngRGB(dir + "/sheet.png", &grid, &width, &height));
    ASSERT_TRUE(readPngRGB(dir + "/frame.png", &first, &fw, &fh));
    // Twelve frames, ten to a row: cells of 44 x (30 + 13) pixels.
    EXPECT_EQ(width, 10 * 44);
    // Twelve frames need a second row although it holds only two of them, so the height is 86.
    EXPECT_EQ(height, 2 * 43);
    // The first cell is the frame the show draws first at 7000 ms.
    int differing = 0;
    // The 40-pixel frame sits in a cell 44 wide, so it starts 2 pixels in from the left and at the
    // very top. Frame pixel (0, 0) is therefore sheet pixel (2, 0), and each of the three colour
    // bytes must match.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                differing += grid[(size_t(y) * width + 2 + x) * 3 + c] != first[(size_t(y) * 40 + x) * 3 + c];
    EXPECT_EQ(differing, 0);
    // A label under every used cell, none under the unused ones of the last row.
    auto labelInk = [&](int cell) {
        int lit = 0;
        const int x0 = (cell % 10) * 44, y0 = (cell / 10) * 43 + 30;
        for (int y = y0; y < y0 + 13; ++y)
            for (int x = x0; x < x0 + 44; ++x) lit += grid[(size_t(y) * width + x) * 3] > 200;
        return lit;
    };
    for (int cell = 0; cell < 12; ++cell) EXPECT_GT(labelInk(cell), 10) << "cell " << cell;
    // Cells 12 to 19 fill up the second row, and their strips must hold no bright pixel at all.
    for (int cell = 12; cell < 20; ++cell) EXPECT_EQ(labelInk(cell), 0) << "cell " << cell;
}

TEST(SheetCommand, RefusesBadArgumentsWithExitCodeTwo)
{
    const std::string dir = makeScratchDir();
    struct Case {
        std::string arguments;
        std::string message;
    };
    // 8192x8192 is a well-formed size, refused for the sheet it leads to: ten such cells side by
    // side would be 10 x 8196 = 81960 pixels wide. "0x10" asks for a width of 0.
    const Case cases[] = {
        {"", "-o wants a .png file"},
        {"-o " + dir + "/s.jpg", "-o wants a .png file"},
        {"-o " + dir + "/s.png --size 0x10", "--size wants WxH"},
        {"-o " + dir + "/s.png --from 9000 --to 8000", "--to comes before --from"},
        {"-o " + dir + "/s.png --step 0", "--step wants an integer from 1"},
        {"-o " + dir + "/s.png --size 8192x8192", "the sheet would be too large"},
        {"-o " + dir + "/s.png extra", "unexpected argument extra"},
    };
    for (const Case& c : cases) {
        CommandResult result = runCommand(tool() + " sheet " + c.arguments);
        EXPECT_EQ(exitCode(result), 2) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << ":\n" << result.output;
    }
}
