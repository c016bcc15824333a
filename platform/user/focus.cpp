// The keyboard focus, the active window, the mouse capture and the caret.
#include "user/input_state.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

namespace user {

namespace {

// Excludes the leaving window by handle, since it can still be in the z-order while its successor
// is chosen.
bool activatable(const Window& w, HWND leaving) {
    return w.handle != leaving && !w.destroying && w.visible_flag() && !w.minimized &&
           w.enabled_flag();
}

// A window's caption and those of the children inside it show whether it is active.
void activation_shows(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w)
        return;
    w->frame_dirty = true;
    // WS_CAPTION is made of two style bits, so both must be set. The recursion stops at a child
    // without a caption, even if captioned windows lie inside it.
    for (HWND c : w->children)
        if (Window* child = find_window(c); child && (child->style & WS_CAPTION) == WS_CAPTION)
            activation_shows(c);
}

// Callers change s.active before calling this, so handlers of these messages already see the new
// state.
void deactivate(HWND old, HWND next) {
    InputState& s = input_state();
    if (s.focus && is_descendant(old, s.focus)) {
        HWND focus = s.focus;
        dialog_focus_changed(focus, 0);
        // Cleared before WM_KILLFOCUS goes out, so a handler that asks for the focus gets 0 rather
        // than the window losing it.
        s.focus = 0;
        SendMessage(focus, WM_KILLFOCUS, next, 0);
    }
    activation_shows(old);
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(next, 0));
}

} // namespace

// Accepts a child too and activates its top-level window. It sets no focus itself; that is left to
// whoever handles WM_ACTIVATE.
void activate_window(HWND hwnd, UINT how) {
    InputState& s = input_state();
    Window* w = top_level_of(find_window(hwnd));
    if (!w)
        return;
    hwnd = w->handle;
    // A window comes up with the windows that own it, so that no other program's window can
    // lie between a dialog and the window it belongs to.
    Window* root = w;
    // A missing owner ends the climb, and the last window found counts as the root.
    while (root->owner)
        if (Window* owner = find_window(root->owner))
            root = owner;
        else
            break;
    if (root != w)
        window_tree().raise(root->handle);
    window_tree().raise(hwnd);
    HWND old = s.active;
    // A window that is already active is still raised above, but gets no messages.
    if (old == hwnd)
        return;
    // Set before the old window is told, so that the check after deactivate can notice a handler
    // activating something else.
    s.active = hwnd;
    if (old && find_window(old))
        deactivate(old, hwnd);
    // The nested activation has sent its own messages, so going on would tell hwnd it is active
    // when it is not.
    if (s.active != hwnd)
        return; // activation moved on meanwhile
    activation_shows(hwnd);
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, static_cast<WPARAM>(how), MAKELPARAM(old, 0));
}

// Prefers the owner, then takes the first suitable window in z-order, passing over those owned by
// the leaving one.
void activate_next(HWND leaving) {
    InputState& s = input_state();
    Window* w = find_window(leaving);
    HWND next = 0;
    if (w && w->owner)
        if (Window* owner = find_window(w->owner); owner && activatable(*owner, leaving))
            next = owner->handle;
    if (!next)
        for (HWND h : window_tree().z_order())
            if (Window* c = find_window(h); c && activatable(*c, leaving) && c->owner != leaving) {
                next = h;
                break;
            }
    if (next) {
        activate_window(next, WA_ACTIVE);
        return;
    }
    // An icon with no other window to hand on to stays the active one.
    if (s.active == leaving && !(w && w->minimized && w->visible_flag() && !w->destroying)) {
        s.active = 0;
        deactivate(leaving, 0);
    }
}

// Acts only when the focus is on hwnd or inside it.
void focus_lost_with(HWND hwnd) {
    InputState& s = input_state();
    if (!s.focus || !is_descendant(hwnd, s.focus))
        return;
    HWND focus = s.focus;
    dialog_focus_changed(focus, 0);
    s.focus = 0;
    SendMessage(focus, WM_KILLFOCUS, 0, 0);
    // Looked up only now because the WM_KILLFOCUS handler may have destroyed the window.
    Window* w = find_window(hwnd);
    if (w && w->is_child()) {
        Window* top = top_level_of(w);
        // The focus falls back to the top-level window, unless the handler has already placed it
        // or activation has moved elsewhere.
        if (top && !top->destroying && s.active == top->handle && s.focus == 0)
            SetFocus(top->handle);
    }
}

} // namespace user

