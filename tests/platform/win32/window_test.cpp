// The show's window on Windows: class "ogl", a windowed client area of
// exactly the asked size at the screen origin, a GL context current, and
// the message loop the shell sees: a paint whenever the queue is empty
// (the window is never validated), Escape, the close, the quit.
#include "platform/win32/win32_local.h"
#include "platform/gl_entry.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

PlatformMessage next()
{
    PlatformMessage message{};
    EXPECT_TRUE(platformGetMessage(&message));
    return message;
}

TEST(Win32Window, WindowedPaintsUntilClosedThenQuits)
{
    ASSERT_TRUE(platformCreateMainWindow(320, 240, "Selvatrix / Brevinor", false));
    HWND window = FindWindowA("ogl", "Selvatrix / Brevinor");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, mainWindow.window);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW);

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 320);
    EXPECT_EQ(client.bottom - client.top, 240);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);

    // The context was made current while the window was created.
    EXPECT_NE(wglGetCurrentContext(), nullptr);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    EXPECT_NE(platformGlProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_NE(platformGlProcAddress("glBegin"), nullptr);   // GL 1.1's own, from opengl32.dll

    // Nothing else waiting: paint after paint, the window never validated.
    int paints = 0, others = 0;
    for (int i = 0; i < 50; ++i) {
        const PlatformMessage message = next();
        paints += message.kind == MessagePaint;
        others += message.kind != MessagePaint;
        if (message.kind == MessagePaint) platformSwapBuffers();
    }
    EXPECT_GE(paints, 40) << others << " other messages";

    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
    PlatformMessage message{};
    for (int i = 0; i < 20 && message.kind != MessageKeyDown; ++i) message = next();
    EXPECT_EQ(message.kind, MessageKeyDown);
    EXPECT_EQ(message.key & 0xFF, KeyEscape);

    // The close box: the system's close destroys the window.
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    for (int i = 0; i < 20 && message.kind != MessageDestroy; ++i) message = next();
    EXPECT_EQ(message.kind, MessageDestroy);
    EXPECT_FALSE(IsWindow(window));

    platformDeleteContext();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    platformPostQuitMessage();
    EXPECT_FALSE(platformGetMessage(&message));
    EXPECT_FALSE(platformGetMessage(&message)) << "the quit is kept";
    platformShutdown();
}

TEST(Win32Offscreen, AHiddenWindowsContextDrawsAndReadsBack)
{
    ASSERT_TRUE(platformCreateOffscreenContext(64, 48));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> rgb(64 * 48 * 3);
    platformReadPixelsRGB(rgb.data(), 64, 48);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_NEAR(rgb[1], 128, 1);
    EXPECT_EQ(rgb[2], 0);
    EXPECT_EQ(rgb[rgb.size() - 3], 255);
    platformDestroyOffscreenContext();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST(Win32Sound, WithoutADeviceTheNullOutputsClockRuns)
{
    platformSoundForceNull(true);
    ASSERT_TRUE(platformSoundOpen(44100));
    EXPECT_TRUE(platformSoundIsNull());
    static int16_t ring[4 * 884];
    platformSoundStart(ring, int(sizeof ring));
    const uint64_t first = platformSoundPosition();
    platformSleep(60);
    const uint64_t later = platformSoundPosition();
    EXPECT_GE(later - first, uint64_t(44100 * 4 * 50 / 1000));   // at least 50 ms of bytes in 60 ms
    EXPECT_EQ(later % 4, 0u);
    platformSoundReset();
    EXPECT_EQ(platformSoundPosition(), 0u);
    platformSoundClose();
    platformSoundForceNull(false);
}

}   // namespace
