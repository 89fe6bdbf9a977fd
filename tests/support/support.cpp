#include "support/support.h"
#include "platform/platform.h"
#include "tools/tool.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

static std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string sourcePath(const std::string& relative)
{
    return environmentOr("SELVATRIX_SOURCE_DIR", ".") + "/" + relative;
}

std::string binaryPath(const std::string& relative)
{
    return environmentOr("SELVATRIX_BINARY_DIR", ".") + "/" + relative;
}

// Every scratch directory this process made, removed with its contents when it exits.
static std::vector<std::string>& scratchDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

static void removeScratchDirs()
{
    for (const std::string& dir : scratchDirs()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

std::string makeScratchDir()
{
    char pattern[] = "/tmp/selvatrix-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return "/tmp";
    if (scratchDirs().empty()) std::atexit(removeScratchDirs);
    scratchDirs().push_back(dir);
    return dir;
}

bool useOffscreenGl(int width, int height)
{
    static int answer = -1;
    if (answer < 0) answer = platformCreateOffscreenContext(width, height) ? 1 : 0;
    return answer == 1;
}

GoldenComparison compareWithGolden(const std::string& name, const std::vector<uint8_t>& rgb, int width, int height,
                                   int tolerance, int allowedPixels)
{
    const std::string path = sourcePath("tests/golden/" + name + ".png");
    if (environmentOr("SELVATRIX_UPDATE_GOLDEN", "") == "1") {
        bool written = writePngRGB(path, rgb.data(), width, height);
        return {written, 0, written ? "stored " + path : "cannot write " + path};
    }
    std::vector<uint8_t> golden;
    int w = 0, h = 0;
    if (!readPngRGB(path, &golden, &w, &h)) return {false, -1, "cannot read " + path};
    if (w != width || h != height) return {false, -1, "golden image " + path + " has another size"};
    int differing = 0;
    for (size_t p = 0; p < size_t(width) * size_t(height); ++p) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(rgb[p * 3 + c]) - int(golden[p * 3 + c])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    if (differing > allowedPixels) {
        const std::string actual = "/tmp/" + name + ".actual.png";
        writePngRGB(actual, rgb.data(), width, height);
        return {false, differing,
                std::to_string(differing) + " pixels differ from " + path + " (actual written to " + actual + ")"};
    }
    return {true, differing, ""};
}
