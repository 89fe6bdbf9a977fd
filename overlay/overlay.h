// overlay: the 2D layers over and before the scenes: the credits pages drawn
// through a system font into caption textures (with the loading progress),
// the title sequence of glowing rings, and the credits scroller.
#pragma once

#include <cstdint>

// Renders both credits pages into `creditsTextures`; serves one window
// message per text line, so the loading indicator keeps painting.
void buildCreditsTextures();
// Writes the radial glow into a zeroed 256 x 256 image of 32-bit pixels.
void fillGlowImage(uint8_t* pixels);
// One frame of the title; it advances per frame, not per millisecond.
void drawTitleSequence();
// The credits pages over the frame, `ms` after the section began.
void drawCredits(uint32_t ms);
