// The setup dialog's behaviour over a scripted window: what it shows when it
// opens, what each way out leaves in the shell state, and the loop around it.
#include "app/app.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {
// The fake window: its controls' state, and what the user does, one step per wait.
bool opens = true;
// Kept from open so that the user steps can call the dialog's own handler later, during the waits.
DialogHandler handler;
std::vector<std::string> listTexts;
int selection = -1;
bool boxChecked = false;
std::deque<std::function<void()>> userSteps;
int waits = 0, opened = 0, closed = 0;
DisplayModeList modes{};
// Init does not show up here: open calls the handler directly and drops the answer, so the entries
// match the user steps that send an event.
std::vector<bool> handled;   // the handler's answer to each user event

// A refused opening returns before anything is counted or reset, and the handler gets no Init. On
// success the list and the selection start afresh but boxChecked is left as it was, so a cleared
// box can only be the handler's doing.
bool open(const DialogTemplate&, DialogHandler h)
{
    if (!opens) return false;
    ++opened;
    handler = h;
    listTexts.clear();
    selection = -1;
    // Init is delivered before open returns, so the handler has filled the list and set the
    // selection through addText and select by the time of the first wait.
    handler(DialogEvent{DialogEventInit, 0, 0});
    return true;
}
void waitAndDispatch()
{
    ++waits;
    // ASSERT_FALSE returns from this function at once, so front() is not reached on an empty
    // deque.
    ASSERT_FALSE(userSteps.empty()) << "the dialog waited after the last user step";
    // Copied out first, because pop_front destroys the element that front() refers to.
    auto step = userSteps.front();
    userSteps.pop_front();
    step();
}
void close() { ++closed; }
void addText(int id, const char* text) { if (id == DialogIdResolution) listTexts.push_back(text); }
void select(int id, int index)
{
    // An index outside the list becomes -1, no selection. With three texts select(id, 2) gives 2;
    // with an empty list any index gives -1.
    if (id == DialogIdResolution) selection = index >= 0 && index < int(listTexts.size()) ? index : -1;
}
int selected(int id) { return id == DialogIdResolution ? selection : -1; }
void setChecked(int id, bool on) { if (id == DialogIdWindowed) boxChecked = on; }
bool checked(int id) { return id == DialogIdWindowed && boxChecked; }
const DisplayModeList& theModes() { return modes; }

// The dialog code reaches the fake window only through these pointers. Designated initialisers
// have to keep the declaration order of DialogCalls.
const DialogCalls scripted = {
    .open = open,
    .waitAndDispatch = waitAndDispatch,
    .close = close,
    .addListText = addText,
    .setListSelection = select,
    .listSelection = selected,
    .setChecked = setChecked,
    .checked = checked,
    .displayModes = theModes,
};

// User steps.
std::function<void()> send(DialogEvent event)
{
    // The event is captured by value, but handler is the global, looked up when the step runs.
    // Steps can therefore be built before the dialog has opened.
    return [event] { handled.push_back(handler(event)); };
}
std::function<void()> command(int id) { return send(DialogEvent{DialogEventCommand, id, 0}); }
std::function<void()> key(int code) { return send(DialogEvent{DialogEventKeyDown, 0, code}); }
std::function<void()> pick(int index)
{
    // The selection changes before the handler hears of it, because the event carries just the
    // control's id and the new value has to be read back through selected. This writes the index
    // directly, without the range check in select.
    return [index] { selection = index; handled.push_back(handler(DialogEvent{DialogEventCommand, DialogIdResolution, 0})); };
}
std::function<void()> toggleWindowed()
{
    return [] { boxChecked = !boxChecked; handled.push_back(handler(DialogEvent{DialogEventCommand, DialogIdWindowed, 0})); };
}

class SetupDialog : public ::testing::Test {
protected:
    // The fake window and the shell state are globals that outlive a test, so each one is put back
    // here. The table-driven tests also call this by hand for every row, which makes the rows
    // independent of each other.
    void SetUp() override
    {
        opens = true;
        listTexts.clear();
        selection = -1;
        boxChecked = false;
        userSteps.clear();
        handled.clear();
        waits = opened = closed = 0;
        // When a row loop calls SetUp there is no TearDown in between, so the list from the row
        // before is dropped here; otherwise the modes would pile up.
        freeDisplayModeList(&modes);
        for (const DisplayMode& m : std::vector<DisplayMode>{{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}})
            addDisplayMode(&modes, m.width, m.height, m.bitsPerPixel);
        // The same size as the third mode, which is why the opening dialog preselects index 2.
        screenWidth = 1024;
        screenHeight = 768;
        windowed = false;
        quitRequested = false;
    }
    void TearDown() override { freeDisplayModeList(&modes); }
    // Checks the length of the dialog from both sides: one wait too many fails in waitAndDispatch,
    // one too few leaves steps over and fails here. A passing run therefore ended exactly on its
    // last step.
    void run(std::deque<std::function<void()>> steps)
    {
        userSteps = std::move(steps);
        runSetupDialogWith(scripted);
        EXPECT_TRUE(userSteps.empty()) << "the dialog ended before the user's last step";
    }
};
}

