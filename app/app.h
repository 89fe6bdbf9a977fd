// app: the entry point's sequence, the window's message handling, the show
// timeline, and the setup dialog with its display-mode list.
//
// The shell reaches every other subsystem, and the platform's window and
// message calls, through one table: the show runs with showCalls(); the tool
// runs the same start-up offscreen with a table of its own, and tests with a
// recording one.
#pragma once

#include "app/shell_state.h"
#include "platform/platform.h"

#include <cstdint>

struct Song;

struct ShellCalls {
    // setup, window and messages
    void (*runSetupDialog)();
    bool (*createMainWindow)(int width, int height, const char* title, bool fullscreen);
    bool (*getMessage)(PlatformMessage* message);
    void (*postQuitMessage)();
    void (*swapBuffers)();
    void (*restoreDisplayMode)();
    void (*deleteContext)();
    bool (*loadMultitextureEntryPoints)();
    // loading
    void (*startPreparingWorld)();     // texture scripts on worker threads from here on
    void (*finishPreparingWorld)();    // their images complete, the workers joined
    void (*buildCreditsTextures)();
    void (*createGlowTexture)();       // glow image, its texture, additive blending
    void (*setupWorld)();
    // music
    void (*setFileCallbacks)();        // the in-memory file over the embedded song
    bool (*openOutput)(int sampleRate);
    Song* (*loadSong)();               // with the synthesizer's sample callback
    bool (*playSong)(Song* song);
    int (*getSongTime)(const Song* song);
    void (*freeSong)(Song* song);
    void (*closeOutput)();
    // drawing
    void (*clearFrame)();              // clear colour and depth
    void (*setClearColourBlack)();
    void (*drawLoadingIndicator)(int progress);
    void (*drawTitleSequence)();
    void (*drawScene)(int slot, uint32_t msInSection);
    void (*drawCredits)(uint32_t msInSection);
};

// The real operations (app/show_calls.cpp, library app_show).
const ShellCalls& showCalls();

// The program: setup dialog, start-up, message loop, shutdown. Returns the
// exit code: -1 when setup was cancelled or the window could not be made.
int runProgram(const ShellCalls& calls);

// Start-up after the window exists, up to and including the music's start.
// False when the multitexture entry points are missing (the program then
// ends with 0, having loaded and played nothing).
bool loadShow(const ShellCalls& calls);

// What the timeline draws for a song clock value.
struct TimelineFrame {
    bool title;           // the title sequence
    int slot;             // scene slot, -1 for none
    uint32_t sceneMs;     // time within the scene's section
    bool credits;         // the credits over the scene
    uint32_t creditsMs;
    bool endsShow;        // the clock passed the end: quit after this frame
};
TimelineFrame showTimelineFrame(uint32_t songMs);

constexpr uint32_t ShowEndMs = 112000;

// Draws the frame for `songMs` through the calls of the running program and
// raises quitRequested once the clock passes the end of the show.
void ShowTimeline(uint32_t songMs);

// The window's message handling (paint, Escape, close).
void mainWindowProc(const PlatformMessage& message);

// Display modes and the setup dialog.
void runSetupDialog();
