// Normal, minimised and maximised windows: the state changes, the limits a window sets with
// WM_GETMINMAXINFO, and the placement calls.
#include "user/window_states.h"

#include "gdi/gdi.h"
#include "gdi/rect.h"

#include "user/child_controls.h"
#include "user/input_state.h"
#include "user/menu_layout.h"
#include "user/window_manager.h"
#include <algorithm>

namespace user {

Placement placement_of(const Window& window) {
    if (window.minimized)
        return Placement::Minimized;
    return window.maximized ? Placement::Maximized : Placement::Normal;
}

// Lays a frame without caption or menu around a 100 by 100 rectangle and reads where the client
// area starts: a left edge of 4 means a border of 4. The temporary window drops the state bits, so
// an icon or a maximised window still answers its normal border.
int border_thickness(const Window& window) {
    // The frame as the window has it when it is neither an icon nor maximised.
    Window normal;
    normal.style = window.style & ~(WS_MINIMIZE | WS_MAXIMIZE);
    normal.ex_style = window.ex_style;
    normal.parent = window.parent;
    gdi::FrameLook look = frame_look(normal);
    look.caption = false;
    look.menu_height = 0;
    return gdi::frame_client_rect(RECT{0, 0, 100, 100}, look).left;
}

// A child's rectangle counts from its parent's client area, so the area starts at 0, 0 and only
// the client size is taken over. A child whose parent is not found gets an empty area.
RECT placement_area(const Window& window) {
    if (window.is_child()) {
        if (Window* parent = find_window(window.parent)) {
            RECT c = client_rect_in_window(*parent);
            return RECT{0, 0, static_cast<int16_t>(c.right - c.left),
                        static_cast<int16_t>(c.bottom - c.top)};
        }
        return RECT{0, 0, 0, 0};
    }
    const int width = gdi::has_gdi() ? gdi::gdi().screen().width() : 640;
    const int height = gdi::has_gdi() ? gdi::gdi().screen().height() : 480;
    return gdi::make_rect(0, 0, width, height);
}

// Fills in defaults, then lets the window's procedure change them. That procedure may even destroy
// the window, so a caller must look the handle up again before using the window further.
MINMAXINFO min_max_info(Window& window) {
    const HWND hwnd = window.handle;
    const RECT area = placement_area(window);
    const int border = border_thickness(window);
    MINMAXINFO info{};
    // The size grows by a border on each side and the position moves out by one, so the borders
    // fall outside the area: 640 by 480 with a border of 4 gives 648 by 488 at (-4, -4).
    info.ptMaxSize = POINT{static_cast<int16_t>(area.right - area.left + 2 * border),
                           static_cast<int16_t>(area.bottom - area.top + 2 * border)};
    // A child whose parent's menu bar stands in for its caption keeps the caption out of sight.
    const int hidden = hidden_caption_height(window);
    // The hidden caption is added to the height and taken off the top, which leaves the bottom
    // edge in place: with 20 hidden, 508 high from -24 still ends at 484.
    info.ptMaxSize.y = static_cast<int16_t>(info.ptMaxSize.y + hidden);
    info.ptMaxPosition = POINT{static_cast<int16_t>(area.left - border),
                               static_cast<int16_t>(area.top - border - hidden)};
    info.ptMinTrackSize = POINT{static_cast<int16_t>(GetSystemMetrics(SM_CXMINTRACK)),
                                static_cast<int16_t>(GetSystemMetrics(SM_CYMINTRACK))};
    info.ptMaxTrackSize = POINT{static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN) + 2 * border),
                                static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN) + 2 * border)};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, static_cast<LPARAM>(reinterpret_cast<intptr_t>(&info)));
    return info;
}

