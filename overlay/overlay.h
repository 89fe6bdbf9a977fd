// overlay: the 2D layers over and before the scenes: the credits pages drawn
// through a system font into caption textures (telling the caller of each
// line, for its loading progress), the title sequence of glowing rings with
// its glow texture, and the credits scroller.
//
// A caption texture is 512 x 1024 texels of grey text on black, alpha 0,
// uploaded bottom row first. The title and the credits draw in clip
// coordinates (identity projection) and add onto the frame.
#pragma once

#include <cstdint>

// GL texture names of the two credits pages: 0 the first page, 1 the second.
extern unsigned int creditsTextures[2];

// Called before each of the 54 text lines the credits pages are drawn from,
// so the caller can show its progress and keep its window served meanwhile.
using CaptionLineCallback = void (*)();

// Renders both credits pages into `creditsTextures`, calling `beforeEachLine`
// (when not null) before every line. Needs the GL context current; leaves
// texturing disabled.
void buildCreditsTextures(CaptionLineCallback beforeEachLine);
// Writes the radial glow into a zeroed 256 x 256 image of 32-bit pixels.
void fillGlowImage(uint8_t* pixels);
// Makes the title's glow texture from fillGlowImage (linear filtering, no
// mipmaps); needs the GL context current and leaves texturing enabled.
void createGlowTexture();
// One frame of the title; it advances per frame, not per millisecond.
void drawTitleSequence();
// The credits pages over the frame, `ms` after the section began, for a
// viewport of width x height pixels: the pages are 0.55 heights wide on any shape.
void drawCredits(uint32_t ms, int width, int height);
