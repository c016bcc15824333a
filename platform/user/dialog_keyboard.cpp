// The dialog manager's keyboard interface (IsDialogMessage) and the tab and group orders.
//
//   key            the focused control wants it       otherwise
//   Tab            DLGC_WANTTAB / WANTALLKEYS         next (Shift: previous) WS_TABSTOP control
//   arrows         DLGC_WANTARROWS / WANTALLKEYS      next / previous control of its group
//                                                     that can take the focus, round the group
//   Enter          DLGC_WANTALLKEYS                   focused push button, else default, else 1
//   Escape         DLGC_WANTALLKEYS                   command 2; a beep when 2 is disabled
//   letter         DLGC_WANTCHARS / WANTALLKEYS       the control with that mnemonic
//   Alt+letter     never                              the control with that mnemonic
#include "kernel/ansi_text.h"
#include "user/dialog_layout.h"
#include "user/window_manager.h"

namespace user {

namespace {

bool usable(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->visible_flag() && w->enabled_flag();
}

// The direct child of the dialog that holds hwnd.
HWND dialog_child(HWND dialog, HWND hwnd) {
    // Climbs from parent to parent until the next step would be the dialog, so a focus inside a
    // compound control counts as that control. The answer is 0 for the dialog itself and for
    // windows outside it.
    Window* w = find_window(hwnd);
    while (w && w->is_child() && w->parent != dialog)
        w = find_window(w->parent);
    return w && w->is_child() ? w->handle : 0;
}

// code is the control's answer to WM_GETDLGCODE, which the caller has already asked for. A group
// box belongs to the button class and is known by its class and style even when its code does not
// say static.
bool is_static(HWND hwnd, LRESULT code) {
    if (code & DLGC_STATIC)
        return true;
    Window* w = find_window(hwnd);
    if (w && w->cls && kernel::ansi_equal_nocase(w->cls->name, "button") &&
        (w->style & 0x0F) == BS_GROUPBOX)
        return true;
    return false;
}

// The control of from's group that the arrow keys move to: the next (or previous) one, round
// the group, that can take the focus. Labels and group boxes cannot; GetNextDlgGroupItem
// has already passed over hidden and disabled controls. from itself when there is none.
HWND next_arrow_stop(HWND dialog, HWND from, bool previous) {
    const Window* d = find_window(dialog);
    const size_t members = d ? d->children.size() : 0;
    HWND at = from;
    // The count of children bounds the walk. If from is itself disabled, no step lands on it
    // again, and a group with nothing else but labels would be circled for ever.
    for (size_t k = 0; k < members; ++k) {
        HWND next = GetNextDlgGroupItem(dialog, at, previous);
        if (!next || next == from || next == at)
            return from;
        if (!is_static(next, SendMessage(next, WM_GETDLGCODE, 0, 0)))
            return next;
        at = next;
    }
    return from;
}

HWND next_tab_stop_after(HWND dialog, HWND control) {
    Window* d = find_window(dialog);
    if (!d)
        return 0;
    const auto& c = d->children;
    size_t n = c.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
        if (c[i] == control)
            start = i;
    // k runs up to n, so the search wraps past the last child and tries the control itself last.
    for (size_t k = 1; k <= n; ++k) {
        HWND h = c[(start + k) % n];
        Window* w = find_window(h);
        if (w && usable(h) && (w->style & WS_TABSTOP))
            return h;
    }
    return 0;
}

// The control whose text carries &letter, searched after the focus and around.
HWND find_mnemonic(HWND dialog, char letter) {
    Window* d = find_window(dialog);
    if (!d || letter == 0)
        return 0;
    char wanted = ansi_upper_char(letter);
    const auto& c = d->children;
    size_t n = c.size();
    // Without a focus in the dialog the search starts behind the last child, that is, at the first
    // one. With a focus it starts just after it, so controls that share a letter take turns. When
    // there are no children the loop does not run, and no remainder by zero is taken.
    size_t start = n - 1;
    HWND focus = dialog_child(dialog, GetFocus());
    for (size_t i = 0; i < n; ++i)
        if (c[i] == focus)
            start = i;
    for (size_t k = 1; k <= n; ++k) {
        HWND h = c[(start + k) % n];
        Window* w = find_window(h);
        if (!w || !w->visible_flag())
            continue;
        LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
        bool button = (code & DLGC_BUTTON) != 0;
        bool label = is_static(h, code);
        // Just buttons and labels carry mnemonics; in the text of an edit an & is ordinary data.
        if (!button && !label)
            continue;
        // Such a label shows its & as it is, so the & marks no letter. The style bit has this
        // meaning for statics alone, hence the test of the code first.
        if ((code & DLGC_STATIC) && (w->style & SS_NOPREFIX))
            continue;
        char text[256];
        GetWindowText(h, text, sizeof text);
        if (mnemonic_of(text) == wanted)
            return h;
    }
    return 0;
}

// A label hands the focus to the next tab stop after it, while a button is focused and then
// clicked, in that order, so that its click handler may move the focus on. A disabled button does
// nothing, yet the key still counts as used.
void press_mnemonic(HWND dialog, HWND control) {
    LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    if (is_static(control, code)) {
        focus_dialog_control(next_tab_stop_after(dialog, control));
        return;
    }
    if (!IsWindowEnabled(control))
        return;
    focus_dialog_control(control);
    SendMessage(control, BM_CLICK, 0, 0);
}

void press_enter(HWND dialog) {
    HWND focus = GetFocus();
    HWND control = 0;
    int id = IDOK;
    if (focus && dialog_of_control(focus) == dialog &&
        (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        control = focus;
        id = GetDlgCtrlID(focus);
    } else {
        // Without a default id IDOK stands, and the command is sent even if no control has that
        // id: control is then 0.
        LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID)
            id = LOWORD(def);
        control = GetDlgItem(dialog, id);
    }
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(control, BN_CLICKED));
}

// The command does not depend on a cancel button being there; a disabled one is what holds it
// back.
void press_escape(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
}

// Answers true when the dialog manager used the key.
bool handle_key(HWND dialog, const MSG& msg) {
    auto vk = static_cast<int>(msg.wParam);
    HWND focus = GetFocus();
    // The message goes along in lParam so that the control can answer for this very key.
    LRESULT code = msg.hwnd ? SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam,
                                          static_cast<LPARAM>(reinterpret_cast<intptr_t>(&msg)))
                            : 0;
    if (code & DLGC_WANTALLKEYS)
        return false;
    // A pressed key has its top bit set, which makes the state negative.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (vk) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return false;
        HWND from = focus && is_descendant(dialog, focus) ? dialog_child(dialog, focus) : 0;
        focus_dialog_control(GetNextDlgTabItem(dialog, from, shift));
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS)
            return false;
        HWND from = dialog_child(dialog, focus);
        if (!from)
            return true;
        HWND next = next_arrow_stop(dialog, from, vk == VK_LEFT || vk == VK_UP);
        if (next && next != from) {
            // The focus moves first, then a radio button is also clicked, so that the choice
            // follows the arrows. Other buttons are just focused, or passing over them would press
            // them.
            focus_dialog_control(next);
            if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                SendMessage(next, BM_CLICK, 0, 0);
        }
        return true;
    }
    case VK_RETURN:
        press_enter(dialog);
        return true;
    case VK_ESCAPE:
        press_escape(dialog);
        return true;
    default:
        return false;
    }
}

} // namespace

