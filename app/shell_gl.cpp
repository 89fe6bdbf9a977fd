// The shell's own GL: the state start-up leaves for the title and the show,
// the frame's clear, the loading bar and the multitexture entry points.
#include "app/app.h"
#include "app/app_local.h"
#include "platform/gl_entry.h"

#include <GL/gl.h>

using namespace app;

void app::setClearColourBlack()
{
    glClearColor(0, 0, 0, 1);
}

void app::useAdditiveBlending()
{
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
}

void app::clearFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A white bar at (6, 182)..(6 + progress, 202) in window pixels, top-left
// origin. Every state it touches is put back, so loading sees no change.
void app::drawLoadingIndicator(int progress)
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, screenWidth, screenHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2i(6, 182);
    glVertex2i(6 + progress, 182);
    glVertex2i(6 + progress, 202);
    glVertex2i(6, 202);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

bool app::loadMultitextureEntryPoints()
{
    // Both extensions must be named in the extension string: loaders return
    // addresses even for functions the driver does not have.
    static const char* const needed[] = {"GL_ARB_multitexture", "GL_ARB_texture_env_combine"};
    for (const char* extension : needed)
        if (!platformGlHasExtension(extension)) return missingGlFeature(extension, nullptr);
    ext::glActiveTextureARB =
        reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(platformGlProcAddress("glActiveTextureARB"));
    ext::glMultiTexCoord2fARB =
        reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(platformGlProcAddress("glMultiTexCoord2fARB"));
    if (!ext::glActiveTextureARB) return missingGlFeature("GL_ARB_multitexture", "glActiveTextureARB");
    if (!ext::glMultiTexCoord2fARB) return missingGlFeature("GL_ARB_multitexture", "glMultiTexCoord2fARB");
    return true;
}
