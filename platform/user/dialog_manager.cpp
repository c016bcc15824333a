// Dialogs from templates: making them, the modal loop, EndDialog, the dialog window's own
// procedure and what DefDlgProc does, and the calls on dialog items.
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "rc/dialog_template.h"
#include "rc/module_resources.h"
#include "user/dialog_layout.h"
#include "user/window_manager.h"
#include "user/window_tree.h"
#include "win16/resource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace user {

// register_dialog_class registers this name, and create_dialog_window falls back to it when a
// layout names no class, so both have to use the same string.
const char* const dialog_class_name = "#32770";

namespace {

// Carries the state through create_window's untyped context pointer. It lives on the stack of
// create_dialog_window and holds a share of the state, so the state outlasts a window that is
// destroyed while it is being made.
struct CreateContext {
    std::shared_ptr<DialogState> dialog;
};

void attach_dialog(Window& window, void* context) {
    window.dialog = static_cast<CreateContext*>(context)->dialog;
}

// The control's own answer decides and not its class, so a control of another class that reports
// one of these codes counts too.
bool is_push_button(HWND hwnd) {
    return (SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) !=
           0;
}

// Looks at direct children alone; if two share an id, the first in child order wins.
HWND dialog_child_with_id(HWND dialog, UINT id) {
    Window* w = find_window(dialog);
    if (!w)
        return 0;
    for (HWND c : w->children)
        if (Window* child = find_window(c); child && child->id == id)
            return c;
    return 0;
}

// The control that should have the focus when the dialog is active again.
HWND restore_target(HWND dialog) {
    // last_focus is a bare handle whose control may have been destroyed since, so it is checked
    // before use. The fallback is the first tab stop, and 0 when the dialog has none.
    DialogState* d = dialog_of(dialog);
    if (d && d->last_focus && IsWindow(d->last_focus) && is_descendant(dialog, d->last_focus) &&
        d->last_focus != dialog)
        return d->last_focus;
    return GetNextDlgTabItem(dialog, 0, FALSE);
}

LRESULT dialog_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find_window(hwnd);
    // This share keeps the state alive if the dialog procedure destroys its own window; in_proc
    // and msg_result are still used after the call.
    std::shared_ptr<DialogState> d = w ? w->dialog : nullptr;
    if (!d)
        return DefWindowProc(hwnd, message, wParam, lParam);
    BOOL handled = FALSE;
    if (d->proc) {
        // Lets DefDlgProc see that the dialog procedure is already running. It is a count and not
        // a flag, because messages sent from inside the procedure nest.
        ++d->in_proc;
        handled = d->proc(hwnd, message, wParam, lParam);
        --d->in_proc;
    }
    // The answer goes back as it is, since create_dialog_window reads it as whether to set the
    // focus.
    if (message == WM_INITDIALOG)
        return handled;
    // As a rule the procedure's result just says that it handled the message, and the sender's
    // value is in msg_result. For the two messages here the result is the value itself: a brush,
    // or the permission to open.
    if (handled) {
        switch (message) {
        case WM_CTLCOLOR:
        case WM_QUERYOPEN:
            return handled;
        default:
            return d->msg_result;
        }
    }
    // The procedure may have destroyed the window and still answered FALSE.
    if (!IsWindow(hwnd))
        return 0;
    return default_dialog_processing(hwnd, message, wParam, lParam);
}

} // namespace

DialogState* dialog_of(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w ? w->dialog.get() : nullptr;
}

// Steps to the parent before it looks, so a dialog is never its own answer. Inside nested dialogs
// the innermost one is found.
HWND dialog_of_control(HWND hwnd) {
    Window* w = find_window(hwnd);
    while (w && w->is_child()) {
        w = find_window(w->parent);
        if (w && w->dialog)
            return w->handle;
    }
    return 0;
}

