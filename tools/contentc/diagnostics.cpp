/*
 * Formats each error as "file:line: message", without the line when it is not positive, keeps it
 * in messages and prints it if echo is set.
 */
#include "tools/contentc/contentc.h"

#include <cstdio>

void Diagnostics::error(const std::string& file, int line, const std::string& message)
{
    std::string text = line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
    if (echo) std::fprintf(stderr, "%s\n", text.c_str());
    messages.push_back(text);
}
