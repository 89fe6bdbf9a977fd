// The setup dialog's window over GTK 3: a small undecorated window, centred
// and kept above, with the template's controls at their dialog-unit places.
// Every event is handed to the caller's handler at once, as a dialog
// procedure gets its messages; nothing here knows what the controls mean.
#include "platform/platform.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {
struct ControlWidget {
    int id;
    DialogControlKind kind;
    GtkWidget* widget;
};
constexpr int MaxControls = 16;

GtkWidget* window;
ControlWidget controls[MaxControls];
int controlCount;
DialogHandler handler;
bool closing;        // our own destruction, not a close from outside
bool settingControls;   // the caller's own changes, which it is not told about
bool gtkStarted;
bool trappingErrors;    // X errors of the dialog's connection are ignored while it is open

// Compact controls at the template's font size, so the template's places fit
// whatever the desktop theme's paddings are.
const char* const dialogCss =
    "#selvatrix-setup { border: 1px solid #7a7a7a; }\n"
    "#selvatrix-setup, #selvatrix-setup * { font-family: sans-serif; font-size: 8pt; }\n"
    "#selvatrix-setup button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
    "#selvatrix-setup combobox button { padding: 0 2px 0 4px; }\n"
    "#selvatrix-setup checkbutton { padding: 0; }\n"
    "#selvatrix-setup frame label { padding: 1px 2px; }\n";
}

static void report(DialogEventKind kind, int id, int key)
{
    if (handler) handler(DialogEvent{kind, id, key});
}

static void onCommand(GtkWidget*, gpointer id)
{
    if (!settingControls) report(DialogEventCommand, GPOINTER_TO_INT(id), 0);
}

static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer)
{
    const int key = event->keyval == GDK_KEY_Escape ? KeyEscape : 0;
    return handler && handler(DialogEvent{DialogEventKeyDown, 0, key}) ? TRUE : FALSE;
}

// The window manager's close: reported, and the window stays until the caller closes it.
static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer)
{
    report(DialogEventClose, 0, 0);
    return TRUE;
}

// Destroyed from outside (its X window went away): the widgets are gone with it.
static void onDestroy(GtkWidget*, gpointer)
{
    window = nullptr;
    controlCount = 0;
    if (!closing) report(DialogEventClose, 0, 0);
}

static GtkWidget* findControl(int id, DialogControlKind kind)
{
    for (int i = 0; i < controlCount; ++i)
        if (controls[i].id == id && controls[i].kind == kind) return controls[i].widget;
    return nullptr;
}

// Dialog base units from the font: the average width of the 52 Latin letters
// (rounded) and the line height, as the template's units are defined.
static void baseUnits(GtkWidget* widget, int* baseX, int* baseY)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    *baseX = width > 0 ? (width / 26 + 1) / 2 : 6;
    *baseY = height > 0 ? height : 13;
}

static GtkWidget* makeControl(const DialogControl& control)
{
    switch (control.kind) {
    case DialogDefaultButton:
    case DialogButton:
        return gtk_button_new_with_label(control.text);
    case DialogDropDownList:
        return gtk_combo_box_text_new();
    case DialogCheckBox:
        return gtk_check_button_new_with_label(control.text);
    case DialogLabel: {
        GtkWidget* label = gtk_label_new(control.text);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
        return label;
    }
    case DialogFramedLabel: {
        GtkWidget* frame = gtk_frame_new(nullptr);
        gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
        GtkWidget* label = gtk_label_new(control.text);
        gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
        gtk_container_add(GTK_CONTAINER(frame), label);
        return frame;
    }
    }
    return nullptr;
}

static void connectControl(const ControlWidget& control)
{
    GtkWidget* widget = control.widget;
    gpointer id = GINT_TO_POINTER(control.id);
    switch (control.kind) {
    case DialogDefaultButton:
    case DialogButton:
        g_signal_connect(widget, "clicked", G_CALLBACK(onCommand), id);
        break;
    case DialogDropDownList:
        g_signal_connect(widget, "changed", G_CALLBACK(onCommand), id);
        break;
    case DialogCheckBox:
        g_signal_connect(widget, "toggled", G_CALLBACK(onCommand), id);
        break;
    case DialogLabel:
    case DialogFramedLabel:
        break;
    }
}

static bool startGtk()
{
    // The show formats and parses numbers in the C locale: GTK must not switch it.
    if (!gtkStarted) gtk_disable_setlocale();
    gtkStarted = true;
    // Opens the default display again after a previous dialog closed it. A
    // busy X server now and then refuses a connection that a moment later it
    // accepts (measured under Xvfb): a refusal is tried twice more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) g_usleep(50000);
        if (gtk_init_check(nullptr, nullptr)) return true;
    }
    return false;
}

