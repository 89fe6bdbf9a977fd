// Anti-aliased text for the texture generator: FreeType outlines rendered
// straight into a 32-bit surface through span callbacks, clipped to it, so a
// tall cell never needs a glyph bitmap larger than the surface.
#include "platform/linux/font_local.h"
#include "platform/platform.h"

#include FT_OUTLINE_H

using namespace platform;

namespace {
// Code page 1252 bytes 0x80 to 0x9F; the five unassigned ones map to themselves.
// Every other byte is the Unicode code point of the same value.
const uint16_t codePage1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

FT_ULong unicodeOf(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? codePage1252High[byte - 0x80] : byte;
}

struct SpanTarget {
    uint32_t* pixels;
    int width;
    int height;
    uint32_t colour;   // 0x00RRGGBB
};

// Coverage blends the colour over what is there, as each glyph is drawn on
// the surface in turn; on black that is the colour scaled by the coverage.
void blendSpans(int y, int count, const FT_Span* spans, void* user)
{
    const SpanTarget& target = *static_cast<const SpanTarget*>(user);
    const int row = target.height - 1 - y;   // FreeType counts rows upward
    if (row < 0 || row >= target.height) return;
    uint32_t* line = target.pixels + row * target.width;
    for (int i = 0; i < count; ++i) {
        const uint32_t coverage = spans[i].coverage;
        for (int x = spans[i].x; x < spans[i].x + spans[i].len; ++x) {
            if (x < 0 || x >= target.width) continue;
            uint32_t result = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t under = (line[x] >> shift) & 0xFF;
                const uint32_t over = (target.colour >> shift) & 0xFF;
                result |= ((under * (255 - coverage) + over * coverage + 127) / 255) << shift;
            }
            line[x] = result;
        }
    }
}
}

bool platformDrawTextAntialiased(const char* face, int cellHeight, const char* text, uint32_t colour,
                                 uint32_t* pixels, int width, int height)
{
    if (!face || !text || !pixels || cellHeight <= 0 || width <= 0 || height <= 0) return false;
    std::lock_guard<std::mutex> lock(fontMutex());
    FT_Face font = fontFace(face);
    int baseline = 0;
    if (!font || !setCellHeight(font, cellHeight, &baseline)) return false;

    SpanTarget target{pixels, width, height, colour & 0x00FFFFFF};
    const FT_Pos ppem = font->size->metrics.x_ppem;
    const FT_Pos baselineUp = FT_Pos(height - baseline) * 64;   // 26.6, from the surface's bottom edge
    FT_Pos pen = 0;                                                // 26.6, whole pixels
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (pen > (width + ppem) * 64) break;   // no glyph reaches back a whole em
        const FT_UInt glyph = FT_Get_Char_Index(font, unicodeOf(*c));
        if (FT_Load_Glyph(font, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) continue;
        FT_GlyphSlot slot = font->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Translate(&slot->outline, pen, baselineUp);
            FT_Raster_Params params{};
            params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
            params.gray_spans = blendSpans;
            params.user = &target;
            params.clip_box = FT_BBox{0, 0, width, height};
            FT_Outline_Render(slot->library, &slot->outline, &params);
        }
        pen += (slot->advance.x + 32) & ~FT_Pos(63);   // whole-pixel advances, as the cell layout has them
    }
    return true;
}
