// Why the show could not start, or starts without sound: one plain line each
// for the person at the keyboard. The show's screen stays silent; these go to
// standard error, and the exit codes stay what they were.
#include "app/app.h"
#include "app/show/show_local.h"
#include "music/music.h"
#include "platform/platform.h"

#include <GL/gl.h>

#include <cstdio>

static char failure[400];

const char* showFailureMessage()
{
    return failure;
}

bool createMainWindowSayingWhy(int width, int height, const char* title, bool fullscreen)
{
    failure[0] = '\0';
    if (platformCreateMainWindow(width, height, title, fullscreen)) return true;
    std::snprintf(failure, sizeof failure, "%s", platformWindowFailure());
    return false;
}

bool missingGlFeature(const char* extension, const char* entryPoint)
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) renderer = "unnamed";
    if (entryPoint)
        std::snprintf(failure, sizeof failure, "the GL driver (%s) names %s but gives no %s: install or update the GL driver",
                      renderer, extension, entryPoint);
    else
        std::snprintf(failure, sizeof failure,
                      "the GL driver (%s) lacks %s: the show needs OpenGL 1.3-class multitexture; "
                      "install or update the GL driver",
                      renderer, extension);
    return false;
}

bool openOutputSayingWhy(int sampleRate)
{
    const bool opened = openOutput(sampleRate);
    // Said at once: the show goes on, silent, for two minutes.
    if (*platformSoundFailure()) std::fprintf(stderr, "selvatrix: %s\n", platformSoundFailure());
    return opened;
}
