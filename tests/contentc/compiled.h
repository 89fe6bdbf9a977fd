// What a content compiler gave for one source in a test: its result, its
// bytes (a sentinel that must stay untouched on failure) and its messages.
#pragma once

#include "tools/contentc/contentc.h"

#include <cstdint>
#include <string>
#include <vector>

struct Compiled {
    bool ok;
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
};

// `compile(bytes, diag)` runs one compiler with its messages kept, not printed.
template <typename Compile>
Compiled compileQuietly(Compile compile)
{
    Diagnostics diag;
    diag.echo = false;
    Compiled result;
    result.bytes = {0xEE};
    result.ok = compile(&result.bytes, diag);
    result.messages = diag.messages;
    return result;
}

inline std::string repeated(const std::string& line, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += line + "\n";
    return out;
}
