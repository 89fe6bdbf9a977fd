// Placeholder until the overlays land: the loading steps still serve their
// 54 messages, so the loading bar grows as it will.
#include "app/shell_state.h"
#include "overlay/overlay.h"

void buildCreditsTextures()
{
    for (int line = 0; line < 54; ++line) pumpOneMessage(4);
}

void fillGlowImage(uint8_t*) {}
void drawTitleSequence() {}
void drawCredits(uint32_t) {}