void focus_dialog_control(HWND control) {
    if (!control)
        return;
    SetFocus(control);
    // Focus handlers may have moved the focus elsewhere, so the text is selected just when the
    // control really holds it. The range 0 to 0xFFFF covers the whole text.
    if (GetFocus() == control && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void dialog_focus_changed(HWND, HWND new_focus) {
    HWND dialog = dialog_of_control(new_focus);
    DialogState* d = dialog_of(dialog);
    if (!d)
        return;
    // Remembered for restore_target, which brings the focus back here when the dialog is activated
    // again.
    d->last_focus = new_focus;
    Window* w = find_window(dialog);
    if (!w)
        return;
    // The default look follows the focus between push buttons, and goes back to the
    // dialog's default button when the focus leaves them.
    HWND shown = is_push_button(new_focus) && dialog_of_control(new_focus) == dialog
                     ? new_focus
                     : dialog_child_with_id(dialog, d->default_id);
    // The messages sent in the loop can create or destroy children, so it walks a copy and checks
    // that a handle is still a window before using it.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (!IsWindow(c))
            continue;
        // Changes the look alone: default_id stays, so Enter pressed outside a push button still
        // finds the dialog's default.
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if (c != shown && (code & DLGC_DEFPUSHBUTTON))
            SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, MAKELPARAM(TRUE, 0));
        else if (c == shown && (code & DLGC_UNDEFPUSHBUTTON))
            SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, MAKELPARAM(TRUE, 0));
    }
}

// Reached from dialog_window_proc once the dialog procedure has passed a message over, or straight
// from DefDlgProc when that procedure calls it.
LRESULT default_dialog_processing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* d = dialog_of(hwnd);
    if (!d)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: {
        auto dc = static_cast<HDC>(wParam);
        // The dialog asks itself for the brush, which lets its procedure choose the background. If
        // the procedure does not, DefWindowProc supplies the window colour.
        auto brush =
            static_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, CTLCOLOR_DLG)));
        if (!brush)
            return 0;
        RECT c;
        GetClientRect(hwnd, &c);
        FillRect(dc, &c, brush);
        return 1;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Closing becomes a cancel command and destroys nothing here. It is posted, so WM_CLOSE
        // has returned before the dialog procedure acts on it.
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND focus = GetFocus();
            // A focus already on one of the dialog's controls is left where it is.
            if (!focus || !is_descendant(hwnd, focus) || focus == hwnd) {
                if (HWND target = restore_target(hwnd))
                    focus_dialog_control(target);
                else
                    SetFocus(hwnd);
            }
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog window passes the focus on to a control, and keeps it when there is none to
        // take it.
        if (HWND target = restore_target(hwnd))
            focus_dialog_control(target);
        return 0;
    case DM_GETDEFID:
        // The high word marks that there is an id at all; press_enter tests it and uses IDOK when
        // the answer is 0.
        return d->default_id ? MAKELONG(d->default_id, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
        HWND old = dialog_child_with_id(hwnd, d->default_id);
        d->default_id = wParam;
        HWND now = dialog_child_with_id(hwnd, wParam);
        if (old && old != now && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, MAKELPARAM(TRUE, 0));
        HWND focus = GetFocus();
        bool focus_is_button = focus && is_push_button(focus) && dialog_of_control(focus) == hwnd;
        // The new default button does not get the look while a push button of this dialog has the
        // focus, for that one wears it. dialog_focus_changed hands it over when the focus leaves.
        if (now && !focus_is_button &&
            (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, MAKELPARAM(TRUE, 0));
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // The low word of lParam says how to read wParam: as the control's handle if it is
        // nonzero, otherwise as a direction, where nonzero means the previous tab stop.
        HWND target = LOWORD(lParam) ? static_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        focus_dialog_control(target);
        return 0;
    }
    case WM_NCDESTROY:
        // This is the window's last message, after its controls are gone, so nothing of the dialog
        // still draws with the font. A font the dialog does not own is left to its owner.
        if (d->owns_font && d->font) {
            DeleteObject(d->font);
            d->font = 0;
        }
        return 0;
    case WM_GETFONT:
        return d->font;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void register_dialog_class() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = dialog_window_proc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour stands in for a brush as its index plus one, so that index 0 differs from no
    // brush.
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = dialog_class_name;
    RegisterClass(&wc);
}

