/*
 * Turns a command's argument vector into options and operands, then hands them back as text,
 * integers or sizes. Problems travel as text in args.error instead of being printed at once:
 * parsing stops at the first, the typed readers set their own, and badArguments prints the message
 * it is given with the command's usage line. A command therefore reads its options first and tests
 * args.error before acting on the values.
 */
#include "tools/tool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

double toolStartSeconds;   // set by the tool's main; bench reports from it

static bool listed(const std::vector<std::string>& names, const char* arg)
{
    for (const std::string& n : names)
        if (n == arg) return true;
    return false;
}

ToolArgs parseToolArgs(int argc, char** argv, const std::vector<std::string>& valued,
                       const std::vector<std::string>& flags)
{
    ToolArgs args;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (listed(valued, arg)) {
            // The next argument is taken as the value whatever it looks like, so "-o -x" stores
            // "-x"; only the end of the list is an error.
            if (i + 1 >= argc) {
                args.error = std::string(arg) + " needs a value";
                return args;
            }
            args.options.push_back({arg, argv[++i]});
        } else if (listed(flags, arg)) {
            args.options.push_back({arg, ""});
        } else if (arg[0] == '-' && arg[1] != '\0' && !(arg[1] >= '0' && arg[1] <= '9')) {
            // "-1" is a (negative) number for the command to judge, not an option.
            args.error = std::string("unknown option ") + arg;
            return args;
        } else {
            args.operands.push_back(arg);
        }
    }
    return args;
}

bool hasOption(const ToolArgs& args, const char* name)
{
    for (const auto& option : args.options)
        if (option.first == name) return true;
    return false;
}

std::string optionText(const ToolArgs& args, const char* name, const std::string& fallback)
{
    // The first occurrence wins when an option is repeated.
    for (const auto& option : args.options)
        if (option.first == name) return option.second;
    return fallback;
}

long optionInteger(ToolArgs& args, const char* name, long fallback, long min, long max)
{
    if (!hasOption(args, name)) return fallback;
    std::string text = optionText(args, name);
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, since strtol would give 0 with end at the terminator. errno
    // catches overflow, and *end a tail such as the "k" of "12k".
    if (text.empty() || errno != 0 || *end != '\0' || value < min || value > max) {
        args.error = std::string(name) + " wants an integer from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not '" + text + "'";
        return fallback;
    }
    return value;
}

bool parseSize(const std::string& text, int* width, int* height)
{
    int w = 0, h = 0;
    char extra = 0;
    // The %c must stay unmatched: "64x64" converts 2 items, "64x64k" converts 3 and is refused.
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) != 2) return false;
    if (w < 1 || h < 1 || w > MaxSide || h > MaxSide) return false;
    *width = w;
    *height = h;
    return true;
}

void sizeOption(ToolArgs& args, int* width, int* height)
{
    // An earlier error is kept, and without the option the caller's width and height stand.
    if (!args.error.empty() || !hasOption(args, "--size")) return;
    const std::string text = optionText(args, "--size");
    if (!parseSize(text, width, height))
        args.error = "--size wants WxH with each side from 1 to " + std::to_string(MaxSide) +
                     ", for example 1024x768, not '" + text + "'";
}

bool hasSuffix(const std::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    // The length test comes first because size() - n is unsigned and would wrap for a shorter
    // text.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

int badArguments(const char* command, const std::string& message)
{
    std::fprintf(stderr, "selvatrix-tool %s: %s\n", command, message.c_str());
    for (int i = 0; i < toolCommandCount; ++i)
        if (std::strcmp(toolCommands[i].name, command) == 0)
            std::fprintf(stderr, "usage: selvatrix-tool %s %s\n", command, toolCommands[i].usage);
    return 2;
}
