// The show's window of class "ogl" and its WGL context, and the message loop
// that turns the window procedure's messages into the show's. The paint
// message is never validated, so one arrives whenever the queue is empty.
#include "platform/win32/win32_local.h"
#include "platform/platform.h"

#include <cstdio>

using namespace platform;

// Creates the show's window, switching the display mode first when fullscreen, and delivers its
// messages one at a time. The window procedure sets up GL during creation and afterwards mostly
// leaves notes of what it saw. platformGetMessage clears the note, dispatches one message and
// turns the strongest note into the caller's message. The window state and the notes are shared
// without a lock, so creation, message loop and shutdown belong on one thread.
MainWindowState platform::mainWindow;

namespace {
const char* const WindowClass = "ogl";
bool classRegistered;
// Stays set: GetMessageA removes the quit message from the queue, so asking again could block
// instead of reporting the end.
bool quitReceived;

// What the window procedure saw during one dispatch, strongest first.
enum Seen : uint8_t { SeenNothing, SeenPaint, SeenKey, SeenDestroy };
Seen seen;
int seenKey;

void note(Seen what, int key = 0)
{
    // One dispatch can reach the procedure several times. A paint after a key leaves the key
    // standing, while a second key replaces the first, since equal strength passes.
    if (what < seen) return;
    seen = what;
    if (what == SeenKey) seenKey = key;
}
}

HINSTANCE platform::moduleInstance()
{
    return GetModuleHandleA(nullptr);
}

void platform::choosePixelFormat(HDC deviceContext)
{
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;   // 40
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    const int index = ChoosePixelFormat(deviceContext, &format);
    SetPixelFormat(deviceContext, index, &format);
}

static LRESULT CALLBACK mainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The context is made and made current while the window is created; nothing is checked.
        mainWindow.deviceContext = GetDC(window);
        // wglCreateContext needs a device context whose pixel format is already set.
        choosePixelFormat(mainWindow.deviceContext);
        mainWindow.glContext = wglCreateContext(mainWindow.deviceContext);
        wglMakeCurrent(mainWindow.deviceContext, mainWindow.glContext);
        return 0;
    case WM_DESTROY:
        note(SeenDestroy);
        // Clearing the handle keeps platformShutdown from destroying the window a second time.
        if (window == mainWindow.window) mainWindow.window = nullptr;
        return 0;
    case WM_PAINT:
        // Deliberately not validated: the next empty queue brings the next paint.
        note(SeenPaint);
        return 0;
    case WM_KEYDOWN:
        note(SeenKey, int(wParam));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

static bool registerClass()
{
    // A second registration under the same name would fail, so success is remembered across
    // windows.
    if (classRegistered) return true;
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProcedure;
    windowClass.hInstance = moduleInstance();
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = WindowClass;
    classRegistered = RegisterClassA(&windowClass) != 0;
    return classRegistered;
}

static bool switchDisplay(int width, int height)
{
    static const DWORD depths[] = {32, 16};
    // 32 bits per pixel is preferred, and 16 is tried only if the system refuses it.
    for (const DWORD bits : depths) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmBitsPerPel = bits;
        mode.dmPelsWidth = DWORD(width);
        mode.dmPelsHeight = DWORD(height);
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;   // the refresh rate is the driver's
        // CDS_FULLSCREEN makes the change temporary: it is not saved as the user's setting.
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
    }
    return false;
}

static char windowFailure[200];

const char* platformWindowFailure()
{
    return windowFailure;
}

bool platformCreateMainWindow(int width, int height, const char* title, bool fullscreen)
{
    // Forgets all earlier handles and restore flags, so a previous window must go through
    // platformShutdown first.
    mainWindow = MainWindowState{};
    mainWindow.fullscreen = fullscreen;
    windowFailure[0] = '\0';
    if (!registerClass()) {
        std::snprintf(windowFailure, sizeof windowFailure, "the window class could not be registered (error %lu)",
                      GetLastError());
        return false;
    }
    if (fullscreen) {
        if (!switchDisplay(width, height)) {
            std::snprintf(windowFailure, sizeof windowFailure,
                          "the display offers no %dx%d mode at 32 or 16 bits per pixel: pick one of the listed "
                          "resolutions, or tick Windowed",
                          width, height);
            return false;
        }
        // Recorded at once, so that platformShutdown restores the mode even if the window creation
        // below fails.
        mainWindow.displayChanged = true;
    }
    DWORD style, extendedStyle;
    if (fullscreen) {
        style = WS_POPUP;
        extendedStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;
        // ShowCursor counts its calls, so this one hide must be matched by exactly one show;
        // cursorHidden keeps the pair balanced.
        ShowCursor(FALSE);
        mainWindow.cursorHidden = true;
    } else {
        style = WS_OVERLAPPEDWINDOW;
        extendedStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    }
    RECT frame{0, 0, width, height};
    // Grows the rectangle so that the client area keeps the asked size. If the frame takes 8
    // pixels on each side, a width of 640 becomes -8 to 648, and the window is made 656 wide. A
    // bare popup gains nothing.
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    // WM_CREATE is handled inside this call, so the GL context is set up before the handle is
    // stored in mainWindow.window.
    HWND window = CreateWindowExA(extendedStyle, WindowClass, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  moduleInstance(), nullptr);
    if (!window) {
        std::snprintf(windowFailure, sizeof windowFailure, "the window could not be made (error %lu)", GetLastError());
        return false;
    }
    mainWindow.window = window;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    return true;
}

void platformSwapBuffers()
{
    if (mainWindow.deviceContext) SwapBuffers(mainWindow.deviceContext);
}

void platformRestoreDisplayMode()
{
    // A null mode returns to the settings stored in the registry. Clearing the flags makes
    // repeated calls harmless.
    if (mainWindow.displayChanged) ChangeDisplaySettingsA(nullptr, 0);
    mainWindow.displayChanged = false;
    if (mainWindow.cursorHidden) ShowCursor(TRUE);
    mainWindow.cursorHidden = false;
}

void platformDeleteContext()
{
    if (!mainWindow.glContext) return;
    // The context is released from this thread before it is deleted.
    wglMakeCurrent(mainWindow.deviceContext, nullptr);
    wglDeleteContext(mainWindow.glContext);
    mainWindow.glContext = nullptr;
}

void platformShutdown()
{
    // Whatever path ended the show, the display gets its mode back.
    platformRestoreDisplayMode();
    // The context goes before its window, because the device context used to release it belongs to
    // that window.
    platformDeleteContext();
    if (mainWindow.window) DestroyWindow(mainWindow.window);
    mainWindow.window = nullptr;
    platformDestroyOffscreenContext();
}

// Blocks until a message arrives and returns false only for quit. A message the window procedure
// made no note of still returns true, as MessageOther.
bool platformGetMessage(PlatformMessage* message)
{
    *message = PlatformMessage{MessageOther, 0};
    if (quitReceived) return false;
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
        quitReceived = true;
        return false;
    }
    if (got < 0) return true;   // a bad handle: nothing to report
    // Drops notes left by messages sent outside a dispatch, such as those during window creation,
    // so the result describes this message alone.
    seen = SeenNothing;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    switch (seen) {
    case SeenDestroy: message->kind = MessageDestroy; break;
    case SeenKey: message->kind = MessageKeyDown; message->key = seenKey; break;
    case SeenPaint: message->kind = MessagePaint; break;
    case SeenNothing: break;
    }
    seen = SeenNothing;
    return true;
}

void platformPostQuitMessage()
{
    // Makes a later GetMessageA return 0, which ends platformGetMessage for good; the window
    // itself is not destroyed by this.
    PostQuitMessage(0);
}
