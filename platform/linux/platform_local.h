// State shared by the backend's files; nothing above platform/ includes this.
#pragma once

#include <SDL2/SDL.h>

namespace platform {

struct MainWindowState {
    SDL_Window* window;
    SDL_GLContext context;
    bool fullscreen;    // remembered so that shutdown knows what to restore
    bool destroyed;     // closed by the user: no more paints, as for a destroyed window
    bool quitPosted;
};
extern MainWindowState mainWindow;

// Which kind of context is current, so GL entry points come from the right loader.
enum ContextKind { ContextNone, ContextWindow, ContextOffscreen };
extern ContextKind currentContextKind;

// Keeps SDL's log and ALSA's error messages off standard error (idempotent).
void quietLibraryMessages();
// Standard error goes to /dev/null until restoreStandardError: for library
// calls that print from inside when they fail. Main thread, no other thread
// writing to standard error meanwhile.
int muteStandardError();
void restoreStandardError(int saved);

// The display the window system connects to, for messages ("" when none is named).
const char* displayName();

}  // namespace platform
