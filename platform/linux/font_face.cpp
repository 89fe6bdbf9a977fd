// Resolving the show's typeface names through fontconfig, and the cell-height
// meaning of a font height: the em is height x unitsPerEm / (winAscent + winDescent).
#include "platform/linux/font_local.h"
#include "platform/platform.h"

#include <fontconfig/fontconfig.h>
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {
// Turns a typeface name into a loaded FreeType face, and a cell height into an em size and
// baseline. Names go through resolve, which asks fontconfig only when its table has no entry;
// entries are never removed, so the faces and file names handed out stay valid. The platform::
// helpers take no lock and rely on the caller holding fontMutex, while the two public functions
// lock it themselves.
struct CachedFace {
    char* name;   // both copied once and kept with the face
    char* file;
    FT_Face face;
};
FT_Library library;
CachedFace faces[8];
int faceCount;
}

static CachedFace* resolve(const char* name)
{
    for (int i = 0; i < faceCount; ++i)
        if (std::strcmp(faces[i].name, name) == 0) return &faces[i];
    // A ninth distinct name is refused; evicting an entry would invalidate pointers already handed
    // out.
    if (faceCount == 8) return nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) return nullptr;

    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern completed by them.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    CachedFace* entry = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FT_Face face;
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0) {
            // The file string belongs to the match, destroyed below, so the entry needs its own
            // copy.
            char* nameCopy = strdup(name);
            char* fileCopy = strdup(reinterpret_cast<const char*>(file));
            if (nameCopy && fileCopy) {
                // The count grows only here, so a failed lookup is not remembered and the next
                // call tries again.
                entry = &faces[faceCount++];
                *entry = CachedFace{nameCopy, fileCopy, face};
            } else {
                std::free(nameCopy);
                std::free(fileCopy);
                FT_Done_Face(face);
            }
        }
    }
    FcPatternDestroy(match);
    return entry;
}

std::mutex& platform::fontMutex()
{
    static std::mutex mutex;
    return mutex;
}

FT_Face platform::fontFace(const char* name)
{
    CachedFace* entry = resolve(name);
    return entry ? entry->face : nullptr;
}

static bool cellMetrics(FT_Face face, int height, FontMetrics* metrics)
{
    if (!face || height <= 0) return false;
    int ascent = face->ascender;
    int descent = -face->descender;
    // Version 0xFFFF is FreeType's mark for a font without an OS/2 table; the face's own ascender
    // and descender then stand.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (ascent + descent <= 0) return false;
    // With 2048 units per em, ascent 1854 and descent 434, a height of 16 gives 14.3, so 14 pixels
    // per em, and a baseline of 12.96, so 13.
    metrics->pixelsPerEm = int(std::lround(double(height) * face->units_per_EM / (ascent + descent)));
    // Rounded ascent and descent can add up to one more than the height; the
    // baseline is placed from the unrounded ratio instead.
    metrics->baseline = int(std::lround(double(height) * ascent / (ascent + descent)));
    return metrics->pixelsPerEm > 0;
}

bool platform::setCellHeight(FT_Face face, int height, int* baseline)
{
    FontMetrics metrics;
    if (!cellMetrics(face, height, &metrics)) return false;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(metrics.pixelsPerEm)) != 0) return false;
    *baseline = metrics.baseline;
    return true;
}

bool platformFontMetrics(const char* face, int height, FontMetrics* metrics)
{
    // The mutex is not recursive, so a thread already holding it must not call this.
    std::lock_guard<std::mutex> lock(fontMutex());
    return cellMetrics(fontFace(face), height, metrics);
}

const char* platformFontFile(const char* face)
{
    std::lock_guard<std::mutex> lock(fontMutex());
    CachedFace* entry = resolve(face);
    return entry ? entry->file : "";
}
