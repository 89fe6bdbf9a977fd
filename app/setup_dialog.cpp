// The setup dialog: its template, its event handling and its loop. The
// platform shows the controls and reports what happens to them.
#include "app/app.h"

// Sizes in dialog units, in the template's order.
static const DialogControl setupDialogControls[] = {
    {DialogDefaultButton, DialogIdDemo, "Demo", 3, 45, 34, 13},
    {DialogButton, DialogIdDie, "Die", 80, 45, 34, 13},
    {DialogDropDownList, DialogIdResolution, nullptr, 48, 17, 66, 66},
    {DialogCheckBox, DialogIdWindowed, "Windowed", 34, 33, 49, 10},
    {DialogLabel, -1, "Resolution", 3, 19, 34, 8},
    {DialogFramedLabel, -1, "Selvatrix/Brevinor", 3, 3, 111, 12},
};

const DialogTemplate setupDialogTemplate = {
    119, 62, setupDialogControls, int(sizeof setupDialogControls / sizeof setupDialogControls[0])};

static const DialogCalls* dialog;   // the calls of the dialog now running
static bool setupDone;              // ends the dialog's loop

const DialogCalls& platformDialogCalls()
{
    static const DialogCalls calls = {
        .open = platformOpenDialog,
        .waitAndDispatch = platformDialogWaitAndDispatch,
        .close = platformCloseDialog,
        .addListText = platformDialogAddListText,
        .setListSelection = platformDialogSetListSelection,
        .listSelection = platformDialogListSelection,
        .setChecked = platformDialogSetChecked,
        .checked = platformDialogChecked,
        .displayModes = getDisplayModes,
    };
    return calls;
}

static void initialise()
{
    dialog->setChecked(DialogIdWindowed, false);
    const DisplayModeList& modes = dialog->displayModes();
    for (int32_t i = 0; i < modes.count; ++i) {
        char text[ModeTextSize];
        formatModeText(modes.modes[i], text);
        dialog->addListText(DialogIdResolution, text);
    }
    dialog->setListSelection(DialogIdResolution, preselectedMode(modes));
}

static void takeChoice()
{
    const DisplayModeList& modes = dialog->displayModes();
    const int selected = dialog->listSelection(DialogIdResolution);
    // Full screen asks for 32 bits per pixel first whatever the entry's depth.
    if (selected >= 0 && selected < modes.count) {
        screenWidth = modes.modes[selected].width;
        screenHeight = modes.modes[selected].height;
    }
    windowed = dialog->checked(DialogIdWindowed);
}

static void cancel()
{
    quitRequested = true;
    setupDone = true;
}

bool setupDialogProc(const DialogEvent& event)
{
    switch (event.kind) {
    case DialogEventInit:
        initialise();
        return true;
    case DialogEventCommand:
        if (event.id == DialogIdDemo) {
            takeChoice();
            setupDone = true;
            return true;
        }
        if (event.id == DialogIdDie) {
            cancel();
            return true;
        }
        return false;
    case DialogEventKeyDown:
        if ((event.key & 0xFF) != KeyEscape) return false;
        cancel();
        return true;
    case DialogEventClose:
        // Closed by the window manager: neither button was pressed; it counts as "Die".
        cancel();
        return true;
    }
    return false;
}

void runSetupDialogWith(const DialogCalls& calls)
{
    dialog = &calls;
    setupDone = false;
    if (!calls.open(setupDialogTemplate, setupDialogProc)) return;
    while (!setupDone) calls.waitAndDispatch();
    calls.close();
}

// The choice the dialog leaves, as it crosses from the dialog's process.
struct SetupChoice {
    int width;
    int height;
    bool windowed;
    bool quit;
};

// Once the dialog is up, the dialog's process dying (killed with its window,
// say) is a cancel, as it is for a dialog living in the show's own process;
// before that it means there was no dialog to show.
static bool openReportingCancel(const DialogTemplate& dialogTemplate, DialogHandler handler)
{
    if (!platformOpenDialog(dialogTemplate, handler)) return false;
    const SetupChoice cancelled{screenWidth, screenHeight, windowed, true};
    platformChildReport(&cancelled);
    return true;
}

static void runDialogAndRecordChoice(void* result)
{
    DialogCalls calls = platformDialogCalls();
    calls.open = openReportingCancel;
    runSetupDialogWith(calls);
    *static_cast<SetupChoice*>(result) = SetupChoice{screenWidth, screenHeight, windowed, quitRequested};
}

void runSetupDialog()
{
    // The dialog runs in a process of its own: the toolkit's libraries, fonts
    // and caches (some 13 MB) end with it instead of staying with the show.
    SetupChoice choice{screenWidth, screenHeight, windowed, quitRequested};
    switch (platformRunInChildProcess(runDialogAndRecordChoice, &choice, int(sizeof choice))) {
    case ChildAnswered:
    case ChildDiedAfterReport:   // died with its dialog up: cancelled
        break;
    case ChildNotStarted:
        runSetupDialogWith(platformDialogCalls());
        return;
    case ChildFailed:
        return;   // died before a dialog could show: the defaults stand
    }
    screenWidth = choice.width;
    screenHeight = choice.height;
    windowed = choice.windowed;
    quitRequested = choice.quit;
}