char ansi_upper_char(char c) {
    return kernel::ansi_upper(c);
}

// In "Save && &Exit" the pair is skipped and the answer is E. The answer 0 means no mnemonic,
// which is why find_mnemonic turns a zero letter away: it would match a text without one.
char mnemonic_of(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return ansi_upper_char(text[i + 1]);
    }
    return 0;
}

// Drops a marker and copies the character after it unseen: "&Open" gives "Open" and "R&&D" gives
// "R&D". A single & at the end is dropped.
std::string strip_mnemonic(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

} // namespace user

using namespace user;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = find_window(dialog);
    if (!d)
        return 0;
    std::vector<HWND> stops;
    for (HWND c : d->children)
        if (Window* w = find_window(c); w && usable(c) && (w->style & WS_TABSTOP))
            stops.push_back(c);
    if (stops.empty())
        return 0;
    HWND from = dialog_child(dialog, control);
    const auto& all = d->children;
    if (!from)
        return previous ? stops.back() : stops.front();
    size_t n = all.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
        if (all[i] == from)
            start = i;
    for (size_t k = 1; k <= n; ++k) {
        // Adding n before taking k away keeps the unsigned index from wrapping: with n 5, start 1
        // and k 3, going back gives (1 + 5 - 3) % 5 = 3.
        size_t i = previous ? (start + n - k) % n : (start + k) % n;
        HWND h = all[i];
        Window* w = find_window(h);
        if (w && usable(h) && (w->style & WS_TABSTOP))
            return h;
    }
    return from;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = find_window(dialog);
    HWND from = dialog_child(dialog, control);
    if (!d || !from)
        return 0;
    const auto& all = d->children;
    size_t n = all.size();
    size_t at = 0;
    for (size_t i = 0; i < n; ++i)
        if (all[i] == from)
            at = i;
    // The group runs from the control with WS_GROUP at or before this one to the next one.
    size_t first = at;
    // If no control up to this one has WS_GROUP, the group begins at child 0. With WS_GROUP on
    // children 1 and 4, a start at 2 gives first 1 and last 3.
    while (first > 0) {
        Window* w = find_window(all[first]);
        if (w && (w->style & WS_GROUP))
            break;
        --first;
    }
    size_t last = at;
    while (last + 1 < n) {
        Window* w = find_window(all[last + 1]);
        if (w && (w->style & WS_GROUP))
            break;
        ++last;
    }
    size_t size = last - first + 1;
    for (size_t k = 1; k < size; ++k) {
        size_t offset = at - first;
        // Wraps inside the group: with first 1, size 3 and at 3, the next is 1 + (2 + 1) % 3 = 1
        // and the previous 1 + (2 + 3 - 1) % 3 = 2.
        size_t i = first + (previous ? (offset + size - k) % size : (offset + k) % size);
        if (usable(all[i]))
            return all[i];
    }
    return from;
}

// TRUE means the message has been dealt with, used as a key or dispatched here, and the caller
// must not dispatch it again. FALSE leaves it to the caller.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !find_window(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !is_descendant(dialog, msg->hwnd))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (handle_key(dialog, *msg))
            return TRUE;
        break;
    case WM_CHAR: {
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                                   static_cast<LPARAM>(reinterpret_cast<intptr_t>(msg)));
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))
            break;
        if (HWND target = find_mnemonic(dialog, static_cast<char>(msg->wParam))) {
            press_mnemonic(dialog, target);
            return TRUE;
        }
        break;
    }
    case WM_SYSCHAR:
        if (HWND target = find_mnemonic(dialog, static_cast<char>(msg->wParam))) {
            press_mnemonic(dialog, target);
            return TRUE;
        }
        break;
    default:
        break;
    }
    // Keys the dialog did not use come here as well. Translating a WM_KEYDOWN is what produces the
    // WM_CHAR that may later be taken as a mnemonic.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
