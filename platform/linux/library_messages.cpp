// The libraries' own messages kept off the terminal: SDL's log, ALSA's error
// handler, and whatever a library prints from inside a call that fails (a
// Wayland connection tried without XDG_RUNTIME_DIR, say). Where the show
// cannot go on, or goes on without sound, it says so in one line of its own.
#include "platform/linux/platform_local.h"

#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

static void SDLCALL dropSdlLog(void*, int, SDL_LogPriority, const char*) {}

static void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void platform::quietLibraryMessages()
{
    SDL_LogSetOutputFunction(dropSdlLog, nullptr);
    snd_lib_error_set_handler(dropAlsaError);
}

int platform::muteStandardError()
{
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nothing >= 0) dup2(nothing, STDERR_FILENO);
    if (nothing >= 0) close(nothing);
    return saved;
}

void platform::restoreStandardError(int saved)
{
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

const char* platform::displayName()
{
    const char* x11 = std::getenv("DISPLAY");
    if (x11 && *x11) return x11;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland ? wayland : "";
}
