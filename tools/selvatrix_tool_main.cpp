// selvatrix-tool COMMAND [ARGS]: see --help.
#include "platform/platform.h"
#include "tools/tool.h"

#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

extern double toolStartSeconds;   // in the tool library, so tests can link every command

static void printHelp(FILE* out)
{
    std::fprintf(out, "usage: selvatrix-tool COMMAND [ARGS]   (COMMAND --help: its options and their defaults)\n\ncommands:\n");
    for (int i = 0; i < toolCommandCount; ++i)
        std::fprintf(out, "  %-9s %s\n  %-9s   %s\n", toolCommands[i].name, toolCommands[i].usage, "",
                     toolCommands[i].summary);
}

int main(int argc, char** argv)
{
    // Taken first, before any other work of the tool.
    toolStartSeconds = platformSeconds();
    installToolSignalHandlers();
#ifdef _WIN32
    // Lines end in \n on every system, for the scripts that read them.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (argc < 2) {
        printHelp(stderr);
        // A missing or unknown command prints the help on stderr and exits with 2; help that was
        // asked for goes to stdout and exits with 0.
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        printHelp(stdout);
        return 0;
    }
    for (int i = 0; i < toolCommandCount; ++i) {
        if (std::strcmp(argv[1], toolCommands[i].name) != 0) continue;
        // Checked before run, so asking for help never starts the command. Only the first argument
        // after the name counts here; a later --help reaches the command itself.
        if (argc > 2 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
            std::printf("usage: selvatrix-tool %s %s\n%s\n", toolCommands[i].name, toolCommands[i].usage,
                        toolCommands[i].summary);
            if (toolCommands[i].options) std::printf("\noptions:\n%s", toolCommands[i].options);
            return 0;
        }
        // The command sees only its own arguments: `selvatrix-tool frame 10` calls run with a
        // count of 1 and "10" first. Its code is kept so that platformShutdown runs before the
        // exit, whether it succeeded or not.
        const int code = toolCommands[i].run(argc - 2, argv + 2);
        platformShutdown();
        return code;
    }
    std::fprintf(stderr, "selvatrix-tool: unknown command '%s'\n", argv[1]);
    printHelp(stderr);
    return 2;
}
