// What scripts and tests look at: the window a step works on, its controls and what they
// show, and the text picture of the whole screen.
#include "user/inspection.h"

#include "gdi/gdi.h"
#include "kernel/ansi_text.h"
#include "kernel/trace.h"
#include "user/input_state.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

#include <algorithm>

namespace user {

namespace {

std::string flags_of(const Window& w) {
    std::string out;
    const InputState& s = input_state();
    if (s.focus == w.handle)
        out += " focus";
    if (!w.enabled_flag())
        out += " disabled";
    if (!w.is_child() && s.active == w.handle)
        out += " active";
    if (w.minimized)
        out += " minimized";
    if (w.maximized)
        out += " maximized";
    return out;
}

std::string text_of(HWND hwnd) {
    // The terminator takes one byte, so a text longer than 511 characters is cut in the picture.
    char buffer[512];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// A list box shows its items (the first few) and which one is selected.
std::string list_items_of(HWND hwnd) {
    if (!kernel::ansi_equal_nocase(class_name_of(hwnd), "listbox"))
        return {};
    // A negative answer such as LB_ERR is printed as 0 items, and the loop below then does not
    // run.
    auto count = static_cast<int>(SendMessage(hwnd, LB_GETCOUNT, 0, 0));
    auto selected = static_cast<int>(SendMessage(hwnd, LB_GETCURSEL, 0, 0));
    std::string out = " items " + std::to_string(std::max(count, 0));
    for (int i = 0; i < count && i < 8; ++i) {
        // The length is asked first because LB_GETTEXT copies without knowing the buffer's size:
        // 255 characters and the terminator just fill item. A longer item is left out of the list
        // but still counted in the total.
        auto length = static_cast<int>(SendMessage(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        if (length < 0 || length > 255)
            continue;
        char item[256] = {};
        SendMessage(hwnd, LB_GETTEXT, static_cast<WPARAM>(i),
                    static_cast<LPARAM>(reinterpret_cast<intptr_t>(item)));
        out +=
            (i == selected ? " [" : " ") + kernel::trace_quote(item) + (i == selected ? "]" : "");
    }
    if (count > 8)
        out += " ...";
    return out;
}

// Writes one line for each visible child, then its own children two spaces deeper. A hidden child
// is skipped with everything below it.
void picture_children(const Window& w, int depth, std::string& out) {
    // Works on a copy of the handles: the messages sent below run window procedures, which may
    // create or destroy children and so change the window's own list during the loop.
    std::vector<HWND> children = w.children;
    for (HWND c : children) {
        Window* child = find_window(c);
        if (!child || !child->visible_flag())
            continue;
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        out += class_name_of(c) + " " + std::to_string(child->id) + " " +
               kernel::trace_quote(text_of(c)) + list_items_of(c);
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            out += " default";
        // The child may have been destroyed while it answered the messages, so the earlier pointer
        // is not used again; the handle is looked up afresh before its flags and children are
        // read.
        if (Window* again = find_window(c)) {
            out += flags_of(*again) + "\n";
            picture_children(*again, depth + 1, out);
        }
    }
}

} // namespace

std::string screen_text_picture() {
    const gdi::Surface& screen = gdi::gdi().screen();
    std::string out =
        "screen " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "\n";
    // The order is copied too, since reading the controls sends messages that can change the
    // z-order.
    std::vector<HWND> tops = window_tree().z_order();
    for (HWND h : tops) {
        Window* w = find_window(h);
        if (!w || !is_visible(*w))
            continue;
        out += "window " + kernel::trace_quote(text_of(h));
        if (w->dialog && w->dialog->message_box)
            out += " (message box)";
        else if (w->dialog && w->dialog->resource)
            out += " (dialog " + std::to_string(w->dialog->resource) + ")";
        RECT r = w->rect;
        // Position and size come from the rectangle's edges: left 10 and right 310 print as 10 and
        // a width of 300.
        out += " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " size " +
               std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
        out += flags_of(*w) + "\n";
        if (w->dialog && w->dialog->message_box)
            out += "  text " + kernel::trace_quote(w->dialog->message_text) + "\n";
        picture_children(*w, 1, out);
    }
    return out;
}

// Prefers the active window while it is visible, even if it is disabled. Otherwise it takes the
// frontmost window that is both visible and enabled, and 0 when there is none or the session has
// no input state.
HWND active_target() {
    const InputState* input = Current<InputState>::find();
    if (!input)
        return 0;
    if (Window* w = find_window(input->active); w && is_visible(*w))
        return input->active;
    for (HWND h : window_tree().z_order())
        if (Window* w = find_window(h); w && is_visible(*w) && w->enabled_flag())
            return h;
    return 0;
}

int dialog_resource(HWND hwnd) {
    DialogState* d = dialog_of(hwnd);
    return d ? d->resource : 0;
}

bool is_message_box(HWND hwnd) {
    DialogState* d = dialog_of(hwnd);
    return d && d->message_box;
}

std::string message_box_text(HWND hwnd) {
    DialogState* d = dialog_of(hwnd);
    return d && d->message_box ? d->message_text : std::string();
}

// Lists direct children only; find_control is the one that goes deeper.
std::vector<HWND> child_controls(HWND hwnd) {
    std::vector<HWND> out;
    Window* w = find_window(hwnd);
    if (!w)
        return out;
    for (HWND c : w->children)
        if (Window* child = find_window(c); child && child->visible_flag())
            out.push_back(c);
    return out;
}

// Searches depth first: a child is compared, then everything inside it, before its next sibling.
// When an id occurs twice the first one met wins, and controls inside a hidden child are not
// found.
HWND find_control(HWND window, int id) {
    Window* w = find_window(window);
    if (!w)
        return 0;
    for (HWND c : w->children) {
        Window* child = find_window(c);
        if (!child || !child->visible_flag())
            continue;
        // Ids are compared both as signed 16-bit values and as stored, so a control with id 0xFFFF
        // is found by -1 as well as by 65535.
        if (static_cast<int>(static_cast<int16_t>(child->id)) == id ||
            static_cast<int>(child->id) == id)
            return c;
        if (HWND inner = find_control(c, id))
            return inner;
    }
    return 0;
}

HWND find_control(HWND window, const std::string& text) {
    Window* w = find_window(window);
    if (!w)
        return 0;
    for (HWND c : w->children) {
        Window* child = find_window(c);
        if (!child || !child->visible_flag())
            continue;
        char buffer[256];
        GetWindowText(c, buffer, sizeof buffer);
        // A button whose text is "&OK" is found by "&OK" and by "OK". The comparison is exact in
        // case, and only the first 255 characters of a control's text are seen.
        if (text == buffer || text == strip_mnemonic(buffer))
            return c;
        if (HWND inner = find_control(c, text))
            return inner;
    }
    return 0;
}

// Empty for an unknown window or one without a class, which list_items_of then treats as not being
// a list box.
std::string class_name_of(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->cls ? w->cls->name : std::string();
}

POINT window_center(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w)
        return POINT{0, 0};
    RECT r = window_rect_screen(*w);
    // The edges are added as int before halving, so 20000 and 30000 give 25000 although their sum
    // would not fit in 16 bits. An odd sum loses its half: 10 and 111 give 60.
    return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                 static_cast<int16_t>((r.top + r.bottom) / 2)};
}

} // namespace user
