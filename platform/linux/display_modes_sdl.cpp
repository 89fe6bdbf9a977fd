// Every display's modes through SDL2's video subsystem, which is started for
// the enumeration and stopped again, so no state is left behind for the window.
#include "platform/platform.h"
#include "platform/linux/platform_local.h"

#include <cstring>

using namespace platform;

void platformForEachDisplayMode(DisplayModeVisitor visit, void* context)
{
    quietLibraryMessages();
    const int saved = muteStandardError();   // the drivers SDL tries complain when there is no display
    const bool ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    restoreStandardError(saved);
    if (!ready) return;
    // A driver that draws on no screen has no modes to offer.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    const int displays = SDL_GetNumVideoDisplays();
    for (int d = 0; d < displays; ++d) {
        const int modes = SDL_GetNumDisplayModes(d);
        for (int m = 0; m < modes; ++m) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(d, m, &mode) != 0) continue;
            // X11's 24-bit depth keeps each pixel in 4 bytes: that is a 32-bit mode.
            const int bits = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : int(SDL_BITSPERPIXEL(mode.format));
            visit(context, mode.w, mode.h, bits);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
