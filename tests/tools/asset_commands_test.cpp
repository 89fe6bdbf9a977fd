// `assets` and `asset` over the real tool binary.
#include "content/content.h"
#include "support/support.h"
#include "tools/command_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Holds what the tool prints and writes against the content tables linked into the test, so a
// changed table needs no edit here. The listing test reads texture rows in table order, then
// searches the whole text for patches. The extraction test writes each chosen asset to a scratch
// file and reads it back. The last test separates refused arguments, code 2, from a failed write,
// code 1.
TEST(AssetsCommand, ListsEveryTextureRowWithItsSizeAndRecordCount)
{
    CommandResult result = runCommand(tool() + " assets");
    ASSERT_EQ(exitCode(result), 0) << result.output;
    std::istringstream lines(result.output);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "texture directory");
    ASSERT_TRUE(std::getline(lines, line));   // column heads
    for (int i = 0; i < 25; ++i) {
        const AssetEntry& row = textureDirectory.rows[i];
        ASSERT_TRUE(std::getline(lines, line)) << "row " << i;
        expectListedRow(line, i, row);
    }
    // Then the patch table, by instrument number.
    const std::string listing = result.output;
    for (int i = 0; i < PatchTableSize; ++i) {
        // The spaces on both sides keep " patch1 " from matching inside the row of patch10.
        const std::string name = " patch" + std::to_string(i) + " ";
        // Checked both ways: a filled slot must be listed and a null slot must not.
        EXPECT_EQ(listing.find(name) != std::string::npos, patchTable[i] != nullptr) << name;
    }
}

TEST(AssetCommand, WritesTheEmbeddedBlobByteForByte)
{
    const std::string dir = makeScratchDir();
    for (const char* name : {"plasma.ptx", "park.ptx", "orv.ptx"}) {
        const AssetEntry* row = findAsset(textureDirectory, name);
        ASSERT_NE(row, nullptr);
        CommandResult result = runCommand(tool() + " asset " + name + " -o " + dir + "/out.bin");
        ASSERT_EQ(exitCode(result), 0) << result.output;
        // The size is passed to the string because a blob may hold zero bytes, where a plain C
        // string would stop.
        EXPECT_EQ(readFile(dir + "/out.bin"), std::string(reinterpret_cast<const char*>(row->blob), row->size)) << name;
    }
    int patches = 0;
    for (int i = 0; i < PatchTableSize; ++i) {
        if (!patchTable[i]) continue;
        ++patches;
        const std::string name = "patch" + std::to_string(i);
        CommandResult result = runCommand(tool() + " asset " + name + " -o " + dir + "/out.bin");
        ASSERT_EQ(exitCode(result), 0) << result.output;
        // Patches carry no size of their own in patchTable, so patchSizes at the same index gives
        // the length.
        EXPECT_EQ(readFile(dir + "/out.bin"), std::string(reinterpret_cast<const char*>(patchTable[i]), patchSizes[i]))
            << name;
    }
    // With an entirely null table the loop would skip each slot and pass without testing anything.
    EXPECT_GT(patches, 0);
}

TEST(AssetCommand, RefusesBadArgumentsWithExitCodeTwo)
{
    const std::string dir = makeScratchDir();
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"nosuch.ptx -o " + dir + "/x.bin", "no embedded asset 'nosuch.ptx'"},
        {"park.ptx", "-o FILE is required"},
        {"-o " + dir + "/x.bin", "give one asset name"},
        {"park.ptx plasma.ptx -o " + dir + "/x.bin", "give one asset name"},
    };
    for (const Case& c : cases) {
        CommandResult result = runCommand(tool() + " asset " + c.arguments);
        EXPECT_EQ(exitCode(result), 2) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << ":\n" << result.output;
    }
    // The arguments are well formed here and only the directory is missing, hence 1 and not 2.
    CommandResult unwritable = runCommand(tool() + " asset park.ptx -o " + dir + "/missing/dir/x.bin");
    EXPECT_EQ(exitCode(unwritable), 1) << unwritable.output;
}

}   // namespace
