// Every display device's modes, as the system lists them.
#include "platform/win32/win32_local.h"
#include "platform/platform.h"

using namespace platform;

// Walks two nested enumerations, devices outside and each device's modes inside, until the system
// has no entry for the next index. The visitor is called synchronously, and modes differing only
// in refresh rate reach it as repeats.
void platformForEachDisplayMode(DisplayModeVisitor visit, void* context)
{
    for (DWORD d = 0;; ++d) {
        DISPLAY_DEVICEA device{};
        device.cb = sizeof device;   // 424
        if (!EnumDisplayDevicesA(nullptr, d, &device, 0)) break;
        for (DWORD m = 0;; ++m) {
            DEVMODEA mode{};
            mode.dmSize = sizeof mode;   // 156
            mode.dmDriverExtra = 0;
            if (!EnumDisplaySettingsA(device.DeviceName, m, &mode)) break;
            visit(context, int(mode.dmPelsWidth), int(mode.dmPelsHeight), int(mode.dmBitsPerPel));
        }
    }
}
