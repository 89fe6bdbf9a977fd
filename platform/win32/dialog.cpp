// The setup dialog's window: a modeless dialog made from an extended dialog
// template built in memory from the caller's controls, with its own message
// loop. Every event goes to the caller's handler at once, as a dialog
// procedure gets its messages; nothing here knows what the controls mean.
#include "platform/win32/win32_local.h"
#include "platform/platform.h"

#include <cstring>
#include <vector>

using namespace platform;

namespace {
HWND dialogWindow;
DialogHandler handler;
bool closing;           // our own destruction, not a close from outside
bool settingControls;   // the caller's own changes, which it is not told about
int defaultButtonId = -1;

// ---- the template ----------------------------------------------------------

struct TemplateWriter {
    std::vector<WORD> words;
    void word(WORD w) { words.push_back(w); }
    void dword(DWORD d) { word(WORD(d & 0xFFFF)); word(WORD(d >> 16)); }
    void text(const char* s)   // plain ASCII texts: each byte widened
    {
        for (; s && *s; ++s) word(WORD(static_cast<unsigned char>(*s)));
        word(0);
    }
    void alignDword() { if (words.size() % 2) word(0); }
};

// Predefined control classes by their atoms.
constexpr WORD ButtonClass = 0x0080, StaticClass = 0x0082, ComboBoxClass = 0x0085;

void controlStyle(DialogControlKind kind, WORD* windowClass, DWORD* style, DWORD* extendedStyle)
{
    *extendedStyle = 0;
    switch (kind) {
    case DialogDefaultButton: *windowClass = ButtonClass; *style = WS_TABSTOP | BS_DEFPUSHBUTTON; return;
    case DialogButton: *windowClass = ButtonClass; *style = WS_TABSTOP | BS_PUSHBUTTON; return;
    case DialogDropDownList: *windowClass = ComboBoxClass; *style = WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST; return;
    case DialogCheckBox: *windowClass = ButtonClass; *style = WS_TABSTOP | BS_AUTOCHECKBOX; return;
    case DialogLabel: *windowClass = StaticClass; *style = WS_GROUP | SS_LEFT; return;
    case DialogFramedLabel:
        *windowClass = StaticClass;
        *style = WS_GROUP | SS_CENTER;
        *extendedStyle = WS_EX_CLIENTEDGE;
        return;
    }
}

std::vector<WORD> buildTemplate(const DialogTemplate& dialog)
{
    TemplateWriter t;
    t.word(1);        // version
    t.word(0xFFFF);   // extended template
    t.dword(0);       // help id
    t.dword(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE);
    t.dword(WS_POPUP | WS_BORDER | DS_CENTER | DS_SETFONT | DS_FIXEDSYS | DS_3DLOOK);
    t.word(WORD(dialog.controlCount));
    t.word(0); t.word(0);
    t.word(WORD(dialog.width)); t.word(WORD(dialog.height));
    t.word(0);        // no menu
    t.word(0);        // the dialog class
    t.text("");       // no title
    t.word(8);        // points
    t.word(FW_NORMAL);
    t.word(0x0100);   // not italic (low byte), character set 1 (high byte)
    t.text("MS Shell Dlg");
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControl& control = dialog.controls[i];
        WORD windowClass = StaticClass;
        DWORD style = 0, extendedStyle = 0;
        controlStyle(control.kind, &windowClass, &style, &extendedStyle);
        t.alignDword();
        t.dword(0);   // help id
        t.dword(extendedStyle);
        t.dword(WS_CHILD | WS_VISIBLE | style);
        t.word(WORD(control.x)); t.word(WORD(control.y));
        t.word(WORD(control.width)); t.word(WORD(control.height));
        t.dword(DWORD(control.id));
        t.word(0xFFFF);
        t.word(windowClass);
        t.text(control.text ? control.text : "");
        t.word(0);    // no creation data
    }
    return t.words;
}

