// The show's real calls that say why they failed, or that the show goes on
// without sound: one plain line each on standard error.
#include "app/app.h"
#include "app/app_local.h"
#include "app/show/show_local.h"
#include "music/music.h"
#include "platform/platform.h"

#include <cstdio>

using namespace app;

bool app::createMainWindowSayingWhy(int width, int height, const char* title, bool fullscreen)
{
    setShowFailure("%s", "");
    if (platformCreateMainWindow(width, height, title, fullscreen)) return true;
    setShowFailure("%s", platformWindowFailure());
    return false;
}

bool app::openOutputSayingWhy(int sampleRate)
{
    const bool opened = openOutput(sampleRate);
    // Said at once: the show goes on, silent, for two minutes.
    if (*platformSoundFailure()) std::fprintf(stderr, "selvatrix: %s\n", platformSoundFailure());
    return opened;
}
