// Helpers shared by the test folders: paths, scratch directories, an
// offscreen GL context, and golden-image comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string sourcePath(const std::string& relative);   // inside the source tree
std::string binaryPath(const std::string& relative);   // inside the build tree
std::string makeScratchDir();                          // a fresh directory under /tmp, removed at exit

// Makes an offscreen GL context current (once per process; later calls
// resize nothing and return the same answer).
bool useOffscreenGl(int width, int height);

// Compares an RGB image (top row first) with tests/golden/NAME.png. A pixel
// differs when any channel is more than `tolerance` apart; the comparison
// passes with at most `allowedPixels` differing pixels. With
// SELVATRIX_UPDATE_GOLDEN=1 in the environment the image is stored instead.
struct GoldenComparison {
    bool passed;
    int differingPixels;
    std::string message;
};
GoldenComparison compareWithGolden(const std::string& name, const std::vector<uint8_t>& rgb, int width, int height,
                                   int tolerance, int allowedPixels);
