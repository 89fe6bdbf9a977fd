// Files the tool writes appear whole or not at all. Each one is written under
// a temporary name in its own directory (so the rename stays on one file
// system) and renamed into place once complete. A failure removes the
// temporary; so does an interrupt, from a signal handler that only calls
// unlink on the paths registered here.
#include "tools/tool.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <random>
#endif

namespace {

// The files an interrupt removes: temporaries of outputs and scratch files.
constexpr int MaxRemovals = 32;
struct Removal {
    std::atomic<bool> used;
    char path[PATH_MAX];
};
Removal removals[MaxRemovals];

std::atomic<bool> stopGently;
std::atomic<bool> interrupted;

int registerRemoval(const std::string& path)
{
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < MaxRemovals; ++i) {
        if (removals[i].used.load()) continue;
        std::memcpy(removals[i].path, path.c_str(), path.size() + 1);
        removals[i].used.store(true);
        return i;
    }
    return -1;   // more than the table holds: still written safely, only not removed on an interrupt
}

void unregisterRemoval(int slot)
{
    if (slot >= 0) removals[slot].used.store(false);
}

void removeAllRegistered()
{
    for (Removal& removal : removals)
        if (removal.used.load()) unlink(removal.path);
}

void onInterrupt(int signalNumber)
{
    if (stopGently.load() && !interrupted.exchange(true)) return;   // the command stops at its next step
    removeAllRegistered();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

#ifndef _WIN32
// The file mode a plain fopen would give: 0666 less the umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
#endif

#ifdef _WIN32
constexpr const char* Separators = "/\\";   // and a drive's "Z:" stays with the directory
#else
constexpr const char* Separators = "/";
#endif

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of(Separators);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.find_last_of(Separators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a file from a mkstemps pattern; the path it got, or "" with the reason.
std::string createFromPattern(std::string pattern, int suffixLength, std::string* reason)
{
#ifdef _WIN32
    // No mkstemps: the six X before the suffix become random letters, and the
    // file is made only if no file of that name is there.
    std::random_device random;
    const size_t at = pattern.size() - size_t(suffixLength) - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = 0; i < 6; ++i) pattern[at + i] = char('a' + random() % 26);
        const int fd = open(pattern.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_BINARY, 0666);
        if (fd >= 0) {
            close(fd);
            return pattern;
        }
        if (errno != EEXIST) break;
    }
    *reason = std::strerror(errno);
    return "";
#else
    const int fd = mkstemps(pattern.data(), suffixLength);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return "";
    }
    fchmod(fd, newFileMode());
    close(fd);
    return pattern;
#endif
}

}  // namespace

bool openOutputFile(const std::string& path, OutputFile* file, std::string* reason)
{
    *file = OutputFile{path, "", -1};
    if (path.empty() || std::strchr(Separators, path.back())) {
        *reason = "not a file name";
        return false;
    }
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        *reason = "it is a directory";
        return false;
    }
    // Hidden, and with the output's own suffix kept last, for writers that go by it.
    const std::string name = nameOf(path);
    const size_t dot = name.find('.', 1);
    const std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const std::string pattern = directoryOf(path) + "/." + stem + ".partial-XXXXXX" + suffix;
    file->temporary = createFromPattern(pattern, int(suffix.size()), reason);
    if (file->temporary.empty()) return false;
    file->slot = registerRemoval(file->temporary);
    return true;
}

bool closeOutputFile(OutputFile* file, bool written, std::string* reason)
{
    if (file->temporary.empty()) return false;
    bool placed = false;
    if (written) {
        // Replaces a file already there, on Windows too (where rename would refuse).
        std::error_code error;
        std::filesystem::rename(file->temporary, file->path, error);
        placed = !error;
        if (!placed) *reason = error.message();
    }
    if (!placed) unlink(file->temporary.c_str());
    unregisterRemoval(file->slot);
    file->temporary.clear();
    file->slot = -1;
    return placed;
}

bool checkOutputWritable(const char* command, const std::string& path)
{
    OutputFile file;
    std::string reason;
    if (!openOutputFile(path, &file, &reason)) {
        std::fprintf(stderr, "selvatrix-tool %s: cannot write %s: %s\n", command, path.c_str(), reason.c_str());
        return false;
    }
    closeOutputFile(&file, false, &reason);
    return true;
}

int cannotWrite(const char* command, const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "selvatrix-tool %s: cannot write %s%s%s\n", command, path.c_str(), reason.empty() ? "" : ": ",
                 reason.c_str());
    return 1;
}

bool makeScratchFile(const char* suffix, std::string* path, int* slot)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string directory = tmp && *tmp ? tmp : "/tmp";
    std::string reason;
    *path = createFromPattern(directory + "/selvatrix-XXXXXX" + suffix, int(std::strlen(suffix)), &reason);
    if (path->empty()) return false;
    *slot = registerRemoval(*path);
    return true;
}

void removeScratchFile(const std::string& path, int slot)
{
    if (!path.empty()) unlink(path.c_str());
    unregisterRemoval(slot);
}

void installToolSignalHandlers()
{
#ifdef _WIN32
    for (int signalNumber : {SIGINT, SIGTERM}) std::signal(signalNumber, onInterrupt);
#else
    // A reader that went away (ffmpeg, a closed pipe) is an error to report, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action{};
    action.sa_handler = onInterrupt;
    // Writes and waits carry on across an interrupt that only asks a command to stop.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
#endif
}

void setInterruptStopsGently(bool gently)
{
    stopGently.store(gently);
}

bool toolInterrupted()
{
    return interrupted.load();
}

bool writeFileBytes(const std::string& path, const void* data, size_t size)
{
    OutputFile file;
    std::string reason;
    if (!openOutputFile(path, &file, &reason)) return false;
    FILE* out = std::fopen(file.temporary.c_str(), "wb");
    bool written = out && std::fwrite(data, 1, size, out) == size;
    if (out && std::fclose(out) != 0) written = false;
    return closeOutputFile(&file, written, &reason);
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
