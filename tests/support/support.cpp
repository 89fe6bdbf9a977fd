/*
 * Gives the tests their paths, scratch directories and GL context, and compares their images and
 * text with stored goldens. Environment variables are read at each call and steer both the paths
 * and the choice between comparing and storing. The comparisons build on the path helpers and
 * report failures in their result instead of throwing or asserting, so the calling test decides
 * what to do. Scratch directories and the GL answer are kept for the whole process.
 */
#include "support/support.h"
#include "platform/platform.h"
#include "tools/tool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include <random>
#else
#include <unistd.h>
#endif

// A variable that is set but empty counts as unset. The result is a copy, so it does not depend on
// the environment staying unchanged.
static std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string sourcePath(const std::string& relative)
{
    return environmentOr("SELVATRIX_SOURCE_DIR", SELVATRIX_SOURCE_TREE) + "/" + relative;
}

std::string binaryPath(const std::string& relative)
{
    return environmentOr("SELVATRIX_BINARY_DIR", SELVATRIX_BINARY_TREE) + "/" + relative;
}

// Every scratch directory this process made, removed with its contents when it exits.
static std::vector<std::string>& scratchDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

static void removeScratchDirs()
{
    // Uses the overload with an error code, so a directory that cannot be removed does not throw
    // out of the exit handler and the rest are still tried.
    for (const std::string& dir : scratchDirs()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

static std::string rememberScratchDir(const std::string& dir)
{
    // Registers the handler once, with the first directory. The empty() call has already
    // constructed the static list by then, and exit runs in reverse order, so the handler finishes
    // before the list is destroyed.
    if (scratchDirs().empty()) std::atexit(removeScratchDirs);
    scratchDirs().push_back(dir);
    return dir;
}

std::string makeScratchDir()
{
#ifdef _WIN32
    // No mkdtemp: a random name under the system's temporary folder, made only if new.
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path dir = base / ("selvatrix-test-" + std::to_string(random()));
        std::error_code error;
        // False for a name that already exists, so a taken directory is never adopted; another
        // random name is tried instead.
        if (std::filesystem::create_directory(dir, error)) return rememberScratchDir(dir.string());
    }
    // The fallback is not remembered, otherwise the exit handler would delete the whole temporary
    // folder.
    return base.string();
#else
    // A writable array, because mkdtemp replaces the X characters in place and returns a pointer
    // to it.
    char pattern[] = "/tmp/selvatrix-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    // As the fallback, /tmp itself is returned without being remembered, so it is not removed at
    // exit.
    return dir ? rememberScratchDir(dir) : "/tmp";
#endif
}

bool useOffscreenGl(int width, int height)
{
    // -1 means not tried yet. A failure is kept as 0 as well, so later calls do not try again,
    // whatever size they ask for.
    static int answer = -1;
    if (answer < 0) answer = platformCreateOffscreenContext(width, height) ? 1 : 0;
    return answer == 1;
}

bool glRequired()
{
    return environmentOr("SELVATRIX_REQUIRE_GL", "") == "1";
}

static bool updatingGoldens()
{
    return environmentOr("SELVATRIX_UPDATE_GOLDEN", "") == "1";
}

// Counts the pixels of `rgb` that differ from the golden at `path` by more
// than `tolerance` in any channel; -1 when it cannot be read or differs in size.
static int differingPixels(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
                           int tolerance, std::string* problem)
{
    std::vector<uint8_t> golden;
    int w = 0, h = 0;
    if (!readPngRGB(path, &golden, &w, &h)) {
        *problem = "cannot read " + path;
        return -1;
    }
    if (w != width || h != height) {
        *problem = "golden image " + path + " has another size";
        return -1;
    }
    int differing = 0;
    for (size_t p = 0; p < size_t(width) * size_t(height); ++p) {
        for (int c = 0; c < 3; ++c) {
            // The limit is inclusive: with a tolerance of 2, values 10 and 12 match while 10 and
            // 13 differ.
            if (std::abs(int(rgb[p * 3 + c]) - int(golden[p * 3 + c])) > tolerance) {
                ++differing;
                // One channel is enough, so a pixel counts once even if all three differ.
                break;
            }
        }
    }
    return differing;
}

#ifdef _WIN32
static bool fileExists(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}
#endif

GoldenComparison compareWithGolden(const std::string& name, const std::vector<uint8_t>& rgb, int width, int height,
                                   int tolerance, int allowedPixels)
{
    const std::string shared = sourcePath("tests/golden/" + name + ".png");
    std::string path = shared;
#ifdef _WIN32
    // Text is GDI's on Windows: images with lettering keep a golden of their
    // own there, and only those; every other image shares the one golden.
    const std::string own = sourcePath("tests/golden/windows/" + name + ".png");
    if (fileExists(own)) path = own;
#endif
    if (updatingGoldens()) {
#ifdef _WIN32
        std::string ignored;
        const int againstShared = differingPixels(shared, rgb, width, height, tolerance, &ignored);
        // An unreadable shared golden gives -1, which must not pass as a match, hence the lower
        // bound.
        path = againstShared >= 0 && againstShared <= allowedPixels ? shared : own;
        if (path == shared) return {true, againstShared, "matches the shared " + shared};
#endif
        bool written = writePngRGB(path, rgb.data(), width, height);
        return {written, 0, written ? "stored " + path : "cannot write " + path};
    }
    std::string problem;
    const int differing = differingPixels(path, rgb, width, height, tolerance, &problem);
    if (differing < 0) return {false, -1, problem};
    if (differing > allowedPixels) {
        const std::string actual = "/tmp/" + name + ".actual.png";
        writePngRGB(actual, rgb.data(), width, height);
        return {false, differing,
                std::to_string(differing) + " pixels differ from " + path + " (actual written to " + actual + ")"};
    }
    return {true, differing, ""};
}

GoldenComparison compareTextWithGolden(const std::string& file, const std::string& text)
{
    const std::string path = sourcePath("tests/golden/" + file);
    if (updatingGoldens()) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        // Flushing first brings out a write error that would otherwise stay hidden in the buffer
        // until the stream is destroyed.
        const bool written = bool(out.flush());
        return {written, 0, written ? "stored " + path : "cannot write " + path};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, -1, "cannot read " + path};
    std::ostringstream stored;
    stored << in.rdbuf();
    // The exact comparison alone decides the result; the line count below only describes a
    // failure.
    if (stored.str() == text) return {true, 0, ""};
    std::istringstream want(stored.str()), got(text);
    int differing = 0;
    std::string a, b;
    // Lines are paired by position, so an insertion shifts all that follow: stored a, b, c against
    // a, x, b, c counts 3.
    while (true) {
        const bool moreWanted = bool(std::getline(want, a));
        const bool moreGot = bool(std::getline(got, b));
        if (!moreWanted && !moreGot) break;
        if (!moreWanted || !moreGot || a != b) ++differing;
        if (!moreWanted) a.clear();
        if (!moreGot) b.clear();
    }
    if (differing == 0) differing = 1;   // the same lines but for the last line break
    return {false, differing,
            std::to_string(differing) + " lines differ from " + path + "\nstored:\n" + stored.str() + "now:\n" + text +
                "after an intended change, regenerate with SELVATRIX_UPDATE_GOLDEN=1"};
}
