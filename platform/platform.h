// platform: the one interface between the show and the machine.
//
// Window with its GL context, the message loop, an offscreen GL context of any
// size, GL entry points, a monotonic clock, sleep and thread priority, system
// fonts, the looping sound ring, display modes and the setup dialog's window.
// Two backends implement these calls: linux/ over SDL2, EGL, FreeType and
// GTK, and win32/ over Win32, WGL, GDI and wave-out. No header above this
// folder includes any of their libraries.
//
// GL itself (1.x with GLU) is used directly by the drawing code; the two
// multitexture entry points are reached through gl_entry.h.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- clock, sleep, threads ----------------------------------------------

uint32_t platformMilliseconds();         // monotonic, since an arbitrary start
double platformSeconds();                // monotonic, fine-grained, for benchmarks
void platformSleep(int milliseconds);
bool platformRaiseThreadPriority();      // for the calling thread; false if refused
long platformPeakResidentKiB();          // peak resident memory of the process
int platformCpuCount();                  // CPUs this process may run on (its affinity), at least 1
double platformThreadCpuSeconds();       // CPU time of the calling thread, for benchmarks

// Memory starting on an `alignment` boundary (a power of two); released only
// through platformAlignedFree. Null when there is none.
void* platformAlignedAlloc(size_t alignment, size_t size);
void platformAlignedFree(void* block);

// A thread running `run` (context); null when the system refuses one, so
// callers need no exceptions to carry on without it.
struct PlatformThread;
PlatformThread* platformStartThread(void (*run)(void* context), void* context);
void platformJoinThread(PlatformThread* thread);   // waits for it and lets it go; null does nothing

// Runs `work` in a child process that ends after it, and copies the `size`
// bytes it left at `result` back into `result` here. Whatever else the child
// loaded or allocated goes with it; killed, this process takes the child with
// it. Call before any thread exists.
enum ChildOutcome : uint8_t {
    ChildAnswered,          // `result` holds the child's bytes
    ChildNotStarted,        // no child process could be made; nothing ran
    ChildFailed,            // the child died without a report; `result` is unchanged
    ChildDiedAfterReport,   // the child died; `result` holds the last report it sent
};
ChildOutcome platformRunInChildProcess(void (*work)(void* result), void* result, int size);
// Inside `work` only: sends `size` bytes at `result` ahead of the answer, to
// stand should the child die before it finishes. Elsewhere it does nothing.
void platformChildReport(const void* result);

// ---- the main window ----------------------------------------------------

// Creates the one window with a double-buffered RGBA context and a 24-bit
// depth buffer, made current. Windowed: client area exactly width x height at
// the screen origin. Full screen: switches the display to width x height at 32
// bits per pixel, else 16, hides the cursor; false when neither mode exists or
// the window cannot be made.
bool platformCreateMainWindow(int width, int height, const char* title, bool fullscreen);
// Why the last platformCreateMainWindow failed, one line for a person: what
// is missing and what to do ("no GL context on display :0: is a GL driver
// installed?"). Empty when it succeeded.
const char* platformWindowFailure();
void platformSwapBuffers();
// Leaves full screen (restoring the display mode) and shows the cursor again.
void platformRestoreDisplayMode();
void platformDeleteContext();
// Releases whatever the backend still holds; last call before the process ends.
void platformShutdown();

// ---- messages -----------------------------------------------------------

enum MessageKind : uint8_t {
    MessagePaint,     // the queue is empty and the window is still there: draw a frame
    MessageKeyDown,   // `key` is a virtual key code; 27 is Escape
    MessageDestroy,   // the window was closed (close box, window manager, interrupt)
    MessageOther,     // anything else; default handling
};

struct PlatformMessage {
    MessageKind kind;
    int key;
};

constexpr int KeyEscape = 27;

// Waits for the next message. While the window exists and nothing else is
// pending, that is a paint. Returns false once the quit message was posted.
bool platformGetMessage(PlatformMessage* message);
void platformPostQuitMessage();

// ---- GL -------------------------------------------------------------------

void* platformGlProcAddress(const char* name);
// Whole-word match in the GL extension string of the current context.
bool platformGlHasExtension(const char* name);

// Offscreen context of the given size that shows nothing (a surfaceless EGL
// pbuffer; on Windows a hidden window's), made current. Same GL as the
// window context.
bool platformCreateOffscreenContext(int width, int height);
void platformDestroyOffscreenContext();
// Reads the current framebuffer as RGB, 3 bytes a pixel, top row first.
void platformReadPixelsRGB(uint8_t* rgb, int width, int height);

// ---- fonts ----------------------------------------------------------------

// The face names are the show's own ("ARIAL", "VERDANA"); fontconfig (on
// Windows, GDI) resolves them. A height is the character cell height in
// pixels (ascent + descent).
struct FontMetrics {
    int pixelsPerEm;   // em size that makes the cell `height` pixels tall
    int baseline;      // rows from the top of the cell to the baseline
};
bool platformFontMetrics(const char* face, int height, FontMetrics* metrics);
// Path of the font file the face resolves to, for messages and tests; on
// Windows the name of the face GDI chose, which GDI gives instead of a file.
const char* platformFontFile(const char* face);

// ---- anti-aliased text (the texture generator's text operator) -------------

