/* Preloaded into a running show (LD_PRELOAD) by packed_show_test.sh: notes
 * what the show hands its libraries, so two builds of it can be compared
 * from outside. Lines go to the file named by SELVATRIX_PROBE_LOG:
 *   image W H HASH    every texture image given to glTexImage2D, in order
 *                     (GLU's mipmap levels come through here too)
 *   frame HASH        each of the first SELVATRIX_PROBE_FRAMES presented
 *                     frames that is not the loading bar (white on black)
 *   audio HASH        the first second of sound the device was handed,
 *                     from its first non-zero byte
 * Hashes are 64-bit FNV-1a. Every call goes on to the real library. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static uint64_t fnv(uint64_t hash, const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}
#define FNV_START 1469598103934665603ull

static void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void note(const char* format, ...)
{
    const char* path = getenv("SELVATRIX_PROBE_LOG");
    if (!path) return;
    char line[160];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    /* One write per line on an append-only file: lines from two threads never mix. */
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, line, (size_t)n) != n) { /* nothing to be done from inside the show */ }
    close(fd);
}

static int bytesPerPixel(GLenum format)
{
    switch (format) {
    case GL_RGBA:
    case GL_BGRA: return 4;
    case GL_RGB:
    case GL_BGR: return 3;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 1;
    }
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    static void (*real)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "glTexImage2D");
    if (pixels && type == GL_UNSIGNED_BYTE) {
        const size_t bytes = (size_t)width * (size_t)height * (size_t)bytesPerPixel(format);
        note("image %d %d %016llx\n", width, height, (unsigned long long)fnv(FNV_START, pixels, bytes));
    }
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}

void SDL_GL_SwapWindow(SDL_Window* window)
{
    static void (*real)(SDL_Window*);
    static int framesLeft = -1;
    static unsigned char* rgb;
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (framesLeft < 0) {
        const char* frames = getenv("SELVATRIX_PROBE_FRAMES");
        framesLeft = frames ? atoi(frames) : 0;
    }
    if (framesLeft > 0) {
        void (*getIntegerv)(GLenum, GLint*);
        void (*readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
        void (*pixelStorei)(GLenum, GLint);
        *(void**)&getIntegerv = dlsym(RTLD_DEFAULT, "glGetIntegerv");
        *(void**)&readPixels = dlsym(RTLD_DEFAULT, "glReadPixels");
        *(void**)&pixelStorei = dlsym(RTLD_DEFAULT, "glPixelStorei");
        GLint viewport[4];
        getIntegerv(GL_VIEWPORT, viewport);
        const size_t bytes = (size_t)viewport[2] * (size_t)viewport[3] * 3;
        rgb = realloc(rgb, bytes);
        if (rgb) {
            pixelStorei(GL_PACK_ALIGNMENT, 1);
            readPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, rgb);
            pixelStorei(GL_PACK_ALIGNMENT, 4);
            int loading = 1;
            for (size_t i = 0; i < bytes && loading; ++i) loading = rgb[i] == 0 || rgb[i] == 255;
            if (!loading) {
                note("frame %016llx\n", (unsigned long long)fnv(FNV_START, rgb, bytes));
                --framesLeft;
            }
        }
    }
    real(window);
}

/* ---- sound: the show's callback, wrapped ---- */

static SDL_AudioCallback showCallback;
static uint64_t audioHash = FNV_START;
static size_t audioHashed;   /* bytes hashed since the first non-zero one */
static int audioStarted;

static void SDLCALL probeCallback(void* userdata, Uint8* stream, int length)
{
    showCallback(userdata, stream, length);
    const size_t wanted = 44100 * 4;
    if (audioHashed >= wanted) return;
    size_t start = 0;
    if (!audioStarted) {
        while (start < (size_t)length && stream[start] == 0) ++start;
        if (start == (size_t)length) return;
        audioStarted = 1;
    }
    size_t n = (size_t)length - start;
    if (n > wanted - audioHashed) n = wanted - audioHashed;
    audioHash = fnv(audioHash, stream + start, n);
    audioHashed += n;
    if (audioHashed == wanted) note("audio %016llx\n", (unsigned long long)audioHash);
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowedChanges)
{
    static SDL_AudioDeviceID (*real)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_OpenAudioDevice");
    SDL_AudioSpec wrapped = *desired;
    if (desired->callback) {
        showCallback = desired->callback;
        wrapped.callback = probeCallback;
    }
    return real(device, iscapture, &wrapped, obtained, allowedChanges);
}
