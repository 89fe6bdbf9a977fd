// The setup dialog on the real Windows dialog: the template's controls and
// texts, the list filled and preselected, and each way out through the
// window's own messages (a click, Enter, Escape, the system's close).
#include "platform/win32/win32_local.h"
#include "app/app.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Filled afresh by run() before each dialog. scriptedModes() hands out a reference to it, so it
// must outlive the dialog's use of the list.
DisplayModeList modes{};
const DisplayModeList& scriptedModes() { return modes; }

// Looks through this thread's top-level windows for a visible one of class "#32770", the system's
// own dialog class. Null means no dialog is up, which the tests also use to check that it has
// closed.
HWND findDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            char name[16] = "";
            GetClassNameA(window, name, sizeof name);
            // TRUE goes on to the next window; the FALSE below stops the enumeration at the first
            // match.
            if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string textOf(HWND window)
{
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// What the open dialog showed, read from its windows, and the user's act on it.
struct Seen {
    bool found = false;
    std::vector<std::string> texts;   // the controls' texts in creation order
    std::vector<std::string> list;
    // Neither an index nor CB_ERR (-1), so a selection that was not read cannot pass for an empty
    // one.
    int selected = -2;
    // Starts as the opposite of what the first test expects, so that test passes only if the box
    // was really read.
    bool checked = true;
    bool topmost = false;
    bool centred = false;
};
Seen seen;
std::function<void(HWND dialog)> act;
int waits;

// Stands in for the dialog's wait call. Its first call finds the window already open, records what
// it shows and then performs the test's act; later calls only pass on to the real wait.
void inspectThenWait()
{
    if (waits++ == 0) {
        HWND dialog = findDialog();
        seen.found = dialog != nullptr;
        if (dialog) {
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                seen.texts.push_back(textOf(child));
            HWND list = GetDlgItem(dialog, DialogIdResolution);
            const int count = int(SendMessageA(list, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char text[64] = "";
                SendMessageA(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                seen.list.push_back(text);
            }
            seen.selected = int(SendMessageA(list, CB_GETCURSEL, 0, 0));
            seen.checked = IsDlgButtonChecked(dialog, DialogIdWindowed) == BST_CHECKED;
            seen.topmost = (GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            RECT desktop, own;
            GetWindowRect(GetDesktopWindow(), &desktop);
            GetWindowRect(dialog, &own);
            // The same whole-number division on both axes: on a desktop 1024 wide a dialog 300
            // wide must start at (1024 - 300) / 2 = 362.
            seen.centred = own.left == (desktop.right - (own.right - own.left)) / 2 &&
                           own.top == (desktop.bottom - (own.bottom - own.top)) / 2;
            // Comes after the reading, so seen holds the dialog as it opened and not as the act
            // changed it.
            act(dialog);
        }
    }
    ASSERT_LT(waits, 1000) << "the dialog never ended";
    platformDialogWaitAndDispatch();
}

struct Outcome {
    int width, height;
    bool windowed, quit;
};

// Runs the setup dialog once, with userAct as the user, and returns the globals it left. Every
// global it reads back is set first, so one run's choice cannot pass for the next one's.
Outcome run(std::function<void(HWND dialog)> userAct)
{
    seen = Seen{};
    act = std::move(userAct);
    waits = 0;
    // This size is the third entry of the list below, which is why the first test expects
    // selection 2.
    screenWidth = 1024;
    screenHeight = 768;
    windowed = false;
    quitRequested = false;
    // Emptied before refilling; otherwise a second run would list six modes instead of three.
    freeDisplayModeList(&modes);
    for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}}) addDisplayMode(&modes, w, h, 32);
    // Starts from the real Windows calls and replaces just the wait and the mode list, so the
    // window and its controls are genuine.
    DialogCalls calls = platformDialogCalls();
    calls.waitAndDispatch = inspectThenWait;
    calls.displayModes = scriptedModes;
    runSetupDialogWith(calls);
    const Outcome outcome{screenWidth, screenHeight, windowed, quitRequested};
    // Cleared once the outcome holds it, so a run that ends in Die leaves no quit request for
    // later tests.
    quitRequested = false;
    return outcome;
}

// Posted, not sent: the key has to pass through the message queue, where dialog keys such as Enter
// and Escape are translated. The last argument is a repeat count of one.
void key(HWND window, WPARAM code)
{
    PostMessageA(window, WM_KEYDOWN, code, 1);
}

TEST(Win32Dialog, ShowsTheTemplatesControlsTheListAndItsPreselection)
{
    const Outcome outcome = run([](HWND dialog) { PostMessageA(GetDlgItem(dialog, DialogIdDemo), BM_CLICK, 0, 0); });
    ASSERT_TRUE(seen.found);
    const std::vector<std::string> texts = {"Demo", "Die", "  1024x768", "Windowed", "Resolution", "Selvatrix/Brevinor"};
    EXPECT_EQ(seen.texts, texts);   // a drop-down list's text is its selected entry
    const std::vector<std::string> list = {"  640x480", "  800x600", "  1024x768"};
    EXPECT_EQ(seen.list, list);
    EXPECT_EQ(seen.selected, 2);
    EXPECT_FALSE(seen.checked);
    EXPECT_TRUE(seen.topmost);
    EXPECT_TRUE(seen.centred);
    EXPECT_EQ(outcome.width, 1024);
    EXPECT_EQ(outcome.height, 768);
    EXPECT_FALSE(outcome.windowed);
    EXPECT_FALSE(outcome.quit);
    EXPECT_EQ(findDialog(), nullptr) << "the dialog stayed after Demo";
}

TEST(Win32Dialog, EachWayOutLeavesItsChoice)
{
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        Outcome expected;
    } cases[] = {
        {"another entry, Windowed, Demo",
         [](HWND dialog) {
             // CB_SETCURSEL raises no selection-change notification, so 640x480 comes out only if
             // the list itself is asked for its selection.
             SendMessageA(GetDlgItem(dialog, DialogIdResolution), CB_SETCURSEL, 0, 0);
             // Both clicks are queued in this order, so the box is ticked before Demo ends the
             // dialog.
             PostMessageA(GetDlgItem(dialog, DialogIdWindowed), BM_CLICK, 0, 0);
             PostMessageA(GetDlgItem(dialog, DialogIdDemo), BM_CLICK, 0, 0);
         },
         {640, 480, true, false}},
        {"Enter on the default button", [](HWND) { key(GetFocus(), VK_RETURN); }, {1024, 768, false, false}},
        {"Die", [](HWND dialog) { PostMessageA(GetDlgItem(dialog, DialogIdDie), BM_CLICK, 0, 0); },
         {1024, 768, false, true}},
        {"Escape on the focused control", [](HWND) { key(GetFocus(), VK_ESCAPE); }, {1024, 768, false, true}},
        {"Escape on the dialog itself", [](HWND dialog) { key(dialog, VK_ESCAPE); }, {1024, 768, false, true}},
        {"the system's close", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
         {1024, 768, false, true}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.act);
        // The act runs only on a dialog that was found; without one the outcome would say nothing
        // about this case.
        ASSERT_TRUE(seen.found) << c.what;
        EXPECT_EQ(outcome.width, c.expected.width) << c.what;
        EXPECT_EQ(outcome.height, c.expected.height) << c.what;
        EXPECT_EQ(outcome.windowed, c.expected.windowed) << c.what;
        EXPECT_EQ(outcome.quit, c.expected.quit) << c.what;
        EXPECT_EQ(findDialog(), nullptr) << c.what << ": the dialog stayed";
    }
}

}   // namespace