using namespace user;

// Returns the previous focus, or 0 when hwnd is unknown or being destroyed, in which case the
// focus stays where it was.
HWND SetFocus(HWND hwnd) {
    if (!Current<InputState>::find())
        return 0;
    InputState& s = input_state();
    HWND old = s.focus;
    if (hwnd == 0) {
        if (old) {
            dialog_focus_changed(old, 0);
            s.focus = 0;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = find_window(hwnd);
    if (!w || w->destroying)
        return 0;
    if (hwnd == old)
        return old;
    Window* top = top_level_of(w);
    if (top && s.active != top->handle) {
        activate_window(top->handle, WA_ACTIVE);
        // Read again because activation can move the focus. If it was in the previously active
        // window, deactivate has cleared it, so unless a handler set a new one, old becomes 0 and
        // that is returned.
        old = s.focus;
        if (old == hwnd)
            return old;
    }
    if (old && find_window(old)) {
        s.focus = 0;
        SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    }
    // The WM_KILLFOCUS handler may have destroyed hwnd; giving it the focus now would leave a dead
    // handle in s.focus.
    if (!find_window(hwnd))
        return old;
    s.focus = hwnd;
    SendMessage(hwnd, WM_SETFOCUS, old, 0);
    // A WM_SETFOCUS handler may pass the focus on; the dialog code is then not told of a change
    // that no longer holds.
    if (s.focus == hwnd)
        dialog_focus_changed(old, hwnd);
    return old;
}

HWND GetFocus() {
    const InputState* s = Current<InputState>::find();
    return s ? s->focus : 0;
}

HWND SetActiveWindow(HWND hwnd) {
    const InputState* s = Current<InputState>::find();
    if (!s)
        return 0;
    HWND old = s->active;
    Window* w = find_window(hwnd);
    // A child or unknown handle changes nothing, and the result is then simply the current active
    // window.
    if (!w || w->is_child())
        return old;
    activate_window(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    const InputState* s = Current<InputState>::find();
    return s ? s->active : 0;
}

HWND SetCapture(HWND hwnd) {
    InputState* s = Current<InputState>::find();
    if (!s)
        return 0;
    HWND old = s->capture;
    // An unknown handle, 0 included, releases any capture already held.
    s->capture = find_window(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() {
    if (InputState* s = Current<InputState>::find())
        s->capture = 0;
}

HWND GetCapture() {
    const InputState* s = Current<InputState>::find();
    return s ? s->capture : 0;
}

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    InputState* s = Current<InputState>::find();
    if (!s || !find_window(hwnd))
        return FALSE;
    Caret& c = s->caret;
    // There is one caret for the whole input state, so creating one replaces the last, whichever
    // window owned it, and resets its position and hide count.
    c = Caret{};
    c.owner = hwnd;
    c.width = width > 0 ? width : 1;
    c.height = height > 0 ? height : 1;
    return TRUE;
}

void DestroyCaret() {
    if (InputState* s = Current<InputState>::find())
        s->caret = Caret{};
}

void SetCaretPos(int x, int y) {
    // Coordinates are cut to 16 bits: 70000 is stored as 4464.
    if (InputState* s = Current<InputState>::find())
        s->caret.pos = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void GetCaretPos(POINT* point) {
    const InputState* s = Current<InputState>::find();
    if (point)
        *point = s ? s->caret.pos : POINT{0, 0};
}

void ShowCaret(HWND hwnd) {
    InputState* s = Current<InputState>::find();
    if (!s)
        return;
    Caret& c = s->caret;
    // Hides add up: after two HideCaret calls it takes two ShowCaret calls to undo them. Extra
    // shows are ignored, so the count never drops below zero. A handle of 0 matches whichever
    // window owns the caret.
    if (c.owner && (hwnd == 0 || hwnd == c.owner) && c.hide_count > 0)
        --c.hide_count;
}

void HideCaret(HWND hwnd) {
    InputState* s = Current<InputState>::find();
    if (!s)
        return;
    Caret& c = s->caret;
    if (c.owner && (hwnd == 0 || hwnd == c.owner))
        ++c.hide_count;
}

void SetCaretBlinkTime(UINT milliseconds) {
    if (InputState* s = Current<InputState>::find())
        s->caret_blink = milliseconds;
}

UINT GetCaretBlinkTime() {
    const InputState* s = Current<InputState>::find();
    return s ? s->caret_blink : 500;
}
