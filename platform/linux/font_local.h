// Font faces for the rasterisers in this folder; nothing above platform/ includes this.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace platform {

// FreeType faces, the library and the face cache are not safe to share
// between threads: every public font call holds this while it works.
std::mutex& fontMutex();

// The FreeType face that fontconfig resolves `face` to, loaded once and kept;
// null when no font can be found at all.
FT_Face fontFace(const char* face);
// Sets the face's size so that its character cell is `height` pixels tall.
bool setCellHeight(FT_Face face, int height, int* baseline);

}  // namespace platform
