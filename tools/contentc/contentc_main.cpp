// selvatrix-contentc KIND -o OUT.cpp [--manifest FILE] SOURCE...
// Compiles one kind of content into the C++ tables the show links.
#include "tools/contentc/contentc.h"

#include <cstdio>
#include <cstring>

// Returns 2 so that main can pass it on as the exit code for a bad command line; a failed compile
// or write exits with 1.
static int usage()
{
    std::fprintf(stderr, "usage: selvatrix-contentc KIND -o OUT.cpp [--manifest FILE] [--reference FILE]... SOURCE...\nkinds:");
    for (int i = 0; i < contentKindCount; ++i) std::fprintf(stderr, " %s", contentKinds[i].name);
    std::fprintf(stderr, "\n");
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const ContentKind* kind = nullptr;
    // contentKindCount leaves out the table's end marker, whose null name must not reach strcmp.
    for (int i = 0; i < contentKindCount; ++i)
        if (std::strcmp(contentKinds[i].name, argv[1]) == 0) kind = &contentKinds[i];
    if (!kind) {
        std::fprintf(stderr, "selvatrix-contentc: unknown kind '%s'\n", argv[1]);
        return usage();
    }
    KindJob job;
    std::string output;
    for (int i = 2; i < argc; ++i) {
        // An option matches only when a value follows it. A trailing "-o" falls through to the '-'
        // test below and is reported as unknown.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc) {
            job.manifest = argv[++i];
        } else if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc) {
            job.references.push_back(argv[++i]);
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "selvatrix-contentc: unknown option '%s'\n", argv[i]);
            return usage();
        } else {
            job.sources.push_back(argv[i]);
        }
    }
    if (output.empty()) return usage();
    Diagnostics diag;
    std::string cpp;
    // The recorded errors are checked as well as the result, so a kind that reports an error but
    // returns true still writes nothing.
    if (!kind->compile(job, &cpp, diag) || diag.failed()) {
        std::fprintf(stderr, "selvatrix-contentc: %zu error(s); nothing written\n", diag.messages.size());
        return 1;
    }
    // The output path is touched only after a successful compile, so a failed one leaves the
    // earlier file in place.
    if (!writeFileAtomically(output, cpp)) {
        std::fprintf(stderr, "selvatrix-contentc: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
