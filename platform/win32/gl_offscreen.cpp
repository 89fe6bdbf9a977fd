// GL entry points through WGL, and offscreen GL from a hidden window: never
// shown, so nothing reaches the screen, with its back buffer of the asked size.
#include "platform/win32/win32_local.h"
#include "platform/gl_entry.h"
#include "platform/platform.h"

using namespace platform;

namespace {
const char* const OffscreenClass = "selvatrix-offscreen";
HWND offscreenWindow;
HDC offscreenDeviceContext;
HGLRC offscreenContext;
}

void* platformGlProcAddress(const char* name)
{
    // WGL answers for extensions only; GL 1.1's own functions live in opengl32.dll.
    PROC address = wglGetProcAddress(name);
    const intptr_t value = reinterpret_cast<intptr_t>(address);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        static HMODULE library = LoadLibraryA("opengl32.dll");
        address = library ? GetProcAddress(library, name) : nullptr;
    }
    return reinterpret_cast<void*>(address);
}

bool platformCreateOffscreenContext(int width, int height)
{
    platformDestroyOffscreenContext();
    static bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = moduleInstance();
        windowClass.lpszClassName = OffscreenClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    if (!registered) return false;
    // A popup's client area is its whole size: the first viewport is width x height.
    HWND window = CreateWindowExA(0, OffscreenClass, "", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                  moduleInstance(), nullptr);
    if (!window) return false;
    HDC deviceContext = GetDC(window);
    choosePixelFormat(deviceContext);
    HGLRC context = wglCreateContext(deviceContext);
    if (!context || !wglMakeCurrent(deviceContext, context)) {
        if (context) wglDeleteContext(context);
        ReleaseDC(window, deviceContext);
        DestroyWindow(window);
        return false;
    }
    offscreenWindow = window;
    offscreenDeviceContext = deviceContext;
    offscreenContext = context;
    return true;
}

void platformDestroyOffscreenContext()
{
    if (!offscreenWindow) return;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(offscreenContext);
    ReleaseDC(offscreenWindow, offscreenDeviceContext);
    DestroyWindow(offscreenWindow);
    offscreenWindow = nullptr;
    offscreenDeviceContext = nullptr;
    offscreenContext = nullptr;
}