// Draws 8-bit text (Windows code page 1252, up to the NUL) in `face` with the
// character cell `cellHeight` pixels tall, anti-aliased, in `colour`
// (0x00RRGGBB), over `pixels` (width x height words 0x00RRGGBB, top row first,
// as the caller left them), the first cell's top-left at (0, 0). Glyphs are
// blended over what is there and clipped to the surface. Calls are serialised,
// so several threads may draw. False when the face or its size cannot be made.
bool platformDrawTextAntialiased(const char* face, int cellHeight, const char* text, uint32_t colour,
                                 uint32_t* pixels, int width, int height);

// ---- 1-bit text for the caption textures ------------------------------------

// Draws `count` characters of `text` (8-bit, code page 1252) in `face` with
// cell height `height`, one bit per pixel, into a width x rows image of 32-bit
// pixels (bytes blue, green, red, 0) whose rows are stored bottom-up. Lit
// pixels become FF FF FF 00; the others are left as they are, so a caller
// that wants white on black clears the image first. The text is centred on
// column x with the top of its cell at row y, both counted from the top-left
// corner; what falls outside the image is clipped. A count of 0 or less draws
// nothing. False when the face cannot be loaded at that height.
bool platformDrawMonoText(const char* face, int height, int x, int y, const char* text, int count,
                          uint8_t* image, int width, int rows);

// ---- sound ------------------------------------------------------------------

// One looping ring of 16-bit stereo PCM (left first) that the device plays
// over and over, and its play position in bytes. Where no device opens, or
// the driver does not keep real time (dummy, disk), a null output stands in:
// silent, its position advancing with the monotonic clock. Audio is
// initialised on its own, after video, so a failing driver leaves video alone.
bool platformSoundOpen(int sampleRate);               // false only for a rate no output can serve
void platformSoundStart(const int16_t* ring, int bytes);   // plays the ring from byte 0, endlessly
void platformSoundPublish();                          // the ring writes so far may be read by the device
uint64_t platformSoundPosition();                     // bytes played since the start
void platformSoundReset();                            // stops; the position is 0 again, the ring let go
void platformSoundClose();
bool platformSoundIsNull();                           // the open output is the null output
// One line when the null output stands in because no sound device opened;
// empty when a device plays, when the null output was forced, or when a
// driver that keeps no time (dummy, disk) was asked for by name.
const char* platformSoundFailure();
void platformSoundForceNull(bool force);              // tools and tests: never open a device

// ---- display modes ------------------------------------------------------

// Calls `visit` once for every mode of every display, in the system's order
// (duplicates included). A mode whose pixels take 4 bytes, as X11's usual
// 24-bit depth does, is reported as 32 bits per pixel. Visits nothing when
// there is no display.
using DisplayModeVisitor = void (*)(void* context, int width, int height, int bitsPerPixel);
void platformForEachDisplayMode(DisplayModeVisitor visit, void* context);

// ---- the setup dialog's window ------------------------------------------

// The platform only shows the controls and reports what happens to them; what
// the dialog means lives with its caller. Positions and sizes are in dialog
// units: a quarter of the dialog font's average character width across, an
// eighth of its height down.
enum DialogControlKind : uint8_t {
    DialogDefaultButton,   // pressed by Enter while it has the focus, which it has first
    DialogButton,
    DialogDropDownList,    // a list to pick one text from; not editable
    DialogCheckBox,
    DialogLabel,           // text, left-aligned
    DialogFramedLabel,     // text, centred in a sunken frame
};

struct DialogControl {
    DialogControlKind kind;
    int id;             // reported with the control's events; -1 for labels
    const char* text;   // nullptr for the drop-down list
    int x, y, width, height;
};

struct DialogTemplate {
    int width, height;
    const DialogControl* controls;
    int controlCount;
};

enum DialogEventKind : uint8_t {
    DialogEventInit,      // the controls exist, the window is not shown yet
    DialogEventCommand,   // the user pressed a button, toggled the box or changed the list's pick: `id`
    DialogEventKeyDown,   // `key` is a virtual key code (27 Escape), 0 for keys the dialog does not name
    DialogEventClose,     // the window manager closed the window, or it was destroyed from outside
};

struct DialogEvent {
    DialogEventKind kind;
    int id;
    int key;
};

// Returns whether the event was handled; an unhandled key gets the toolkit's
// own handling (Tab, arrows, space).
using DialogHandler = bool (*)(const DialogEvent& event);

// Makes the window with its controls, sends DialogEventInit, then shows it
// centred on the screen and above other windows. False, with nothing made,
// when the toolkit cannot open a display.
bool platformOpenDialog(const DialogTemplate& dialog, DialogHandler handler);
// Waits until at least one thing happened and handles it (the handler runs
// inside this call).
void platformDialogWaitAndDispatch();
// Destroys the window, lets the toolkit finish every pending event, and closes
// its display connection: nothing of the dialog is left behind. Safe after
// the window was destroyed from outside.
void platformCloseDialog();

// The caller's own changes to the controls are not reported back as events.
void platformDialogAddListText(int id, const char* text);
void platformDialogSetListSelection(int id, int index);
int platformDialogListSelection(int id);   // -1 when nothing is selected
void platformDialogSetChecked(int id, bool checked);
bool platformDialogChecked(int id);
