// One-bit text for the caption textures: FreeType's monochrome rasteriser, so
// the glyphs come out in pure black and white whatever the font's hinting asks
// for, white on black, with the cell-height meaning of a font height.
#include "platform/linux/font_local.h"
#include "platform/platform.h"

#include <cstring>

using namespace platform;

// Code page 1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned
// bytes map to the control characters of the same value, as Windows does.
static const uint16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

static uint32_t unicodeOf(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? cp1252High[c - 0x80] : c;
}

// Loads one character hinted for one bit per pixel (characters the font lacks
// get its missing-glyph shape); false if FreeType refuses.
static bool loadMono(FT_Face face, unsigned char c)
{
    const FT_UInt glyph = FT_Get_Char_Index(face, unicodeOf(c));
    return FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO) == 0;
}

// The hinted advance in whole pixels; text is laid out without kerning.
static int advanceOf(FT_Face face)
{
    return int((face->glyph->advance.x + 32) >> 6);
}

bool platformDrawMonoText(const char* faceName, int height, int x, int y, const char* text, int count,
                          uint8_t* image, int width, int rows)
{
    std::lock_guard<std::mutex> lock(fontMutex());
    FT_Face face = fontFace(faceName);
    int baseline = 0;
    if (!face || !setCellHeight(face, height, &baseline)) return false;
    if (count <= 0) return true;
    const unsigned char* chars = reinterpret_cast<const unsigned char*>(text);

    // Centred on x: the whole run's advance decides where the pen starts.
    int extent = 0;
    for (int i = 0; i < count; ++i)
        if (loadMono(face, chars[i])) extent += advanceOf(face);
    int penX = x - extent / 2;
    const int baselineRow = y + baseline;   // counted from the top

    for (int i = 0; i < count; ++i) {
        if (!loadMono(face, chars[i]) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            const int row = baselineRow - slot->bitmap_top + int(r);
            if (row < 0 || row >= rows) continue;
            const unsigned char* bits = bitmap.buffer + ptrdiff_t(r) * bitmap.pitch;
            uint8_t* line = image + size_t(rows - 1 - row) * size_t(width) * 4;   // bottom-up storage
            for (unsigned c = 0; c < bitmap.width; ++c) {
                if (!(bits[c >> 3] & (0x80 >> (c & 7)))) continue;
                const int column = penX + slot->bitmap_left + int(c);
                if (column < 0 || column >= width) continue;
                static const uint8_t lit[4] = {0xFF, 0xFF, 0xFF, 0x00};
                std::memcpy(line + column * 4, lit, 4);
            }
        }
        penX += advanceOf(face);
    }
    return true;
}
