// The shell's calls as the show makes them: the real subsystems and platform.
#include "app/app.h"
#include "app/show/show_local.h"
#include "music/music.h"
#include "overlay/overlay.h"
#include "platform/gl_entry.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "synth/synth.h"

#include <GL/gl.h>
#include <cstdlib>

static bool loadMultitextureEntryPoints()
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

static void createGlowTexture()
{
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(256 * 256, 4));
    fillGlowImage(pixels);
    glEnable(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    glowTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    std::free(pixels);
    // Additive blending stays on until the first scene frame; the title relies on it.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
}

static void setFileCallbacksToMemory()
{
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
}

static Song* loadEmbeddedSong()
{
    return loadSong(synthSampleCallback);
}

static void clearFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

static void setClearColourBlack()
{
    glClearColor(0, 0, 0, 1);
}

// A white bar at (6, 182)..(6 + progress, 202) in window pixels, top-left
// origin. Every state it touches is put back, so loading sees no change.
static void drawLoadingIndicator(int progress)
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

const ShellCalls& showCalls()
{
    static const ShellCalls calls = {
        runSetupDialog,
        createMainWindowSayingWhy,
        platformGetMessage,
        platformPostQuitMessage,
        platformSwapBuffers,
        platformRestoreDisplayMode,
        platformDeleteContext,
        loadMultitextureEntryPoints,
        startPreparingWorld,
        finishPreparingWorld,
        buildCreditsTextures,
        createGlowTexture,
        setupWorld,
        setFileCallbacksToMemory,
        openOutputSayingWhy,
        loadEmbeddedSong,
        playSong,
        getSongTime,
        freeSong,
        closeOutput,
        clearFrame,
        setClearColourBlack,
        drawLoadingIndicator,
        drawTitleSequence,
        drawScene,
        drawCredits,
    };
    return calls;
}