TEST_F(SetupDialog, OpensWithTheListAndWindowedUnchecked)
{
    boxChecked = true;   // whatever the box held before, each opening clears it
    // The first step sends no event. It runs inside the first wait, after Init, and looks at what
    // the handler has put into the window; Die then ends the loop.
    run({[] {
        EXPECT_EQ(listTexts, (std::vector<std::string>{"  640x480", "  800x600", "  1024x768"}));
        EXPECT_EQ(selection, 2);
        EXPECT_FALSE(boxChecked);
    }, command(DialogIdDie)});
    EXPECT_EQ(opened, 1);
}

TEST_F(SetupDialog, DemoTakesTheSelectedSizeAndTheBox)
{
    struct Case {
        const char* what;
        int pickIndex;   // -1: leave the preselection
        bool toggle;
        int width, height;
        bool windowed;
    };
    const Case cases[] = {
        {"preselection, full screen", -1, false, 1024, 768, false},
        {"first entry, windowed", 0, true, 640, 480, true},
        {"second entry, full screen", 1, false, 800, 600, false},
    };
    // For the second row the steps are pick(0), toggleWindowed and Demo. The handler answers
    // false, false, true, and the shell ends up with 640x480, windowed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::deque<std::function<void()>> steps;
        if (c.pickIndex >= 0) steps.push_back(pick(c.pickIndex));
        if (c.toggle) steps.push_back(toggleWindowed());
        steps.push_back(command(DialogIdDemo));
        run(steps);
        EXPECT_EQ(screenWidth, c.width);
        EXPECT_EQ(screenHeight, c.height);
        EXPECT_EQ(windowed, c.windowed);
        EXPECT_FALSE(quitRequested);
        EXPECT_EQ(closed, 1);
        // The list's and the box's notifications are left to the window; Demo is handled.
        ASSERT_FALSE(handled.empty());
        EXPECT_TRUE(handled.back());
        // Written as i + 1 < size() so that nothing is subtracted from an unsigned size. The last
        // entry, Demo's, is left out.
        for (size_t i = 0; i + 1 < handled.size(); ++i) EXPECT_FALSE(handled[i]);
    }
}

TEST_F(SetupDialog, DemoWithAnEmptyListKeepsTheSizes)
{
    // With no modes there is no text and the selection stays -1, so Demo has no size to take. The
    // box does not depend on the list and is still taken.
    freeDisplayModeList(&modes);
    screenWidth = 1280;
    screenHeight = 1024;
    run({[] { EXPECT_TRUE(listTexts.empty()); }, toggleWindowed(), command(DialogIdDemo)});
    EXPECT_EQ(screenWidth, 1280);
    EXPECT_EQ(screenHeight, 1024);
    EXPECT_TRUE(windowed);
    EXPECT_FALSE(quitRequested);
}

TEST_F(SetupDialog, EveryCancelRaisesQuitAndKeepsTheChoice)
{
    struct Case {
        const char* what;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"Die", command(DialogIdDie)},
        {"Escape", key(KeyEscape)},
        {"Escape in the low byte", key(0x100 | KeyEscape)},
        {"closed by the window manager", send(DialogEvent{DialogEventClose, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A picked size and a ticked box are not taken on the way out.
        run({pick(0), toggleWindowed(), c.cancel});
        EXPECT_TRUE(quitRequested);
        EXPECT_EQ(screenWidth, 1024);
        EXPECT_EQ(screenHeight, 768);
        EXPECT_FALSE(windowed);
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(handled.back());
    }
}

TEST_F(SetupDialog, OtherEventsLeaveTheDialogOpen)
{
    // Other keys and unknown ids go to the window's own handling; only Demo ends it.
    run({key('A'), key(0), command(1234), command(DialogIdResolution), [] { EXPECT_EQ(closed, 0); },
         command(DialogIdDemo)});
    // The probe step sends no event and so adds no answer: six waits, but five entries.
    EXPECT_EQ(handled, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(waits, 6);
    EXPECT_FALSE(quitRequested);
}

TEST_F(SetupDialog, WithoutAWindowTheDefaultsStand)
{
    // With no steps loaded, even a single wait would also fail inside waitAndDispatch.
    opens = false;
    run({});
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(screenWidth, 1024);
    EXPECT_EQ(screenHeight, 768);
    EXPECT_FALSE(windowed);
    EXPECT_FALSE(quitRequested);
}

TEST_F(SetupDialog, CancelEndsTheProgramBeforeAnyWindow)
{
    // The shell with the real dialog logic: Escape means -1 and no window.
    static bool windowMade;
    windowMade = false;
    static const DialogCalls* calls = &scripted;
    // Only the two calls the program reaches; the rest stay null.
    ShellCalls shell{};
    shell.runSetupDialog = [] { runSetupDialogWith(*calls); };
    // A refused window makes runProgram return -1 as well, so the exit code alone cannot tell the
    // two endings apart; windowMade does.
    shell.createMainWindow = [](int, int, const char*, bool) { windowMade = true; return false; };
    // Loaded directly, since here runProgram starts the dialog instead of run().
    userSteps = {key(KeyEscape)};
    EXPECT_EQ(runProgram(shell), -1);
    EXPECT_FALSE(windowMade);
}
