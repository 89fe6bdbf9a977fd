// Helpers shared by the test folders: paths, scratch directories, an
// offscreen GL context, and comparison with the files in tests/golden.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Paths inside the source and the build tree. Both trees are compiled in, so a
// test binary run by hand finds what it needs; SELVATRIX_SOURCE_DIR and
// SELVATRIX_BINARY_DIR in the environment take their place.
std::string sourcePath(const std::string& relative);
std::string binaryPath(const std::string& relative);
std::string makeScratchDir();   // a fresh directory under /tmp, removed at exit

// Makes an offscreen GL context current (once per process; later calls
// resize nothing and return the same answer).
bool useOffscreenGl(int width, int height);

// True where SELVATRIX_REQUIRE_GL=1 (test.sh sets it): there a GL test that
// finds no GL fails instead of skipping, so a broken driver cannot leave the
// run green.
bool glRequired();

// Ends the current test when `ready` is false, from a test body or SetUp: a
// skip, or a failure where GL is required.
#define SKIP_WITHOUT_GL(ready, what)                                              \
    do {                                                                          \
        if (!(ready)) {                                                           \
            if (glRequired()) FAIL() << what << " (and SELVATRIX_REQUIRE_GL=1)"; \
            GTEST_SKIP() << what;                                                 \
        }                                                                         \
    } while (0)

// The outcome of comparing with a golden file; `differing` counts the pixels
// (images) or lines (text) that differ, -1 when the golden cannot be read.
struct GoldenComparison {
    bool passed;
    int differing;
    std::string message;
};

// Compares an RGB image (top row first) with tests/golden/NAME.png (on
// Windows, tests/golden/windows/NAME.png where that exists). A pixel
// differs when any channel is more than `tolerance` apart; the comparison
// passes with at most `allowedPixels` differing pixels. With
// SELVATRIX_UPDATE_GOLDEN=1 in the environment the image is stored instead.
GoldenComparison compareWithGolden(const std::string& name, const std::vector<uint8_t>& rgb, int width, int height,
                                   int tolerance, int allowedPixels);

// Compares `text` (sizes and hashes a test prints, one line each) with
// tests/golden/FILE exactly; SELVATRIX_UPDATE_GOLDEN=1 stores it instead.
GoldenComparison compareTextWithGolden(const std::string& file, const std::string& text);
