// The GTK dialog window and SDL's mode list on a private Xvfb screen: the
// controls keep what they are given, the caller hears only the user's changes,
// and closing leaves no window, display connection or pending event behind.
#include "platform/platform.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>   // last: its macros clash with the test framework

namespace {
pid_t xvfbPid = -1;

void stopXvfb()
{
    if (xvfbPid <= 0) return;
    kill(xvfbPid, SIGTERM);
    waitpid(xvfbPid, nullptr, 0);
    xvfbPid = -1;
}

// Starts an Xvfb on a display it picks itself; true once a client can connect.
bool tryXvfb(const char* size)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfbPid = fork();
    if (xvfbPid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::string(size) + "x24";
        std::freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number and the line's end separately, and ends itself
    // if the second write finds the pipe closed: read the whole line.
    char number[16] = {};
    size_t got = 0;
    while (xvfbPid > 0 && got < sizeof number - 1 && (got == 0 || number[got - 1] != '\n')) {
        const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fds[0]);
    if (got == 0 || number[got - 1] != '\n') return false;
    const std::string name = ":" + std::to_string(std::atoi(number));
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Display* display = XOpenDisplay(name.c_str())) {
            XCloseDisplay(display);
            setenv("DISPLAY", name.c_str(), 1);
            return true;
        }
        usleep(20000);
    }
    return false;
}

// A server that another one, ending on the same display number as it
// started, left without a socket is replaced by a fresh one.
bool startXvfb(const char* size)
{
    for (int server = 0; server < 3; ++server) {
        if (tryXvfb(size)) return true;
        stopXvfb();
    }
    return false;
}

std::vector<DialogEvent> events;
bool record(const DialogEvent& event)
{
    events.push_back(event);
    return false;
}

const DialogControl controls[] = {
    {DialogDefaultButton, 1, "Go", 3, 30, 30, 12},
    {DialogDropDownList, 7, nullptr, 3, 3, 60, 40},
    {DialogCheckBox, 9, "Box", 3, 17, 40, 10},
    {DialogFramedLabel, -1, "Title", 70, 3, 40, 12},
};
const DialogTemplate dialog = {120, 50, controls, 4};

class DialogWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // GDK would load the GL driver to choose visuals and unload it with
        // the display, after which the leak checker cannot name what the
        // driver left; the dialog draws nothing with GL.
        setenv("GDK_GL", "disable", 1);
        if (!startXvfb("640x480")) GTEST_SKIP() << "no Xvfb";
    }
    static void TearDownTestSuite() { stopXvfb(); }
    void SetUp() override
    {
        if (xvfbPid <= 0) GTEST_SKIP() << "no Xvfb";
        events.clear();
    }
    static void drain()
    {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }
    static int visibleToplevels()
    {
        GList* all = gtk_window_list_toplevels();
        int visible = 0;
        for (GList* w = all; w; w = w->next) visible += gtk_widget_get_visible(GTK_WIDGET(w->data));
        g_list_free(all);
        return visible;
    }
};
}

TEST_F(DialogWindow, ControlsKeepWhatTheyAreGiven)
{
    // The handler fills the controls at Init, before the window shows.
    static int visibleAtInit = -1;
    auto fill = [](const DialogEvent& event) {
        if (event.kind == DialogEventInit) {
            visibleAtInit = visibleToplevels();
            platformDialogAddListText(7, "  640x480");
            platformDialogAddListText(7, "  800x600");
            platformDialogSetListSelection(7, 1);
            platformDialogSetChecked(9, true);
        }
        return record(event);
    };
    ASSERT_TRUE(platformOpenDialog(dialog, fill));
    drain();
    EXPECT_EQ(visibleAtInit, 0);
    EXPECT_EQ(visibleToplevels(), 1);
    EXPECT_EQ(platformDialogListSelection(7), 1);
    EXPECT_TRUE(platformDialogChecked(9));
    platformDialogSetChecked(9, false);
    EXPECT_FALSE(platformDialogChecked(9));
    platformDialogSetListSelection(7, 0);
    EXPECT_EQ(platformDialogListSelection(7), 0);
    // Ids that name no such control.
    EXPECT_EQ(platformDialogListSelection(9), -1);
    EXPECT_FALSE(platformDialogChecked(7));
    // Init was the only event: what the caller sets itself is not reported back.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, DialogEventInit);
    platformCloseDialog();
}

TEST_F(DialogWindow, ClosingLeavesNothingBehind)
{
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(platformOpenDialog(dialog, record));
        drain();
        // A fresh window each time: nothing of the last one's controls.
        EXPECT_EQ(platformDialogListSelection(7), -1);
        EXPECT_FALSE(platformDialogChecked(9));
        platformDialogSetChecked(9, true);
        platformCloseDialog();
        GList* toplevels = gtk_window_list_toplevels();
        EXPECT_EQ(toplevels, nullptr);
        g_list_free(toplevels);
        EXPECT_EQ(gdk_display_get_default(), nullptr);
        GSList* displays = gdk_display_manager_list_displays(gdk_display_manager_get());
        EXPECT_EQ(displays, nullptr);
        g_slist_free(displays);
        EXPECT_FALSE(g_main_context_pending(nullptr));
    }
}

TEST_F(DialogWindow, ClosesFromOutsideAreReported)
{
    struct Case {
        const char* what;
        void (*close)(GtkWindow*);
    };
    const Case cases[] = {
        {"window manager's close", [](GtkWindow* w) { gtk_window_close(w); }},
        {"destroyed", [](GtkWindow* w) { gtk_widget_destroy(GTK_WIDGET(w)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        ASSERT_TRUE(platformOpenDialog(dialog, record));
        drain();
        GList* toplevels = gtk_window_list_toplevels();
        ASSERT_NE(toplevels, nullptr);
        c.close(GTK_WINDOW(toplevels->data));
        g_list_free(toplevels);
        drain();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].kind, DialogEventClose);
        // Asking the controls and closing stay safe, whether or not the widgets are gone.
        EXPECT_EQ(platformDialogListSelection(7), -1);
        platformCloseDialog();
        EXPECT_EQ(events.size(), 2u);   // the caller's own close is not reported
        EXPECT_EQ(gdk_display_get_default(), nullptr);
    }
}

TEST_F(DialogWindow, ScreenModeCountsAsThirtyTwoBits)
{
    // Xvfb's 24-bit depth keeps pixels in 4 bytes: one 640 x 480 mode at 32 bits.
    struct Mode {
        int width, height, bits;
    };
    std::vector<Mode> seen;
    platformForEachDisplayMode(
        [](void* context, int w, int h, int bits) { static_cast<std::vector<Mode>*>(context)->push_back(Mode{w, h, bits}); },
        &seen);
    ASSERT_FALSE(seen.empty());
    for (const Mode& m : seen) {
        EXPECT_EQ(m.width, 640);
        EXPECT_EQ(m.height, 480);
        EXPECT_EQ(m.bits, 32);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);   // enumerating leaves SDL's video as it was
}
