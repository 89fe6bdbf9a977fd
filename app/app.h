// app: the entry point's sequence, the window's message handling, the show
// timeline, and the setup dialog with its display-mode list.
//
// The shell calls down and is never called back: it reaches every other
// subsystem, and the platform's window and message calls, through one table,
// and hands down what a subsystem needs from it (the viewport to draw into, a
// callback for the loading progress). The show runs with showCalls(); the
// tool runs the same start-up offscreen with a table of its own, and tests
// with a recording one. The shell's own GL steps are in app_local.h; the
// table names only those a test or the tool replaces or watches (the clear,
// the loading bar, the entry-point check).
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct Song;

// ---- shell state ----------------------------------------------------------
// Program-wide, main thread only.

extern int screenWidth;      // chosen display width in pixels (default 1024)
extern int screenHeight;     // chosen display height in pixels (default 768)
extern bool windowed;        // false: full screen
extern bool quitRequested;   // once raised, never lowered: no more frames, the loop ends
extern bool showRunning;     // false while loading: paints draw the loading indicator
extern int loadingProgress;  // grows by 4 per credits line rendered; 216 when loading ends

// ---- the table of calls -----------------------------------------------------
// Build one with designated initialisers (.getMessage = ...): an entry out of
// order does not compile, and one left out is a warning (-Wextra).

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
    // Calls beforeEachLine before each of the 54 credits lines it draws.
    void (*buildCreditsTextures)(void (*beforeEachLine)());
    void (*createGlowTexture)();
    void (*setupWorld)();
    // music
    void (*setFileCallbacks)();        // the in-memory file over the embedded song
    bool (*openOutput)(int sampleRate);
    Song* (*loadSong)();               // with the synthesizer's sample callback
    bool (*playSong)(Song* song);
    int (*getSongTime)(const Song* song);
    void (*freeSong)(Song* song);
    void (*closeOutput)();
    // drawing; width and height are the chosen display size
    void (*clearFrame)();              // clear colour and depth
    void (*drawLoadingIndicator)(int progress);
    void (*drawTitleSequence)();
    void (*drawScene)(int slot, uint32_t msInSection, int width, int height);
    void (*drawCredits)(uint32_t msInSection, int width, int height);
};

// The real operations (app/show/show_calls.cpp, library app_show).
const ShellCalls& showCalls();
// Why the real calls could not start the show (no display, no GL context,
// a missing GL extension, full screen refused), one line for a person: what
// is missing and what to do. Empty when nothing failed.
const char* showFailureMessage();

// The program: setup dialog, start-up, message loop, shutdown. Returns the
// exit code: -1 when setup was cancelled or the window could not be made.
int runProgram(const ShellCalls& calls);

// Start-up after the window exists, up to and including the music's start.
// Before each credits line the loading bar grows by 4 and one window message
// is served (none once quit was requested, so a closed window cannot leave
// loading waiting for messages that never come). False when the multitexture
// entry points are missing (the program then ends with 0, having loaded and
// played nothing).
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
TimelineFrame timelineFrameAt(uint32_t songMs);

// A test build of the show may end it sooner (see app/CMakeLists.txt).
#ifndef SELVATRIX_SHOW_END_MS
#define SELVATRIX_SHOW_END_MS 112000
#endif
constexpr uint32_t ShowEndMs = SELVATRIX_SHOW_END_MS;

// Draws the frame for `songMs` through the calls of the running program and
// raises quitRequested once the clock passes the end of the show.
void showTimeline(uint32_t songMs);

// The window's message handling (paint, Escape, close).
void mainWindowProc(const PlatformMessage& message);

// ---- display modes ------------------------------------------------------

struct DisplayMode {
    int32_t width;          // pixels
    int32_t height;         // pixels
    int32_t bitsPerPixel;
};

// Grows one entry at a time: each append reallocates to exactly count + 1.
struct DisplayModeList {
    DisplayMode* modes;
    int32_t count;
};

// The sort order: by width, then height; the depth plays no part.
bool modeLess(const DisplayMode& a, const DisplayMode& b);
// Appends unless an entry with the same width, height and depth is there.
void addDisplayMode(DisplayModeList* list, int width, int height, int bitsPerPixel);
// Selection sort by modeLess: the smallest from each position on, the first
// of equals kept, swapped into place. Not stable: equal sizes of different
// depths end in the order the swaps leave them, which is the order the
// dialog lists and preselects from.
void sortDisplayModes(DisplayModeList* list);
// Every mode `forEach` visits with 32 or more bits per pixel, once each, then sorted.
using DisplayModeSource = void (*)(DisplayModeVisitor visit, void* context);
void fillDisplayModeList(DisplayModeList* list, DisplayModeSource forEach);
void freeDisplayModeList(DisplayModeList* list);
// The program's list of every display's modes, built on the first call and kept.
const DisplayModeList& getDisplayModes();

// The list's text for a mode: "  %dx%d", two leading spaces.
constexpr int ModeTextSize = 32;
void formatModeText(const DisplayMode& mode, char (&text)[ModeTextSize]);
// The entry the dialog selects first: the last 1024 x 768, else the first.
int preselectedMode(const DisplayModeList& list);

// ---- setup dialog -------------------------------------------------------

// Control ids of the setup dialog.
constexpr int DialogIdDemo = 1;
constexpr int DialogIdDie = 2;
constexpr int DialogIdResolution = 1000;
constexpr int DialogIdWindowed = 1002;
extern const DialogTemplate setupDialogTemplate;

// What the dialog needs from the machine: the platform's window calls and
// the mode list. The show uses platformDialogCalls(); tests a scripted table.
// Built with designated initialisers, as ShellCalls is.
struct DialogCalls {
    bool (*open)(const DialogTemplate& dialog, DialogHandler handler);
    void (*waitAndDispatch)();
    void (*close)();
    void (*addListText)(int id, const char* text);
    void (*setListSelection)(int id, int index);
    int (*listSelection)(int id);
    void (*setChecked)(int id, bool checked);
    bool (*checked)(int id);
    const DisplayModeList& (*displayModes)();
};
const DialogCalls& platformDialogCalls();

// Shows the dialog and returns once a choice is made: "Demo" sets
// screenWidth, screenHeight and windowed; "Die", Escape and a close from the
// window manager raise quitRequested. Without a dialog (no display for it)
// it returns at once and the defaults stand.
void runSetupDialog();
void runSetupDialogWith(const DialogCalls& calls);
// The dialog's event handling, over the calls of the dialog now running.
bool setupDialogProc(const DialogEvent& event);
