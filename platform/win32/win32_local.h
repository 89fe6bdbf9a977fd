// State shared by the Windows backend's files; nothing above platform/ includes this.
// Every file of the backend includes this first, so windows.h defines the GL
// headers' calling-convention macros before any GL header sees them.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

namespace platform {

struct MainWindowState {
    HWND window;
    HDC deviceContext;      // taken once at creation and kept
    HGLRC glContext;
    bool fullscreen;        // remembered so that shutdown knows what to restore
    bool displayChanged;    // ChangeDisplaySettingsA switched the mode
    bool cursorHidden;
};
extern MainWindowState mainWindow;

HINSTANCE moduleInstance();

// The fixed pixel format of every GL window the backend makes.
void choosePixelFormat(HDC deviceContext);

// The device's byte position, widened past its 32-bit count and read on as
// one count across the ring's loops whatever the device does at a loop's
// end: some keep counting, some start again from 0.
struct WidenedPosition {
    uint32_t lastRaw;
    uint64_t total;
};
uint64_t widenPosition(WidenedPosition* state, uint32_t raw, uint32_t ringBytes);

}  // namespace platform
