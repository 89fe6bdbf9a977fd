// text: the record's characters drawn through the platform's anti-aliased
// rasteriser in the typeface "ARIAL", added to the layer, then the whole layer
// scrolled so the cell lands at (X + 1, Y + 1).
#include "platform/platform.h"
#include "texgen/texgen_local.h"

#include <vector>

using namespace texgen;

void texgen::text(uint32_t* layer, uint32_t packed, const char* characters, ColourRamp ramp)
{
    const int cellHeight = int(packed & 0xFFFF);
    const int x = int((packed >> 16) & 0xFF), y = int(packed >> 24);
    std::vector<uint32_t> surface(TexturePixels, 0);   // black: adds nothing
    // Without the font the layer only scrolls, so the script's layout still holds.
    if (platformDrawTextAntialiased("ARIAL", cellHeight, characters, ramp.colours[1] & 0x00FFFFFF, surface.data(),
                                    TextureSize, TextureSize))
        for (int p = 0; p < TexturePixels; ++p) layer[p] = addSaturated(layer[p], surface[p]);
    // Deliberate: every text record moves all the lines already in the layer,
    // so a script places each line relative to the later ones.
    scroll(layer, 255 - x, 255 - y);
}
