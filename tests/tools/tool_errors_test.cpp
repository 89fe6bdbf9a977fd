// What the person at the keyboard sees when a command cannot do its work,
// over the real tool binary: one line naming what failed and why, the exit
// code, and no output file, whole or partial, left behind.
#include "support/support.h"
#include "tools/command_run.h"
#include "tools/tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

// Every entry of a directory, hidden ones included.
std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, the same as an empty one.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, so the names are sorted to let two listings be compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// Each name is followed by a space, the last one included, so expected strings must end in a space
// too.
std::string joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& n : names) all += n + " ";
    return all;
}

// Counts newline characters, so a last line without one is not counted.
size_t lineCount(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Points each command at an output it cannot create, then checks the exit code, the message and
// that the scratch directory still holds the same names as before.
TEST(ToolOutputs, EveryWritingCommandNamesWhatItCannotWriteAndLeavesNothing)
{
    const std::string dir = makeScratchDir();
    // Inputs for the commands that read one.
    ASSERT_EQ(exitCode(runCommand(tool() + " xm -o " + dir + "/song.xm")), 0);
    ASSERT_EQ(exitCode(runCommand(tool() + " asset patch1 -o " + dir + "/patch.bin")), 0);
    // A directory with an image's name, for the last case, where the output path exists but cannot
    // be a file.
    ASSERT_EQ(exitCode(runCommand("mkdir " + dir + "/shot.png")), 0);
    // Taken once the inputs exist and before any case runs. An input added later than this would
    // count as something left behind.
    const std::vector<std::string> inputs = entries(dir);
    // This path is never created here, and it lies inside dir, so a command that made it would
    // show up as an extra entry.
    const std::string missing = dir + "/missing";
    struct Case {
        std::string arguments;
        std::string message;   // the whole line after "selvatrix-tool "
    };
    const Case cases[] = {
        {"frame --ms 30000 --size 8x8 -o " + missing + "/f.png", "frame: cannot write " + missing + "/f.png"},
        {"sheet --size 16x12 -o " + missing + "/s.png", "sheet: cannot write " + missing + "/s.png"},
        {"texture park.ptx -o " + missing + "/t.png", "texture: cannot write " + missing + "/t.png"},
        {"textures -o " + missing + "/all", "textures: cannot make " + missing + "/all"},
        {"credits -o " + missing, "credits: cannot write " + missing + "/page1.png"},
        {"asset song -o " + missing + "/s.bin", "asset: cannot write " + missing + "/s.bin"},
        {"song -o " + missing + "/s.wav", "song: cannot write " + missing + "/s.wav"},
        // The second output is checked before the first is written: no s.wav appears.
        {"song -o " + dir + "/s.wav --clock " + missing + "/c.csv", "song: cannot write " + missing + "/c.csv"},
        {"module --file " + dir + "/song.xm -o " + dir + "/m.wav --clock " + missing + "/c.csv",
         "module: cannot write " + missing + "/c.csv"},
        {"xm -o " + missing + "/s.xm", "xm: cannot write " + missing + "/s.xm"},
        {"sample 1 -o " + missing + "/s.wav", "sample: cannot write " + missing + "/s.wav"},
        {"patch --file " + dir + "/patch.bin -o " + missing + "/p.raw", "patch: cannot write " + missing + "/p.raw"},
        {"video --size 16x16 --seconds 1 -o " + missing + "/v.mp4", "video: cannot write " + missing + "/v.mp4"},
        {"frame --ms 0 --size 8x8 -o " + dir + "/shot.png", "frame: cannot write " + dir + "/shot.png: it is a directory"},
    };
    for (const Case& c : cases) {
        // Adds the arguments to any failure reported in this round of the loop.
        SCOPED_TRACE(c.arguments);
        const CommandResult result = runCommand(glTool() + " " + c.arguments);
        EXPECT_EQ(exitCode(result), 1) << result.output;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. Whatever follows the path, such as the system's reason, is left open.
        EXPECT_EQ(result.output.rfind("selvatrix-tool " + c.message, 0), 0u) << result.output;
        // A usage text or a second message after the first would raise the count.
        EXPECT_EQ(lineCount(result.output), 1u) << result.output;
        // Compared after each case, so a leftover is first reported under the command that made
        // it.
        EXPECT_EQ(entries(dir), inputs) << "left behind: " << joined(entries(dir));
    }
}

// The shell starts the render in the background and polls for a large enough temporary, up to 500
// times with 0.02 s between tries, about ten seconds. It then lists the directory, sends the
// interrupt and prints the exit status it waited for.
TEST(ToolOutputs, AnInterruptedRenderLeavesNoPartialFile)
{
    const std::string dir = makeScratchDir();
    // An hour of song takes seconds to render: interrupted once its temporary
    // holds some of it, the tool removes it and ends by the signal.
    const CommandResult result = runCommand(
        "cd " + dir + " && { " + tool() + " song --seconds 3600 -o long.wav & pid=$!; " +
        "for i in $(seq 500); do [ -n \"$(find . -name '.long.partial-*' -size +1000k)\" ] && break; sleep 0.02; done; " +
        "echo \"partial $(ls -A)\"; kill -INT $pid; wait $pid; echo \"status $?\"; }");
    // The listing was printed before the signal, so this proves a partial file existed at that
    // moment. Without it, the empty directory below would prove nothing about the cleanup.
    EXPECT_NE(result.output.find("partial .long.partial-"), std::string::npos) << result.output;
    // A shell reports a process ended by a signal as 128 plus the signal's number, and SIGINT is
    // 2.
    EXPECT_NE(result.output.find("status 130"), std::string::npos) << result.output;
    EXPECT_TRUE(entries(dir).empty()) << "left behind: " << joined(entries(dir));
}

// Code 2 is expected where the arguments themselves are refused, code 1 where they are well formed
// but the named input cannot be used.
TEST(ToolMessages, SayWhatIsWrongWithTheToolsName)
{
    const std::string dir = makeScratchDir();
    // The raw song block serves as an input that exists and can be read but that the module
    // command must reject.
    ASSERT_EQ(exitCode(runCommand(tool() + " asset song -o " + dir + "/song.bin")), 0);
    struct Case {
        std::string arguments;
        int code;
        std::string message;
    };
    // The clock case uses 112021, one past the last accepted value of 112020, so it checks the
    // exact edge of the range.
    const Case cases[] = {
        {"sample -1 -o " + dir + "/s.wav", 2, "selvatrix-tool sample: the instrument number must be an integer from 0, not '-1'"},
        {"frame --ms 0 --size 99999x99999 -o " + dir + "/f.png", 2,
         "selvatrix-tool frame: --size wants WxH with each side from 1 to 8192, for example 1024x768, not '99999x99999'"},
        {"texture --source " + dir + "/nosuch.ptx.txt -o " + dir + "/t.png", 1,
         "selvatrix-tool texture: cannot read " + dir + "/nosuch.ptx.txt: No such file or directory"},
        {"frame --ms 112021 -o " + dir + "/f.png", 2,
         "selvatrix-tool frame: --ms 112021 is after the show, which runs from 0 to 112020 ms of song clock"},
        {"module --file " + dir + "/song.bin -o " + dir + "/m.wav", 1,
         "selvatrix-tool module: " + dir + "/song.bin is neither an Extended Module file nor a module stream with its "
         "sample data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = runCommand(glTool() + " " + c.arguments);
        EXPECT_EQ(exitCode(result), c.code) << result.output;
        EXPECT_EQ(result.output.rfind(c.message, 0), 0u) << result.output;
    }
    // Checked once after all the cases: the input made above is the one file left, so no case
    // wrote its output.
    EXPECT_EQ(joined(entries(dir)), "song.bin ");
}

TEST(ToolHelp, EachCommandsHelpShowsItsOptionsWithTheirDefaults)
{
    // The fragments include the column spacing and the default values, so a change to either in
    // the help text must be repeated here.
    const struct {
        const char* command;
        const char* shows;
    } cases[] = {
        {"frame", "--size WxH    frame size, each side 1 to 8192 (default 1024x768)"},
        {"sheet", "--step MS     clock between frames (default 1000)"},
        {"video", "--fps N       frames per second, 1 to 240 (default 60)"},
        {"song", "(default: once through, to the block where it starts again, 115.1 s)"},
        {"module", "--blocks N    render N blocks of 884 frames (default: once through, at most ten minutes)"},
        {"music-bench", "--rounds N    renders of each player, 1 to 1000 (default 7)"},
    };
    for (const auto& c : cases) {
        const CommandResult result = runCommand(tool() + " " + c.command + " --help");
        EXPECT_EQ(exitCode(result), 0) << c.command;
        EXPECT_NE(result.output.find(c.shows), std::string::npos) << c.command << ":\n" << result.output;
    }
    // Every command that takes options lists them.
    for (int i = 0; i < toolCommandCount; ++i) {
        // Commands with a null options text have no such section to look for. The rest come from
        // the tool's own table, so a newly added command is covered without a change here.
        if (!toolCommands[i].options) continue;
        const CommandResult result = runCommand(tool() + " " + toolCommands[i].name + " --help");
        // The newlines on both sides require the heading to stand on a line of its own.
        EXPECT_NE(result.output.find("\noptions:\n"), std::string::npos) << toolCommands[i].name;
    }
}