bool platformOpenDialog(const DialogTemplate& dialog, DialogHandler dialogHandler)
{
    if (window || !startGtk()) return false;
    handler = dialogHandler;
    closing = false;
    // Another client may destroy the window at any moment (that counts as a
    // close); GTK's requests on it then fail, and an X error must not end
    // the process, so the dialog's connection ignores them while it is open.
    GdkDisplay* display = gdk_display_get_default();
    trappingErrors = GDK_IS_X11_DISPLAY(display);
    if (trappingErrors) gdk_x11_display_error_trap_push(display);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, dialogCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, "selvatrix-setup");
    gtk_window_set_title(GTK_WINDOW(window), "");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), nullptr);

    int baseX = 0, baseY = 0;
    baseUnits(window, &baseX, &baseY);
    auto across = [baseX](int units) { return (units * baseX + 2) / 4; };
    auto down = [baseY](int units) { return (units * baseY + 4) / 8; };

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, across(dialog.width), down(dialog.height));
    gtk_container_add(GTK_CONTAINER(window), fixed);

    GtkWidget* defaultButton = nullptr;
    controlCount = 0;
    for (int i = 0; i < dialog.controlCount && controlCount < MaxControls; ++i) {
        const DialogControl& control = dialog.controls[i];
        GtkWidget* widget = makeControl(control);
        if (!widget) continue;
        // A drop-down list's height in the template includes its open list; closed it takes the font's.
        const int height = control.kind == DialogDropDownList ? -1 : down(control.height);
        gtk_widget_set_size_request(widget, across(control.width), height);
        gtk_fixed_put(GTK_FIXED(fixed), widget, across(control.x), down(control.y));
        controls[controlCount++] = ControlWidget{control.id, control.kind, widget};
        if (control.kind == DialogDefaultButton) {
            gtk_widget_set_can_default(widget, TRUE);
            defaultButton = widget;
        }
    }
    if (defaultButton) gtk_window_set_default(GTK_WINDOW(window), defaultButton);
    gtk_widget_show_all(fixed);

    for (int i = 0; i < controlCount; ++i) connectControl(controls[i]);
    // The controls exist: the caller fills them before anything is shown.
    report(DialogEventInit, 0, 0);

    // Centred on the primary monitor, integer halves rounding toward zero.
    GtkRequisition size;
    gtk_widget_get_preferred_size(window, nullptr, &size);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle desktop{0, 0, size.width, size.height};
    if (monitor) gdk_monitor_get_geometry(monitor, &desktop);
    gtk_window_move(GTK_WINDOW(window), desktop.x + (desktop.width - size.width) / 2,
                    desktop.y + (desktop.height - size.height) / 2);
    gtk_widget_show(window);
    if (defaultButton) gtk_widget_grab_focus(defaultButton);
    return true;
}

void platformDialogWaitAndDispatch()
{
    gtk_main_iteration_do(TRUE);
}

void platformCloseDialog()
{
    if (!gtkStarted) return;
    closing = true;
    if (window) gtk_widget_destroy(window);
    window = nullptr;
    controlCount = 0;
    // Let the unmap and destroy reach the server, then drop the connection
    // and the event source GTK keeps for it.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (GdkDisplay* display = gdk_display_get_default()) {
        if (trappingErrors) gdk_x11_display_error_trap_pop_ignored(display);
        trappingErrors = false;
        // GTK keeps a tooltip object per display, made when the pointer or the
        // focus first reaches a widget; dropped after the close, its disposal
        // trips over the closed display, so it goes while the display is open.
        g_object_set_qdata(G_OBJECT(display), g_quark_from_static_string("gdk-display-current-tooltip"), nullptr);
        gdk_display_close(display);
    }
    // Closing the first display of the process queues GTK's icon-theme idle;
    // it runs now, so nothing of the dialog is left to run later.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    handler = nullptr;
    closing = false;
}

// The setters change controls quietly: only the user's changes are reported.
void platformDialogAddListText(int id, const char* text)
{
    GtkWidget* list = findControl(id, DialogDropDownList);
    if (!list) return;
    settingControls = true;
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(list), text);
    settingControls = false;
}

void platformDialogSetListSelection(int id, int index)
{
    GtkWidget* list = findControl(id, DialogDropDownList);
    if (!list) return;
    settingControls = true;
    gtk_combo_box_set_active(GTK_COMBO_BOX(list), index);
    settingControls = false;
}

int platformDialogListSelection(int id)
{
    GtkWidget* list = findControl(id, DialogDropDownList);
    return list ? gtk_combo_box_get_active(GTK_COMBO_BOX(list)) : -1;
}

void platformDialogSetChecked(int id, bool checked)
{
    GtkWidget* box = findControl(id, DialogCheckBox);
    if (!box) return;
    settingControls = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), checked);
    settingControls = false;
}

bool platformDialogChecked(int id)
{
    GtkWidget* box = findControl(id, DialogCheckBox);
    return box && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box));
}
