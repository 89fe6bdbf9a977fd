// What stays inside overlay/: the page renderer's steps, the image passes and
// the title's counters.
#pragma once

#include "overlay/overlay.h"

#include <cstddef>
#include <cstdint>

namespace overlay {

// ---- caption pages ----------------------------------------------------------

// A page or line image: 512 x 1024 pixels of bytes blue, green, red, 0, rows
// stored bottom-up (the first stored row is the bottom of the page).
constexpr int PageWidth = 512;
constexpr int PageRows = 1024;
constexpr size_t PageBytes = size_t(PageWidth) * PageRows * 4;   // 2097152
constexpr int PageLines = 27;      // text lines read from each page
constexpr int LineBufferSize = 256;
inline constexpr const char* CaptionFace = "VERDANA";

// Copies the next line of `text` from `*position` into `line` (zero-filled
// first), up to and including a line feed or 256 characters, and advances
// `*position` past them. The line feed becomes the terminator. Returns the
// count to draw: the characters before the line feed minus one, which drops
// the carriage return in front of it (so a bare line feed costs the line its
// last character); 255 when no line feed came within 256 characters. Reading
// stops at `textSize`: what is left then is drawn whole, and once the text is
// used up every further line is empty.
int nextTextLine(const char* text, int textSize, int* position, char line[LineBufferSize]);

struct TextLineLayout {
    int y;        // top of the text cell, rows from the top of the page
    int height;   // font cell height
};
TextLineLayout textLineLayout(int lineIndex, bool isFirstPage);

// Renders the 27 lines of `text` into `page` (PageBytes), softened, calling
// `beforeEachLine` (when not null) before each line.
void renderTextPage(uint8_t* page, const char* text, int textSize, bool isFirstPage,
                    CaptionLineCallback beforeEachLine);
// The same, each line rasterised into a page of its own and added with
// saturation, as the fast form must equal.
void renderTextPageReference(uint8_t* page, const char* text, int textSize, bool isFirstPage,
                             CaptionLineCallback beforeEachLine);
// Clears `image` (width x rows pixels) to black and draws `count` characters
// of `line` in `face`, centred on x, with the cell top at row y from the top.
void rasterizeTextLine(int x, int y, int height, const char* line, const char* face, uint8_t* image, int width,
                       int rows, int count);

// ---- image passes -----------------------------------------------------------

// target = min(255, target + source) for every byte.
void addImageSaturated(uint8_t* target, const uint8_t* source, size_t size);
void addImageSaturatedReference(uint8_t* target, const uint8_t* source, size_t size);

// In-place softening of a width x rows image (width even): every pixel after
// the first stored row becomes the mean of its four neighbours in storage
// order, less one in the colour bytes. Pixels go in pairs, left to right and
// row by row; each pair reads before it writes, so it sees its left and upper
// neighbours already softened. The neighbours past the end of the image (the
// row after the last, the pixel after the last) count as black.
void softenImage(uint8_t* image, int width, int rows);
// The same pass pair by pair, exactly as described; the fast one is held to it.
void softenImageReference(uint8_t* image, int width, int rows);

// ---- title ------------------------------------------------------------------

// Per-frame counters, never reset: each ring's phase climbs by 0.05 a frame
// and restarts after reaching 18; the pattern turns by 0.5 degrees a frame.
extern float ringPhase[3];
extern float titleAngle;   // degrees
extern unsigned int glowTexture;   // GL texture made by createGlowTexture

// Moves the current matrix by (x, y) and draws one 6 x 6 textured square
// there. The moves accumulate (no push or pop): each square is placed from
// the last, which gives a ring its shape.
void drawGlowQuad(float x, float y);
// The eight squares of one ring at phase c, all in `brightness` grey.
void drawGlowChain(float c, float brightness);

// ---- credits ----------------------------------------------------------------

// Half the page width in clip units: 0.55 screen heights wide on any screen.
float creditsHalfWidth(int width, int height);
// How far the pages have risen, in clip units, `ms` into the section.
float creditsOffset(uint32_t ms);

}  // namespace overlay