DialogLayout layout_from_template(const rc::DialogTemplate& t) {
    DialogLayout layout;
    layout.caption = t.caption;
    layout.class_name = t.class_name;
    layout.style = t.style;
    if (t.point_size != 0 && !t.font_name.empty()) {
        layout.font = gdi::create_point_font(t.font_name.c_str(), t.point_size, false);
        // If no font could be made, nothing is owned and the system font's base units apply.
        layout.owns_font = layout.font != 0;
    }
    // Only a dialog without a font of its own has the System font's figures measured.
    gdi::BaseUnits base = layout.font ? gdi::base_units(layout.font) : gdi::system_base_units();
    layout.base_x = base.x;
    layout.base_y = base.y;
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. With a base of 8 by 16, 50 by 14 units become 100 by 28 pixels.
    auto px = [&](int du) { return static_cast<int16_t>(du * base.x / 4); };
    auto py = [&](int du) { return static_cast<int16_t>(du * base.y / 8); };
    layout.client = RECT{px(t.x), py(t.y), static_cast<int16_t>(px(t.x) + px(t.cx)),
                         static_cast<int16_t>(py(t.y) + py(t.cy))};
    for (const rc::DialogControl& c : t.controls) {
        DialogLayout::Control control;
        control.class_name = c.class_name;
        control.text = c.text;
        if (c.text_id)
            control.text = "#" + std::to_string(*c.text_id);
        control.id = c.id;
        control.style = c.style;
        // The size is converted by itself and then added, so controls of equal size stay equal
        // wherever they lie. With a base width of 7, 5 units are 8 pixels at any x; converting the
        // right edge instead would give 9 at x 1.
        control.rect = RECT{px(c.x), py(c.y), static_cast<int16_t>(px(c.x) + px(c.cx)),
                            static_cast<int16_t>(py(c.y) + py(c.cy))};
        layout.controls.push_back(std::move(control));
    }
    return layout;
}

