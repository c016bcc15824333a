// A window and its class as USER keeps them.
#pragma once

#include "gdi/surface.h"
#include "win16/user.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace user {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int class_extra = 0;
    int window_extra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0; // a brush, or COLOR_x + 1
    std::string menu_name; // "#n" for a numbered menu; empty for none
    std::vector<uint8_t> extra;
};

// A bar in a window's non-client area (WS_VSCROLL / WS_HSCROLL).
struct ScrollBarState {
    int min = 0;
    int max = 100;
    int pos = 0;
    bool shown = true;
};

// What the dialog manager keeps of a dialog window; shared with a modal loop that may
// outlive the window.
struct DialogState {
    DLGPROC proc = nullptr;
    int resource = 0; // the dialog resource it was made from; 0 when made in code
    bool modal = false;
    bool ended = false;
    int result = 0;
    HWND last_focus = 0;
    HFONT font = 0;
    bool owns_font = false;
    int base_x = 0;
    int base_y = 0;
    WORD default_id = 0;
    int in_proc = 0;
    LONG msg_result = 0;
    LONG user_data = 0;
    // A message box: its text for the trace and the scripts, and how it draws itself.
    bool message_box = false;
    std::string message_text;
    UINT box_style = 0;
    RECT box_text_rect{}; // where the text is word-wrapped, client coordinates
    POINT box_icon_at{};
    std::vector<int> box_buttons;
};

// Tells the session that a window may need painting, so that a wait which found nothing to
// paint looks again; a no-op outside a session.
void expect_painting();

// A window's need of painting. Raising it tells the session, so that the waits, which run
// between every chunk a busy program copies, need not look at the windows while none is set.
class PaintFlag {
  public:
    PaintFlag(bool set) : m_set(set) {}
    PaintFlag& operator=(bool set) {
        m_set = set;
        if (set)
            expect_painting();
        return *this;
    }
    PaintFlag& operator=(const PaintFlag& other) { return *this = other.m_set; }
    operator bool() const { return m_set; }

  private:
    bool m_set;
};

struct Window {
    HWND handle = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = 0;            // children only
    HWND owner = 0;             // top-level windows only
    std::vector<HWND> children; // z-order, top first (creation order)
    HINSTANCE task = 0;         // instance of the task that made it
    HINSTANCE instance = 0;
    UINT id = 0;
    RECT rect{}; // children: in the parent's client coordinates; top-level: on the screen
    std::string text;
    std::vector<uint8_t> extra;
    HMENU menu = 0;
    HMENU system_menu = 0; // its own copy once GetSystemMenu made one, else the standard one
    int menu_height = 0;   // the menu bar laid out for the window's width, 0 without one
    bool destroying = false;

    // Minimised, the window is its icon (rect is the icon's cell); maximised, it fills its
    // parent (the screen for a top-level window) with its borders outside. normal_rect is
    // where it goes back to; the icon keeps its place once it has one. Both in the
    // coordinates of rect.
    bool minimized = false;
    bool maximized = false;
    RECT normal_rect{};
    POINT icon_position{};
    bool icon_placed = false;
    bool restore_to_maximized = false; // an icon of a maximised window comes back maximised

    // Painting: the update rectangle in client coordinates.
    PaintFlag invalid = false;
    bool erase = false;
    bool erase_declined = false; // WM_ERASEBKGND answered 0 when the window was shown
    RECT update{};
    PaintFlag frame_dirty = true;

    ScrollBarState vscroll;
    ScrollBarState hscroll;

    // Top-level windows keep their pixels here; children draw into their top-level's.
    std::unique_ptr<gdi::Surface> surface;
    std::shared_ptr<DialogState> dialog;

    bool is_child() const { return (style & WS_CHILD) != 0; }
    bool visible_flag() const { return (style & WS_VISIBLE) != 0; }
    bool enabled_flag() const { return (style & WS_DISABLED) == 0; }
    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
};

} // namespace user
