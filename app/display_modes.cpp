// The list of display modes behind the dialog's resolution box.
#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Collects the display modes a source visits into a heap array, leaving out shallow and repeated
// ones, and orders them for the dialog. The source calls keepDeepMode for a mode it visits, which
// appends through addDisplayMode; the sort runs once the source returns. getDisplayModes does this
// once, without a lock, for the program's own list.
bool modeLess(const DisplayMode& a, const DisplayMode& b)
{
    return a.width < b.width || (a.width == b.width && a.height < b.height);
}

void addDisplayMode(DisplayModeList* list, int width, int height, int bitsPerPixel)
{
    for (int32_t i = 0; i < list->count; ++i) {
        const DisplayMode& m = list->modes[i];
        if (m.width == width && m.height == height && m.bitsPerPixel == bitsPerPixel) return;
    }
    auto* grown = static_cast<DisplayMode*>(std::malloc(sizeof(DisplayMode) * size_t(list->count + 1)));
    if (!grown) return;   // the mode is dropped; the list stays as it was
    // An empty list may hold a null array, which memcpy must not be given even for zero bytes.
    if (list->count > 0) std::memcpy(grown, list->modes, sizeof(DisplayMode) * size_t(list->count));
    grown[list->count] = DisplayMode{width, height, bitsPerPixel};
    std::free(list->modes);
    list->modes = grown;
    ++list->count;
}

void sortDisplayModes(DisplayModeList* list)
{
    for (int32_t i = 0; i < list->count; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < list->count; ++j)
            if (modeLess(list->modes[j], list->modes[smallest])) smallest = j;
        const DisplayMode swapped = list->modes[i];
        list->modes[i] = list->modes[smallest];
        list->modes[smallest] = swapped;
    }
}

static void keepDeepMode(void* context, int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel >= 32) addDisplayMode(static_cast<DisplayModeList*>(context), width, height, bitsPerPixel);
}

void fillDisplayModeList(DisplayModeList* list, DisplayModeSource forEach)
{
    forEach(keepDeepMode, list);
    sortDisplayModes(list);
}

void freeDisplayModeList(DisplayModeList* list)
{
    std::free(list->modes);
    *list = DisplayModeList{};
}

const DisplayModeList& getDisplayModes()
{
    // Built once and never freed: it lives as long as the program.
    static DisplayModeList modes;
    static bool built;
    // A flag rather than the count, so a machine that reports no modes is not asked again.
    if (!built) {
        fillDisplayModeList(&modes, platformForEachDisplayMode);
        built = true;
    }
    return modes;
}

void formatModeText(const DisplayMode& mode, char (&text)[ModeTextSize])
{
    // At most 26 bytes with the terminator: 2 spaces, two numbers of up to 11 characters and the
    // x.
    std::snprintf(text, sizeof text, "  %dx%d", int(mode.width), int(mode.height));
}

int preselectedMode(const DisplayModeList& list)
{
    // An empty list also gives 0, so takeChoice checks the index against the count before using
    // it.
    int chosen = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.modes[i].width == 1024 && list.modes[i].height == 768) chosen = int(i);
    return chosen;
}