HWND create_dialog_window(HINSTANCE instance, const DialogLayout& layout, int resource,
                          const char* resource_name, HWND owner, DLGPROC proc, LPARAM param,
                          DialogKind kind, std::shared_ptr<DialogState> prepared) {
    if (!Current<WindowTree>::find())
        return 0;
    CreateContext context;
    context.dialog = prepared ? prepared : std::make_shared<DialogState>();
    DialogState& d = *context.dialog;
    // A prepared state keeps its own procedure when none is given, while the fields below are
    // overwritten in either case.
    if (proc)
        d.proc = proc;
    d.resource = resource;
    d.modal = kind != DialogKind::Modeless;
    d.message_box = kind == DialogKind::MessageBox;
    d.font = layout.font;
    d.owns_font = layout.owns_font;
    d.base_x = layout.base_x;
    d.base_y = layout.base_y;

    bool child = (layout.style & WS_CHILD) != 0;
    Window* owner_window = find_window(owner);
    // A top-level dialog is owned by a top-level window, even if the caller named a control. A
    // child dialog keeps the given window as its parent.
    if (!child)
        owner_window = top_level_of(owner_window);
    // Held back so that the controls exist and WM_INITDIALOG has run before anything shows.
    DWORD style = layout.style & ~WS_VISIBLE;
    DWORD ex_style = (layout.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;

    // The template places the client area; the frame goes around it.
    Window probe;
    probe.style = style;
    probe.ex_style = ex_style;
    probe.rect = RECT{0, 0, 400, 300};
    RECT inner = client_rect_in_window(probe);
    int left = inner.left, top = inner.top;
    int right = 400 - inner.right, bottom = 300 - inner.bottom;
    POINT origin{0, 0};
    // A child's position already counts from its parent's client area. A top-level dialog's counts
    // from the owner's, and from the screen when it has no owner or has DS_ABSALIGN.
    if (owner_window && !(layout.style & DS_ABSALIGN)) {
        if (child)
            origin = POINT{0, 0};
        else
            origin = client_origin_screen(*owner_window);
    }
    int x = origin.x + layout.client.left - left;
    int y = origin.y + layout.client.top - top;
    // A top-level dialog keeps its caption on the screen.
    if (!child) {
        x = std::max(x, 0);
        y = std::max(y, 0);
    }
    int width = layout.client.right - layout.client.left + left + right;
    int height = layout.client.bottom - layout.client.top + top + bottom;
    std::string class_name = layout.class_name.empty() ? dialog_class_name : layout.class_name;
    HWND hwnd = create_window(ex_style, class_name.c_str(), layout.caption.c_str(), style, x, y,
                              width, height, owner_window ? owner_window->handle : 0, 0, instance,
                              nullptr, attach_dialog, &context);
    if (!hwnd)
        return 0;
    // dialog_window_proc treats a window without a state as an ordinary one, so the state is
    // attached here if it is not there yet.
    if (find_window(hwnd) && !find_window(hwnd)->dialog)
        find_window(hwnd)->dialog = context.dialog;
    if (kind != DialogKind::MessageBox) {
        if (resource_name)
            kernel::trace::dialog(std::string_view(resource_name), layout.caption);
        else
            kernel::trace::dialog(resource, layout.caption);
    }
    if (layout.font)
        SendMessage(hwnd, WM_SETFONT, layout.font, 0);
    for (const DialogLayout::Control& c : layout.controls) {
        HWND control =
            create_window(0, c.class_name.c_str(), c.text.c_str(), c.style | WS_CHILD, c.rect.left,
                          c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, hwnd,
                          static_cast<HMENU>(c.id), instance, nullptr);
        // One control that cannot be made fails the whole dialog, rather than leaving it with a
        // gap.
        if (!control) {
            DestroyWindow(hwnd);
            return 0;
        }
        if (layout.font)
            SendMessage(control, WM_SETFONT, layout.font, 0);
        // The first default push button sets the default id. The low style bits mean something
        // else in other classes, so the control's own code has to confirm it.
        if (d.default_id == 0 && (c.style & 0x0F) == BS_DEFPUSHBUTTON &&
            (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            d.default_id = static_cast<WORD>(c.id);
    }
    HWND first = GetNextDlgTabItem(hwnd, 0, FALSE);
    // The procedure is told which control would get the focus. A nonzero answer accepts that; zero
    // means that it has placed the focus itself.
    LRESULT focus_it = SendMessage(hwnd, WM_INITDIALOG, first, param);
    if (!IsWindow(hwnd))
        return 0;
    // Set before ShowWindow, because the activation that follows asks restore_target where the
    // focus belongs.
    if (focus_it && first)
        d.last_focus = first;
    bool show = kind != DialogKind::Modeless || (layout.style & WS_VISIBLE);
    if (show)
        ShowWindow(hwnd, SW_SHOWNORMAL);
    // Showing the dialog runs handlers that may destroy it or the control, or activate another
    // window, so all of this is checked again. The focus is not taken from another active window.
    if (IsWindow(hwnd) && show && focus_it && first && GetFocus() != first && IsWindow(first) &&
        GetActiveWindow() == hwnd)
        focus_dialog_control(first);
    return IsWindow(hwnd) ? hwnd : 0;
}

int run_modal_loop(HWND dialog) {
    Window* w = find_window(dialog);
    if (!w || !w->dialog)
        return -1;
    // The result is read after the loop, when the window may be gone and its share of the state
    // with it.
    std::shared_ptr<DialogState> d = w->dialog;
    MSG msg;
    // A dialog that was ended during WM_INITDIALOG does not enter the loop at all.
    while (!d->ended && IsWindow(dialog)) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The quit message is also meant for the loops outside this one, so it is posted
            // again; otherwise the program would go on running.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return d->result;
}

} // namespace user

using namespace user;

namespace {

std::optional<rc::DialogTemplate> find_template(HINSTANCE instance, LPCSTR name) {
    if (!name)
        return std::nullopt;
    auto found = rc::find_module_resource(instance, rc::ResourceId(uint16_t{5}),
                                          rc::ResourceId::from_win16(name));
    if (!found)
        return std::nullopt;
    return rc::DialogTemplate::parse(found->resource.data);
}

HWND make_dialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param,
                 DialogKind kind) {
    auto dialog = find_template(instance, name);
    if (!dialog)
        return 0;
    DialogLayout layout = layout_from_template(*dialog);
    rc::ResourceId id = rc::ResourceId::from_win16(name);
    // Kept in a variable of its own, because the pointer from c_str() has to stay valid during the
    // call below.
    std::string text_name = id.is_number() ? std::string() : id.name();
    return create_dialog_window(instance, layout, id.is_number() ? id.number() : 0,
                                id.is_number() ? nullptr : text_name.c_str(), owner, proc, param,
                                kind);
}

} // namespace

HWND CreateDialog(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, template_name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc,
                       LPARAM init_param) {
    if (!Current<WindowTree>::find())
        return 0;
    return make_dialog(instance, template_name, owner, proc, init_param, DialogKind::Modeless);
}

int DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, template_name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc,
                   LPARAM init_param) {
    if (!Current<WindowTree>::find())
        return -1;
    Window* owner_top = top_level_of(find_window(owner));
    HWND owner_handle = owner_top ? owner_top->handle : 0;
    // An owner that was already disabled, say by an outer dialog, is left alone here and must stay
    // disabled afterwards.
    bool disabled_owner = owner_handle && IsWindowEnabled(owner_handle);
    if (disabled_owner)
        EnableWindow(owner_handle, FALSE);
    HWND dialog =
        make_dialog(instance, template_name, owner_handle, proc, init_param, DialogKind::Modal);
    if (!dialog) {
        if (disabled_owner)
            EnableWindow(owner_handle, TRUE);
        return -1;
    }
    int result = run_modal_loop(dialog);
    // The owner is enabled before the dialog is destroyed. While disabled it could not become
    // active, and another program's window might come forward instead.
    if (disabled_owner)
        EnableWindow(owner_handle, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

// Does not destroy the window. It records the result and lets run_modal_loop stop; DialogBoxParam
// destroys the dialog after that.
void EndDialog(HWND dialog, int result) {
    DialogState* d = dialog_of(dialog);
    if (!d)
        return;
    d->ended = true;
    d->result = result;
    // The modal loop looks at the flag after each message: make sure one comes.
    if (d->modal)
        PostMessage(dialog, WM_NULL, 0, 0);
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* d = dialog_of(dialog);
    // Inside the dialog procedure this goes straight to the default processing, since handing the
    // message back to the procedure would recurse without end.
    if (!d || d->in_proc > 0)
        return default_dialog_processing(dialog, message, wParam, lParam);
    // The window procedure of a dialog class of its own: the dialog procedure, if one was
    // given, sees the message first, as with the dialog manager's own class.
    return dialog_window_proc(dialog, message, wParam, lParam);
}

HWND GetDlgItem(HWND dialog, int id) {
    return dialog_child_with_id(dialog, static_cast<UINT>(id));
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND control = GetDlgItem(dialog, id))
        SetWindowText(control, text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // A missing control leaves an empty string and not the buffer's old contents.
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(control, buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    char text[8];
    // The low 16 bits are read as a signed number, so 65535 is written as -1. The longest such
    // text, -32768, takes 7 of the 8 bytes.
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(value));
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    char text[32];
    // Starts as FALSE and becomes TRUE after the whole text has been read, which tells a typed 0
    // from a failure.
    if (translated)
        *translated = FALSE;
    if (!GetDlgItemText(dialog, id, text, sizeof text))
        return 0;
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = false;
    // A sign is accepted for signed numbers alone; otherwise it fails the digit test below.
    if (is_signed && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return 0;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        // Tested after each digit, so a long row of digits cannot overflow value.
        if (value > 65535)
            return 0;
    }
    while (*p == ' ')
        ++p;
    // Spaces may surround the number but nothing else may follow it: " 12 " is 12, "12a" fails.
    if (*p != '\0')
        return 0;
    if (negative)
        value = -value;
    if (is_signed ? (value < -32768 || value > 32767) : value > 65535)
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control answers 0, so the button calls below need no test of their own.
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
    // Goes by id and not by control, so gaps in the range do no harm. A check_id outside the range
    // leaves the whole range unchecked.
    for (int id = first_id; id <= last_id; ++id)
        SendDlgItemMessage(dialog, id, BM_SETCHECK, id == check_id ? 1 : 0, 0);
}

void MapDialogRect(HWND dialog, RECT* rect) {
    DialogState* d = dialog_of(dialog);
    if (!d || !rect)
        return;
    // Uses the same quarter and eighth as layout_from_template, with this dialog's own base units:
    // with 6 by 13, a right edge of 40 becomes 60 and a bottom of 40 becomes 65.
    rect->left = static_cast<int16_t>(rect->left * d->base_x / 4);
    rect->right = static_cast<int16_t>(rect->right * d->base_x / 4);
    rect->top = static_cast<int16_t>(rect->top * d->base_y / 8);
    rect->bottom = static_cast<int16_t>(rect->bottom * d->base_y / 8);
}

DWORD GetDialogBaseUnits() {
    if (!gdi::has_gdi())
        return 0;
    // These are the system font's units, the width in the low word; for a dialog with its own font
    // MapDialogRect is the one that fits.
    gdi::BaseUnits base = gdi::system_base_units();
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(base.x), static_cast<WORD>(base.y)));
}
