// The show's window and its GL context over SDL2.
#include "platform/platform.h"
#include "platform/linux/platform_local.h"

#include <cstdio>
#include <cstring>

using namespace platform;

MainWindowState platform::mainWindow;
ContextKind platform::currentContextKind = ContextNone;

static char windowFailure[320];

template <typename... A>
static bool failWith(const char* format, A... a)
{
    if constexpr (sizeof...(A) == 0)
        std::snprintf(windowFailure, sizeof windowFailure, "%s", format);   // a message without fields
    else
        std::snprintf(windowFailure, sizeof windowFailure, format, a...);
    return false;
}

const char* platformWindowFailure()
{
    return windowFailure;
}

// SDL falls back to drivers that show nothing on any screen; for the show that is no display.
static bool isScreenlessDriver(const char* driver)
{
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

static bool noDisplay()
{
    if (!*displayName())
        return failWith("no display: DISPLAY is not set; run the show in a desktop session, "
                        "or with ./run.sh, which starts a virtual screen");
    return failWith("cannot open display %s: is the X server running, and may this user connect to it?",
                    displayName());
}

// Full screen wants width x height at 32 bits per pixel, else 16. A mode whose
// pixels take 4 bytes (X11's usual 24-bit depth) is what the show calls 32.
static bool findFullscreenMode(int width, int height, SDL_DisplayMode* found)
{
    const int depths[] = {32, 16};
    for (int depth : depths) {
        int count = SDL_GetNumDisplayModes(0);
        for (int m = 0; m < count; ++m) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, m, &mode) != 0) continue;
            int bits = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : int(SDL_BITSPERPIXEL(mode.format));
            if (mode.w == width && mode.h == height && bits == depth) {
                *found = mode;
                return true;
            }
        }
    }
    return false;
}

bool platformCreateMainWindow(int width, int height, const char* title, bool fullscreen)
{
    // Video first, on its own: a failing audio driver must not take video down
    // with it. A busy X server can refuse one connection and take the next.
    windowFailure[0] = '\0';
    quietLibraryMessages();
    bool videoReady = false;
    // The drivers SDL tries in turn print their own complaints; the one line below says it all.
    const int saved = muteStandardError();
    for (int attempt = 0; attempt < 3 && !videoReady; ++attempt) {
        if (attempt > 0) SDL_Delay(50);
        videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    restoreStandardError(saved);
    if (videoReady && isScreenlessDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoReady = false;
    }
    if (!videoReady) return noDisplay();
    mainWindow = MainWindowState{};
    mainWindow.fullscreen = fullscreen;

    SDL_DisplayMode mode{};
    if (fullscreen && !findFullscreenMode(width, height, &mode))
        return failWith("display %s offers no %dx%d mode at 32 or 16 bits per pixel: "
                        "pick one of the listed resolutions, or tick Windowed",
                        displayName(), width, height);

    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    // A window for GL needs the GL library and, on X, its GLX extension: SDL fails here without them.
    const int quiet = muteStandardError();
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    restoreStandardError(quiet);
    if (!window) return failWith("no GL context on display %s: is a GL driver installed?", displayName());
    if (fullscreen && SDL_SetWindowDisplayMode(window, &mode) != 0) {
        SDL_DestroyWindow(window);
        return failWith("display %s refused full screen at %dx%d: tick Windowed in the setup dialog",
                        displayName(), width, height);
    }
    mainWindow.window = window;

    // Without a context nothing could be drawn: the show would run its two minutes on a blank screen.
    mainWindow.context = SDL_GL_CreateContext(window);
    if (!mainWindow.context || SDL_GL_MakeCurrent(window, mainWindow.context) != 0) {
        if (mainWindow.context) SDL_GL_DeleteContext(mainWindow.context);
        mainWindow = MainWindowState{};
        SDL_DestroyWindow(window);
        return failWith("no GL context on display %s: is a GL driver installed?", displayName());
    }
    currentContextKind = ContextWindow;

    if (fullscreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    return true;
}

void platformSwapBuffers()
{
    if (mainWindow.window) SDL_GL_SwapWindow(mainWindow.window);
}

void platformRestoreDisplayMode()
{
    if (!mainWindow.window || !mainWindow.fullscreen) return;
    SDL_SetWindowFullscreen(mainWindow.window, 0);
    SDL_ShowCursor(SDL_ENABLE);
}

void platformDeleteContext()
{
    if (!mainWindow.context) return;
    SDL_GL_MakeCurrent(mainWindow.window, nullptr);
    SDL_GL_DeleteContext(mainWindow.context);
    mainWindow.context = nullptr;
    currentContextKind = ContextNone;
}

void platformShutdown()
{
    // Whatever path ended the show, X gets its display mode back.
    platformRestoreDisplayMode();
    platformDeleteContext();
    if (mainWindow.window) SDL_DestroyWindow(mainWindow.window);
    mainWindow.window = nullptr;
    platformDestroyOffscreenContext();
    SDL_Quit();
}
