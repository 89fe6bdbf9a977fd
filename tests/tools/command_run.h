// Running the real binaries from tests: exit status and everything printed.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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