void set_placement(Window& window, Placement placement) {
    const Placement now = placement_of(window);
    if (now == placement)
        return;
    const HWND hwnd = window.handle;
    // Saved only on leaving the normal state, so going from maximised to an icon keeps the
    // rectangle to go back to.
    if (now == Placement::Normal)
        window.normal_rect = window.rect;
    if (now == Placement::Minimized) {
        window.icon_position = POINT{window.rect.left, window.rect.top};
        window.icon_placed = true;
    }
    if (placement == Placement::Minimized)
        window.restore_to_maximized = now == Placement::Maximized;
    RECT rect = window.normal_rect;
    if (placement == Placement::Maximized) {
        const MINMAXINFO info = min_max_info(window);
        rect = gdi::make_rect(info.ptMaxPosition.x, info.ptMaxPosition.y,
                              info.ptMaxPosition.x + info.ptMaxSize.x,
                              info.ptMaxPosition.y + info.ptMaxSize.y);
    }
    // The WM_GETMINMAXINFO handler may have destroyed the window, so from here on only this fresh
    // lookup is used.
    Window* w = find_window(hwnd);
    if (!w)
        return;
    if (placement == Placement::Minimized) {
        const POINT place = icon_place(*w);
        rect = gdi::rect_at(place, icon_spacing, icon_cell_height());
    }
    // Marks the parent at the old rectangle; the same call below, after the change, marks it at
    // the new one.
    if (w->is_child() && w->visible_flag())
        invalidate_parent_area(*w);
    w->minimized = placement == Placement::Minimized;
    w->maximized = placement == Placement::Maximized;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (w->minimized)
        w->style |= WS_MINIMIZE;
    if (w->maximized)
        w->style |= WS_MAXIMIZE;
    w->rect = rect;
    ensure_surface(*w);
    update_menu_height(*w);
    w->frame_dirty = true;
    invalidate_window(*w, nullptr, true, true);
    if (w->is_child() && w->visible_flag())
        invalidate_parent_area(*w);
    // The parent's bar gains or loses the child's controls.
    if (w->is_child())
        if (Window* parent = find_window(w->parent))
            parent->frame_dirty = true;
    // Comes last because the program's handlers run here and must find the new state complete; w
    // may be gone afterwards.
    send_size_and_move(*w);
}

void window_minimized(Window& window) {
    const HWND hwnd = window.handle;
    InputState& input = input_state();
    if (window.is_child()) {
        if (Window* parent = find_window(window.parent)) {
            auto& siblings = parent->children;
            // The back of the list is the bottom, so a sibling can become the top one. That can
            // change which caption looks active, hence the redrawn frames of all the siblings.
            siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
            siblings.push_back(hwnd);
            for (HWND sibling : siblings)
                if (Window* other = find_window(sibling))
                    other->frame_dirty = true;
        }
    }
    // Focus on the window itself counts too. A child hands it to its top-level window; a top-level
    // window leaves no focus at all.
    if (input.focus && is_descendant(hwnd, input.focus)) {
        Window* top = top_level_of(find_window(hwnd));
        SetFocus(window.is_child() && top ? top->handle : 0);
    }
}

} // namespace user

using namespace user;

BOOL IsZoomed(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->maximized ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    Window* w = find_window(hwnd);
    if (!w || !placement)
        return FALSE;
    WINDOWPLACEMENT out{};
    out.length = sizeof(WINDOWPLACEMENT);
    out.flags = w->restore_to_maximized ? WPF_RESTORETOMAXIMIZED : 0;
    // Hidden wins over the other states: a hidden icon answers SW_HIDE.
    out.showCmd = static_cast<UINT>(!w->visible_flag() ? SW_HIDE
                                    : w->minimized     ? SW_SHOWMINIMIZED
                                    : w->maximized     ? SW_SHOWMAXIMIZED
                                                       : SW_SHOWNORMAL);
    // An icon answers where it stands now, another window its icon's last place; (-1, -1) means
    // none was ever set.
    if (w->minimized)
        out.ptMinPosition = POINT{w->rect.left, w->rect.top};
    else if (w->icon_placed)
        out.ptMinPosition = w->icon_position;
    else
        out.ptMinPosition = POINT{-1, -1};
    const int border = border_thickness(*w);
    out.ptMaxPosition = POINT{static_cast<int16_t>(-border), static_cast<int16_t>(-border)};
    // While minimised or maximised, rect holds the icon's cell or the enlarged size, so the saved
    // rectangle is answered instead.
    out.rcNormalPosition = w->minimized || w->maximized ? w->normal_rect : w->rect;
    *placement = out;
    return TRUE;
}

// The normal rectangle and the icon's place are taken first, so that the show command puts
// the window straight where it belongs.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    Window* w = find_window(hwnd);
    if (!w || !placement)
        return FALSE;
    const WINDOWPLACEMENT p = *placement;
    if (p.flags & WPF_SETMINPOSITION) {
        w->icon_position = p.ptMinPosition;
        w->icon_placed = true;
        if (w->minimized)
            SetWindowPos(hwnd, 0, p.ptMinPosition.x, p.ptMinPosition.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // SetWindowPos can run the window's procedure, which may destroy it, so the handle is looked
    // up again here and before ShowWindow.
    if (!(w = find_window(hwnd)))
        return FALSE;
    w->restore_to_maximized = (p.flags & WPF_RESTORETOMAXIMIZED) != 0;
    const RECT r = p.rcNormalPosition;
    // An icon or maximised window does not move now; set_placement uses the stored rectangle when
    // it returns to normal.
    if (w->minimized || w->maximized)
        w->normal_rect = r;
    else
        SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (find_window(hwnd))
        ShowWindow(hwnd, p.showCmd);
    return TRUE;
}
