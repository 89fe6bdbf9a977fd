// The show's window and its GL context over SDL2.
#include "platform/platform.h"
#include "platform/linux/platform_local.h"

MainWindowState mainWindow;
ContextKind currentContextKind = ContextNone;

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
    bool videoReady = false;
    for (int attempt = 0; attempt < 3 && !videoReady; ++attempt) {
        if (attempt > 0) SDL_Delay(50);
        videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!videoReady) return false;
    mainWindow = MainWindowState{};
    mainWindow.fullscreen = fullscreen;

    SDL_DisplayMode mode{};
    if (fullscreen && !findFullscreenMode(width, height, &mode)) return false;

    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    if (!window) return false;
    if (fullscreen && SDL_SetWindowDisplayMode(window, &mode) != 0) {
        SDL_DestroyWindow(window);
        return false;
    }
    mainWindow.window = window;

    // As with a window procedure's creation message: context made and current, nothing checked.
    mainWindow.context = SDL_GL_CreateContext(window);
    SDL_GL_MakeCurrent(window, mainWindow.context);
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
