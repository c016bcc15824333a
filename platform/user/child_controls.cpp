// Where a maximised child's controls stand in its parent's menu bar (child_controls.h).
#include "user/child_controls.h"

#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/menu_layout.h"
#include "user/window_manager.h"

namespace user {

namespace {

// Decides whether a frame's menu bar carries a maximised child's controls, and where. child_in_bar
// picks the child and child_controls lays out its two squares, while hidden_caption_height asks
// from the child's side, using the same tests of the bar and the caption.
bool has_caption_and_box(const Window& w) {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a border alone is no
    // caption.
    return (w.style & WS_CAPTION) == WS_CAPTION && (w.style & WS_SYSMENU);
}

bool shows_a_bar(const Window& frame) {
    return !frame.is_child() && !frame.minimized && find_menu(frame.menu) != nullptr;
}

} // namespace

HWND child_in_bar(const Window& frame) {
    if (!shows_a_bar(frame))
        return 0;
    // The children run from the topmost down.
    for (HWND hwnd : frame.children) {
        const Window* child = find_window(hwnd);
        // A maximised child without a caption or system menu is passed over, and the search goes
        // on below it.
        if (child && child->visible_flag() && child->maximized && has_caption_and_box(*child))
            return hwnd;
    }
    return 0;
}

std::optional<ChildControls> child_controls(const Window& frame) {
    const HWND child = child_in_bar(frame);
    if (!child)
        return std::nullopt;
    const RECT bar = menu_bar_rect_in_window(frame);
    if (gdi::is_empty(bar))
        return std::nullopt;
    const int side = gdi::menu_bar_row;
    ChildControls out;
    out.child = child;
    out.box = gdi::make_rect(bar.left, bar.top, bar.left + side, bar.top + side);
    out.restore = gdi::make_rect(bar.right - side, bar.top, bar.right, bar.top + side);
    return out;
}

int hidden_caption_height(const Window& child) {
    if (!child.is_child() || !has_caption_and_box(child))
        return 0;
    const Window* parent = find_window(child.parent);
    // Only the parent's bar is tested, not whether this child is maximised or topmost.
    return parent && shows_a_bar(*parent) ? gdi::caption_height : 0;
}

} // namespace user
