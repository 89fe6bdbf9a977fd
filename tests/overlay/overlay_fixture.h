// Shared by the overlay tests: one offscreen 1024 x 768 context with the
// show's loading steps that the overlays need (credits pages, entry points,
// glow texture), and GL feedback capture of what a drawing call submits.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

constexpr int FrameWidth = 1024;
constexpr int FrameHeight = 768;

// Runs the show's start-up once per process, with the scenes and music left
// out; false when there is no offscreen GL with the two extensions.
bool overlayGlReady();
// The loading progress each paint of that start-up drew, in order.
const std::vector<int>& loadingPaints();

struct FeedbackVertex {
    float x, y;        // window pixels, origin bottom-left
    float r, g, b;     // colour after lighting
    float s, t;        // texture coordinates of unit 0
};
using FeedbackPolygon = std::vector<FeedbackVertex>;
// The polygons (after clipping) that `draw` submits; nothing reaches the frame.
std::vector<FeedbackPolygon> captureFeedback(const std::function<void()>& draw);

struct Box {
    float left, bottom, right, top;
};
// Bounding box of consecutive polygons (a strip's triangles).
Box boxOf(const std::vector<FeedbackPolygon>& polygons, size_t first, size_t count);

// Clears the frame to black and reads it back after `draw`, top row first.
std::vector<uint8_t> drawnFrame(const std::function<void()>& draw);
