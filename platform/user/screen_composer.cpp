// The screen as the user sees it: the desktop, the top-level windows' surfaces in z-order,
// the caret and the cursor; its text picture; and what scripts look at.
#include "gdi/gdi.h"
#include "gdi/style_painter.h"
#include "kernel/ansi_text.h"
#include "kernel/trace.h"
#include "user/session.h"
#include "user/window_manager.h"

#include <algorithm>

namespace user {

namespace {

void blit(gdi::Surface& screen, const gdi::Surface& source, int x, int y) {
    int x0 = std::max(0, -x), y0 = std::max(0, -y);
    int x1 = std::min(source.width(), screen.width() - x);
    int y1 = std::min(source.height(), screen.height() - y);
    if (x1 <= x0)
        return;
    for (int row = y0; row < y1; ++row)
        std::copy(source.row(row) + x0, source.row(row) + x1, screen.row(row + y) + x + x0);
}

void draw_caret(gdi::Surface& screen) {
    const Caret& caret = state().caret;
    Window* owner = find_window(caret.owner);
    if (!owner || caret.hide_count > 0 || !is_visible(*owner))
        return;
    Window* top = top_level_of(owner);
    POINT origin = client_origin_in_top(*owner);
    RECT clip = visible_client_in_top(*owner);
    int left = std::max<int>(origin.x + caret.pos.x, clip.left);
    int right = std::min<int>(origin.x + caret.pos.x + caret.width, clip.right);
    int top_y = std::max<int>(origin.y + caret.pos.y, clip.top);
    int bottom = std::min<int>(origin.y + caret.pos.y + caret.height, clip.bottom);
    for (int y = top_y; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            int sx = x + top->rect.left, sy = y + top->rect.top;
            if (screen.contains(sx, sy))
                screen.set_pixel(sx, sy, screen.pixel(sx, sy) ^ 0xFFFFFF);
        }
}

std::string flags_of(const Window& w) {
    std::string out;
    UserState& s = state();
    if (s.focus == w.handle)
        out += " focus";
    if (!w.enabled_flag())
        out += " disabled";
    if (!w.is_child() && s.active == w.handle)
        out += " active";
    return out;
}

std::string text_of(HWND hwnd) {
    char buffer[512];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// A list box shows its items (the first few) and which one is selected.
std::string list_items_of(HWND hwnd) {
    if (!kernel::ansi_equal_nocase(class_name_of(hwnd), "listbox"))
        return {};
    auto count = static_cast<int>(SendMessage(hwnd, LB_GETCOUNT, 0, 0));
    auto selected = static_cast<int>(SendMessage(hwnd, LB_GETCURSEL, 0, 0));
    std::string out = " items " + std::to_string(std::max(count, 0));
    for (int i = 0; i < count && i < 8; ++i) {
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

void picture_children(const Window& w, int depth, std::string& out) {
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
        if (Window* again = find_window(c)) {
            out += flags_of(*again) + "\n";
            picture_children(*again, depth + 1, out);
        }
    }
}

} // namespace

void compose_screen() {
    gdi::Gdi& g = gdi::gdi();
    gdi::Surface& screen = g.screen();
    screen.fill(g.to_pixel(g.sys_color(COLOR_BACKGROUND)));
    UserState& s = state();
    for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it) {
        Window* w = find_window(*it);
        if (!w || !is_visible(*w) || !w->surface)
            continue;
        blit(screen, *w->surface, w->rect.left, w->rect.top);
    }
    draw_caret(screen);
    if (s.cursor_show_count >= 0 && s.cursor != 0) {
        auto shape = s.cursor == static_cast<HCURSOR>(SystemCursor::Wait)
                         ? gdi::CursorShape::Hourglass
                         : gdi::CursorShape::Arrow;
        gdi::draw_cursor(screen, s.mouse.x, s.mouse.y, shape);
    }
}

std::string Session::text_picture() {
    std::string out = "screen " + std::to_string(m_gdi.screen().width()) + "x" +
                      std::to_string(m_gdi.screen().height()) + "\n";
    std::vector<HWND> tops = m_state.top_levels;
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
        out += " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " size " +
               std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
        out += flags_of(*w) + "\n";
        if (w->dialog && w->dialog->message_box)
            out += "  text " + kernel::trace_quote(w->dialog->message_text) + "\n";
        picture_children(*w, 1, out);
    }
    return out;
}

HWND active_target() {
    if (!has_state())
        return 0;
    UserState& s = state();
    if (Window* w = find_window(s.active); w && is_visible(*w))
        return s.active;
    for (HWND h : s.top_levels)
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

HWND find_control(HWND window, int id) {
    Window* w = find_window(window);
    if (!w)
        return 0;
    for (HWND c : w->children) {
        Window* child = find_window(c);
        if (!child || !child->visible_flag())
            continue;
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
        if (text == buffer || text == strip_mnemonic(buffer))
            return c;
        if (HWND inner = find_control(c, text))
            return inner;
    }
    return 0;
}

std::string class_name_of(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->cls ? w->cls->name : std::string();
}

POINT window_center(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w)
        return POINT{0, 0};
    RECT r = window_rect_screen(*w);
    return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                 static_cast<int16_t>((r.top + r.bottom) / 2)};
}

} // namespace user
