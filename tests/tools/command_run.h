// Running the real binaries from tests: exit status and everything printed.
#pragma once

#include "support/support.h"
#include "texgen/texgen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct CommandResult {
    int status;           // as `pclose` gives it; 0 is success
    std::string output;   // stdout and stderr together
};

inline CommandResult runCommand(const std::string& command)
{
    CommandResult result{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

// Runs one command function of the tool in this process; `args` are what
// follows the command's name on the command line.
inline int runInProcess(int (*command)(int, char**), std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return command(int(argv.size()), argv.data());
}

inline int exitCode(const CommandResult& result) { return result.status >= 0 ? (result.status >> 8) & 0xFF : -1; }

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string tool() { return binaryPath("tools/selvatrix-tool"); }
// Commands that make a GL context: the GL driver is unloaded when the context
// goes, so leak reports from inside it cannot be attributed or suppressed by
// name in a sanitizer build; leak checking stays on for everything else.
inline std::string glTool() { return "ASAN_OPTIONS=detect_leaks=0 " + tool(); }

// One row of the `assets` listing: number, name, blob size, record count.
inline void expectListedRow(const std::string& line, int number, const AssetEntry& row)
{
    std::istringstream fields(line);
    int listedNumber = -1, records = -1;
    std::string name;
    unsigned size = 0;
    fields >> listedNumber >> name >> size >> records;
    EXPECT_EQ(listedNumber, number) << line;
    EXPECT_EQ(name, row.name) << line;
    EXPECT_EQ(size, row.size) << line;
    EXPECT_EQ(records, row.blob[1]) << line;
}