void report(DialogEventKind kind, int id, int key)
{
    if (handler) handler(DialogEvent{kind, id, key});
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        dialogWindow = dialog;
        report(DialogEventInit, 0, 0);
        return TRUE;   // the focus goes to the first control that takes it: the default button
    case WM_COMMAND:
        if (settingControls || !handler) return FALSE;
        return handler(DialogEvent{DialogEventCommand, int(LOWORD(wParam)), 0}) ? TRUE : FALSE;
    case WM_CLOSE:
        // The system's close: reported, and the window stays until the caller closes it.
        report(DialogEventClose, 0, 0);
        return TRUE;
    case WM_DESTROY:
        dialogWindow = nullptr;
        if (!closing) report(DialogEventClose, 0, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

HWND control(int id)
{
    return dialogWindow ? GetDlgItem(dialogWindow, id) : nullptr;
}
}

bool platformOpenDialog(const DialogTemplate& dialog, DialogHandler dialogHandler)
{
    if (dialogWindow) return false;
    handler = dialogHandler;
    closing = false;
    defaultButtonId = -1;
    for (int i = 0; i < dialog.controlCount; ++i)
        if (dialog.controls[i].kind == DialogDefaultButton) defaultButtonId = dialog.controls[i].id;
    const std::vector<WORD> words = buildTemplate(dialog);
    HWND window = CreateDialogIndirectParamA(moduleInstance(), reinterpret_cast<LPCDLGTEMPLATEA>(words.data()),
                                             nullptr, dialogProcedure, 0);
    if (!window) {
        handler = nullptr;
        dialogWindow = nullptr;
        return false;
    }
    dialogWindow = window;
    // Centred on the desktop, integer halves rounding toward zero, above other windows.
    RECT desktop, own;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &own);
    const int x = desktop.left + ((desktop.right - desktop.left) - (own.right - own.left)) / 2;
    const int y = desktop.top + ((desktop.bottom - desktop.top) - (own.bottom - own.top)) / 2;
    SetWindowPos(window, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    return true;
}

void platformDialogWaitAndDispatch()
{
    MSG msg;
    while (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) WaitMessage();
    if (msg.message == WM_QUIT) {
        PostQuitMessage(int(msg.wParam));   // not ours: left for the main loop
        return;
    }
    // Keys go to the handler first, wherever the focus is inside the dialog;
    // the dialog manager's keyboard handling is not used.
    if (msg.message == WM_KEYDOWN && dialogWindow && (msg.hwnd == dialogWindow || IsChild(dialogWindow, msg.hwnd))) {
        const int key = msg.wParam == VK_ESCAPE ? KeyEscape : 0;
        if (handler && handler(DialogEvent{DialogEventKeyDown, 0, key})) return;
        HWND focus = GetFocus();
        if (msg.wParam == VK_RETURN && focus && focus == control(defaultButtonId)) {
            SendMessageA(focus, BM_CLICK, 0, 0);   // Enter presses the default button while it has the focus
            return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void platformCloseDialog()
{
    closing = true;
    if (dialogWindow) DestroyWindow(dialogWindow);
    dialogWindow = nullptr;
    handler = nullptr;
    closing = false;
}

// The setters change controls quietly: only the user's changes are reported.
void platformDialogAddListText(int id, const char* text)
{
    HWND list = control(id);
    if (!list) return;
    settingControls = true;
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    settingControls = false;
}

void platformDialogSetListSelection(int id, int index)
{
    HWND list = control(id);
    if (!list) return;
    settingControls = true;
    SendMessageA(list, CB_SETCURSEL, WPARAM(index), 0);
    settingControls = false;
}

int platformDialogListSelection(int id)
{
    HWND list = control(id);
    if (!list) return -1;
    const LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? -1 : int(selected);
}

void platformDialogSetChecked(int id, bool checked)
{
    HWND box = control(id);
    if (!box) return;
    settingControls = true;
    SendMessageA(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    settingControls = false;
}

bool platformDialogChecked(int id)
{
    HWND box = control(id);
    return box && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
