// The show's start-up and frames in an offscreen context: the same shell
// sequence and drawing code as the window, with no window, no messages to
// wait for and a song clock the caller sets.
#include "app/app.h"
#include "music/music.h"
#include "platform/platform.h"
#include "tools/tool.h"

#include "platform/gl_entry.h"

static uint32_t offscreenSongMs;
static bool offscreenMusic;

static bool offscreenContextFailed;

static bool createOffscreenWindow(int width, int height, const char*, bool)
{
    offscreenContextFailed = !platformCreateOffscreenContext(width, height);
    return !offscreenContextFailed;
}

const char* offscreenShowFailure()
{
    if (offscreenContextFailed) return "no offscreen GL context (Mesa's surfaceless EGL): is libegl-mesa0 installed?";
    return *showFailureMessage() ? showFailureMessage() : "the show's start-up failed offscreen";
}

static bool alwaysPaint(PlatformMessage* message)
{
    *message = PlatformMessage{MessagePaint, 0};
    return true;
}

static void nothing() {}
static bool noOutput(int) { return true; }
static bool noPlay(Song*) { return true; }
static int offscreenClock(const Song* song) { return offscreenMusic ? getSongTime(song) : int(offscreenSongMs); }

ShellCalls offscreenShellCalls(bool withMusic)
{
    offscreenMusic = withMusic;
    ShellCalls calls = showCalls();
    calls.createMainWindow = createOffscreenWindow;
    calls.getMessage = alwaysPaint;
    calls.postQuitMessage = nothing;
    calls.swapBuffers = nothing;
    calls.restoreDisplayMode = nothing;
    calls.deleteContext = platformDestroyOffscreenContext;
    calls.getSongTime = offscreenClock;
    // Offscreen runs make no sound: the player pre-fills and plays on the null output.
    platformSoundForceNull(true);
    if (!offscreenMusic) {
        calls.openOutput = noOutput;
        calls.playSong = noPlay;
    }
    return calls;
}

bool startShowOffscreen(int width, int height, bool withMusic)
{
    static ShellCalls calls;
    calls = offscreenShellCalls(withMusic);
    screenWidth = width;
    screenHeight = height;
    windowed = true;
    if (!calls.createMainWindow(width, height, "", false)) return false;
    return loadShow(calls);
}

void setOffscreenSongMs(uint32_t songMs)
{
    offscreenSongMs = songMs;
}

void renderShowFrame(uint32_t songMs, std::vector<uint8_t>* rgb)
{
    offscreenSongMs = songMs;
    mainWindowProc(PlatformMessage{MessagePaint, 0});
    rgb->assign(size_t(screenWidth) * size_t(screenHeight) * 3, 0);
    platformReadPixelsRGB(rgb->data(), screenWidth, screenHeight);
}
