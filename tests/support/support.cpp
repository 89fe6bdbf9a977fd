#include "support/support.h"
#include "platform/platform.h"
#include "tools/tool.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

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

std::string makeScratchDir()
{
    char pattern[] = "/tmp/selvatrix-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

bool useOffscreenGl(int width, int height)
{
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

GoldenComparison compareWithGolden(const std::string& name, const std::vector<uint8_t>& rgb, int width, int height,
                                   int tolerance, int allowedPixels)
{
    const std::string path = sourcePath("tests/golden/" + name + ".png");
    if (updatingGoldens()) {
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

GoldenComparison compareTextWithGolden(const std::string& file, const std::string& text)
{
    const std::string path = sourcePath("tests/golden/" + file);
    if (updatingGoldens()) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        const bool written = bool(out.flush());
        return {written, 0, written ? "stored " + path : "cannot write " + path};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, -1, "cannot read " + path};
    std::ostringstream stored;
    stored << in.rdbuf();
    if (stored.str() == text) return {true, 0, ""};
    std::istringstream want(stored.str()), got(text);
    int differing = 0;
    std::string a, b;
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
