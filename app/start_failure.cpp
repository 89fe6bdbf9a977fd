// Why the show could not start: one plain line for the person at the
// keyboard, kept until the entry point prints it. The show's screen stays
// silent; the exit codes stay what they were.
#include "app/app.h"
#include "app/app_local.h"
#include "platform/gl_entry.h"

#include <cstdarg>
#include <cstdio>

using namespace app;

static char failure[400];

const char* showFailureMessage()
{
    return failure;
}

void app::setShowFailure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(failure, sizeof failure, format, args);
    va_end(args);
}

bool app::missingGlFeature(const char* extension, const char* entryPoint)
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) renderer = "unnamed";
    if (entryPoint)
        setShowFailure("the GL driver (%s) names %s but gives no %s: install or update the GL driver", renderer,
                       extension, entryPoint);
    else
        setShowFailure("the GL driver (%s) lacks %s: the show needs OpenGL 1.3-class multitexture; "
                       "install or update the GL driver",
                       renderer, extension);
    return false;
}
