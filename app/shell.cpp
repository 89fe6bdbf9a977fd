// The program's sequence: setup, window, loading, the message loop that draws
// a frame per paint, and shutdown.
#include "app/app.h"
#include "app/app_local.h"

using namespace app;

int screenWidth = 1024;
int screenHeight = 768;
bool windowed = false;
bool quitRequested = false;
bool showRunning = false;
int loadingProgress = 0;

static const ShellCalls* running;   // the calls of the program now running
static Song* song;

void showTimeline(uint32_t songMs)
{
    const TimelineFrame frame = timelineFrameAt(songMs);
    if (frame.title) running->drawTitleSequence();
    if (frame.slot >= 0) running->drawScene(frame.slot, frame.sceneMs, screenWidth, screenHeight);
    if (frame.credits) running->drawCredits(frame.creditsMs, screenWidth, screenHeight);
    if (frame.endsShow) quitRequested = true;
}

void mainWindowProc(const PlatformMessage& message)
{
    switch (message.kind) {
    case MessageDestroy:
        quitRequested = true;
        break;
    case MessagePaint:
        // Nothing is drawn once quitting: the loop ends after this message.
        if (quitRequested) break;
        running->clearFrame();
        if (showRunning)
            showTimeline(uint32_t(running->getSongTime(song)));
        else
            running->drawLoadingIndicator(loadingProgress);
        running->swapBuffers();
        break;
    case MessageKeyDown:
        if ((message.key & 0xFF) == KeyEscape) quitRequested = true;
        break;
    case MessageOther:
        break;
    }
}

// Adds `step` to the loading progress, then serves one window message (a
// paint draws the loading indicator). Returns at once once quit was requested,
// so a closed window cannot leave loading waiting for messages that never come.
static void pumpOneMessage(int step)
{
    loadingProgress += step;
    if (quitRequested) return;
    PlatformMessage message;
    if (running->getMessage(&message)) mainWindowProc(message);
}

// Before each credits line: the bar grows by 4, 216 after the last of 54.
static void beforeCreditsLine()
{
    pumpOneMessage(4);
}

bool loadShow(const ShellCalls& calls)
{
    running = &calls;
    // The texture scripts run on other threads while this one draws the
    // credits pages; they are joined before the world is built, and before
    // any return, so no worker outlives loading.
    calls.startPreparingWorld();
    calls.buildCreditsTextures(beforeCreditsLine);
    if (!calls.loadMultitextureEntryPoints()) {
        calls.finishPreparingWorld();
        return false;
    }
    calls.createGlowTexture();
    useAdditiveBlending();
    calls.finishPreparingWorld();
    calls.setupWorld();
    // The music last: its clock starts when playSong returns.
    setClearColourBlack();
    calls.setFileCallbacks();
    calls.openOutput(44100);
    song = calls.loadSong();
    calls.playSong(song);
    showRunning = true;
    return true;
}

static void stopMusic()
{
    running->freeSong(song);
    song = nullptr;
    running->closeOutput();
}

static void shutdownDisplay()
{
    running->restoreDisplayMode();
    running->deleteContext();
    running->postQuitMessage();
}

int runProgram(const ShellCalls& calls)
{
    running = &calls;
    calls.runSetupDialog();
    if (quitRequested) return -1;
    if (!calls.createMainWindow(screenWidth, screenHeight, "Selvatrix / Brevinor", !windowed)) return -1;
    if (!loadShow(calls)) return 0;

    PlatformMessage message;
    for (;;) {
        if (!calls.getMessage(&message)) return 0;
        mainWindowProc(message);
        if (quitRequested) {
            stopMusic();
            shutdownDisplay();
            return 0;
        }
    }
}
