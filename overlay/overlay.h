// overlay: the 2D layers over and before the scenes: the credits pages drawn
// through a system font into caption textures (with the loading progress),
// the title sequence of glowing rings, and the credits scroller.
//
// A caption texture is 512 x 1024 texels of grey text on black, alpha 0,
// uploaded bottom row first. The title and the credits draw in clip
// coordinates (identity projection) and add onto the frame.
#pragma once

#include <cstdint>

// GL texture names of the two credits pages: 0 the first page, 1 the second.
extern unsigned int creditsTextures[2];

// Renders both credits pages into `creditsTextures`; serves one window
// message per text line, so the loading indicator keeps painting. Needs the
// GL context current.
void buildCreditsTextures();
// Writes the radial glow into a zeroed 256 x 256 image of 32-bit pixels.
void fillGlowImage(uint8_t* pixels);
// One frame of the title; it advances per frame, not per millisecond.
void drawTitleSequence();
// The credits pages over the frame, `ms` after the section began.
void drawCredits(uint32_t ms);
