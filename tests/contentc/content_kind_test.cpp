// The textures and scenes kinds as the build runs them: selvatrix-contentc
// either writes the whole table or, on any error, nothing at all.
#include "support/support.h"
#include "tools/command_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// selvatrix-contentc in a scratch directory of its own.
class ContentKind : public ::testing::Test {
protected:
    // Googletest builds a new fixture object for each test, so no test sees another's files. This
    // member must stay in the base: the derived fixtures build their output path from it, which
    // works because base members are initialised first.
    std::string dir = makeScratchDir();
    std::string compiler = binaryPath("tools/contentc/selvatrix-contentc");
};

class TexturesKind : public ContentKind {
protected:
    std::string out = dir + "/textures.cpp";

    // Runs the textures kind with one fixed output and manifest path. The test must have written
    // directory.txt before the call. The sources are pasted unquoted into the command line, so
    // several paths are separated by spaces.
    CommandResult compile(const std::string& sources)
    {
        return runCommand(compiler + " textures -o " + out + " --manifest " + dir + "/directory.txt " + sources);
    }
};

class ScenesKind : public ContentKind {
protected:
    std::string out = dir + "/scenes.cpp";

    // Besides the manifest, this kind takes the texture directory's names through --reference, so
    // a test has to write both directory.txt and textures.txt first.
    CommandResult compile(const std::string& sources)
    {
        return runCommand(compiler + " scenes -o " + out + " --manifest " + dir + "/directory.txt --reference " + dir +
                          "/textures.txt " + sources);
    }
};

TEST_F(TexturesKind, WritesTheTableInManifestOrderWithAlignedBlobs)
{
    // The manifest lists b before a while the command line below passes a first, so the order
    // found in the table can come from the manifest alone.
    writeFile(dir + "/directory.txt", "b.ptx\na.ptx\n");
    writeFile(dir + "/a.ptx.txt", "invert target=0 source=0\n");                       // 5 bytes
    writeFile(dir + "/b.ptx.txt", "blur target=3 horizontal=1 vertical=2\n");          // 12 bytes
    CommandResult result = compile(dir + "/a.ptx.txt " + dir + "/b.ptx.txt");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string cpp = readFile(out);
    EXPECT_NE(cpp.find("{\"b.ptx\", textureDirectoryBlobs + 0, 12},\n    {\"a.ptx\", textureDirectoryBlobs + 12, 5},"),
              std::string::npos)
        << cpp;
    // The blobs take 12 + 5 = 17 bytes, yet the array has 20: the 5 bytes of a.ptx are padded to
    // 8, while the size in its row stays 5.
    EXPECT_NE(cpp.find("textureDirectoryBlobs[20]"), std::string::npos) << cpp;
}

TEST_F(TexturesKind, AnyErrorLeavesThePreviousTableUntouched)
{
    struct Case {
        const char* what;
        std::string manifest;
        std::string good;      // source of a.ptx
        std::string sources;   // file names after the manifest
        std::string message;
    };
    // Each message is the full report, with its path and, where there is one, its line. A manifest
    // fault is reported against directory.txt and a bad record against its own source.
    const std::vector<Case> cases = {
        {"bad record", "a.ptx\n", "invert target=0 source=0\nblur target=0\n", "a.ptx.txt",
         dir + "/a.ptx.txt:2: 'blur' needs the field 'horizontal'"},
        {"row without a source", "a.ptx\nmissing.ptx\n", "invert target=0 source=0\n", "a.ptx.txt",
         dir + "/directory.txt:2: no source missing.ptx.txt for 'missing.ptx'"},
        {"source the directory does not list", "a.ptx\n", "invert target=0 source=0\n", "a.ptx.txt stray.ptx.txt",
         dir + "/stray.ptx.txt: not listed in " + dir + "/directory.txt"},
        {"duplicate row", "a.ptx\na.ptx\n", "invert target=0 source=0\n", "a.ptx.txt",
         dir + "/directory.txt:2: duplicate name 'a.ptx' (first on line 1)"},
    };
    for (const Case& c : cases) {
        // The marker is written anew in each round, so the check at the end of the loop speaks for
        // this case and not for an earlier one.
        writeFile(out, "previous table");
        writeFile(dir + "/directory.txt", c.manifest);
        writeFile(dir + "/a.ptx.txt", c.good);
        // The stray source exists in every round but is passed in just one, so that case fails for
        // not being listed and not because the file cannot be opened.
        writeFile(dir + "/stray.ptx.txt", "invert target=0 source=0\n");
        std::string paths;
        std::istringstream names(c.sources);
        for (std::string name; names >> name;) paths += dir + "/" + name + " ";
        CommandResult result = compile(paths);
        EXPECT_NE(result.status, 0) << c.what;
        // The added line feed pins the end of the report: a message with more text after the
        // expected words would fail.
        EXPECT_NE(result.output.find(c.message + "\n"), std::string::npos) << c.what << ":\n" << result.output;
        EXPECT_NE(result.output.find("nothing written"), std::string::npos) << c.what;
        EXPECT_EQ(readFile(out), "previous table") << c.what;
    }
}

TEST_F(ScenesKind, WritesTheTableInManifestOrderAndChecksTextureNames)
{
    writeFile(dir + "/directory.txt", "b.scn\na.scn\n");
    writeFile(dir + "/textures.txt", "# rows\nwall.ptx\n");
    writeFile(dir + "/a.scn.txt", "other type=3 object=0\n");   // 8 bytes stored
    writeFile(dir + "/b.scn.txt", "box object=0 countU=1 countV=1\nmaterial object=0 baseTexture=wall.ptx\n");
    CommandResult result = compile(dir + "/a.scn.txt " + dir + "/b.scn.txt");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string cpp = readFile(out);
    // Scene rows give the padded size: both 80 and 8 are multiples of 8, so a.scn starts right
    // where b.scn ends.
    EXPECT_NE(cpp.find("{\"b.scn\", sceneDirectoryBlobs + 0, 80},\n    {\"a.scn\", sceneDirectoryBlobs + 80, 8},"),
              std::string::npos)
        << cpp;

    writeFile(out, "previous table");
    writeFile(dir + "/textures.txt", "floor.ptx\n");
    result = compile(dir + "/a.scn.txt " + dir + "/b.scn.txt");
    EXPECT_NE(exitCode(result), 0);
    EXPECT_NE(result.output.find(dir + "/b.scn.txt:2: texture 'wall.ptx' is not in the texture directory"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(readFile(out), "previous table");

    // The command is spelled out here because the fixture's compile() always passes --reference,
    // and this run must lack it.
    result = runCommand(compiler + " scenes -o " + out + " --manifest " + dir + "/directory.txt " + dir + "/a.scn.txt");
    EXPECT_NE(exitCode(result), 0);
    EXPECT_NE(result.output.find("needs --manifest with the directory's rows and --reference with the textures'"),
              std::string::npos)
        << result.output;
}

}   // namespace
