// The song block through `assets` and `asset` of the real tool binary.
#include "content/content.h"
#include "support/support.h"
#include "tools/command_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Asks the tool to list its assets and then to write one out, and compares both answers with the
// song block linked into the test, so listing, export and embedded data must agree.
TEST(SongAsset, IsListedAndWrittenByteForByte)
{
    CommandResult list = runCommand(tool() + " assets");
    ASSERT_EQ(exitCode(list), 0) << list.output;
    const size_t kind = list.output.find("\nsong\n");
    ASSERT_NE(kind, std::string::npos) << list.output;
    // The searched text is six characters long, so this starts on the line after the kind's
    // heading: first the column heads, then the row itself.
    std::istringstream lines(list.output.substr(kind + 6));
    std::string heads, row;
    ASSERT_TRUE(std::getline(lines, heads));
    ASSERT_TRUE(std::getline(lines, row));
    std::istringstream fields(row);
    std::string number, name, records;
    unsigned size = 0;
    fields >> number >> name >> size >> records;
    EXPECT_EQ(name, "song") << row;
    EXPECT_EQ(size, unsigned(songBlockSize)) << row;

    const std::string path = makeScratchDir() + "/song.bin";
    CommandResult written = runCommand(tool() + " asset song -o " + path);
    ASSERT_EQ(exitCode(written), 0) << written.output;
    EXPECT_EQ(readFile(path), std::string(reinterpret_cast<const char*>(songBlock), size_t(songBlockSize)));
}

}   // namespace
