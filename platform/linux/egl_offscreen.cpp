// Offscreen GL without any window: Mesa's surfaceless EGL platform with a
// pbuffer surface. Same compatibility-profile GL as the window gets.
#include "platform/platform.h"
#include "platform/linux/platform_local.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

using namespace platform;

// At most one offscreen context exists at a time, held in three handles that are set together
// after every creation step has succeeded and cleared together on teardown. The shared
// currentContextKind follows them, and the function lookup reads it to choose between EGL and SDL.
static EGLDisplay offscreenDisplay = EGL_NO_DISPLAY;
static EGLSurface offscreenSurface = EGL_NO_SURFACE;
static EGLContext offscreenContext = EGL_NO_CONTEXT;

bool platformCreateOffscreenContext(int width, int height)
{
    // Drops any earlier context first, so a call that then fails leaves no offscreen context at
    // all.
    platformDestroyOffscreenContext();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return false;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;
    // eglChooseConfig can succeed with zero matches, so the count is tested as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        eglTerminate(display);
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    // The API must be bound before eglCreateContext, because EGL starts out bound to OpenGL ES.
    if (surface == EGL_NO_SURFACE || !eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return false;
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
        // Terminating the display also releases the surface and context made on it, so the failure
        // paths destroy neither by hand.
        eglTerminate(display);
        return false;
    }
    offscreenDisplay = display;
    offscreenSurface = surface;
    offscreenContext = context;
    currentContextKind = ContextOffscreen;
    return true;
}

void platformDestroyOffscreenContext()
{
    if (offscreenDisplay == EGL_NO_DISPLAY) return;
    // Unbound first: EGL defers destroying a context or surface that is still current.
    eglMakeCurrent(offscreenDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(offscreenDisplay, offscreenContext);
    eglDestroySurface(offscreenDisplay, offscreenSurface);
    eglTerminate(offscreenDisplay);
    offscreenDisplay = EGL_NO_DISPLAY;
    offscreenSurface = EGL_NO_SURFACE;
    offscreenContext = EGL_NO_CONTEXT;
    // Another kind of context may have become current since; its record is left alone.
    if (currentContextKind == ContextOffscreen) currentContextKind = ContextNone;
}

void* platformGlProcAddress(const char* name)
{
    if (currentContextKind == ContextOffscreen) return reinterpret_cast<void*>(eglGetProcAddress(name));
    return SDL_GL_GetProcAddress(name);
}
