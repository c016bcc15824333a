// The window tree: every window by its handle, the z-order of the top-level windows and the
// desktop window. A parent keeps the order of its own children (Window::children).
#pragma once

#include "user/current.h"
#include "user/window.h"

#include <map>
#include <memory>
#include <vector>

namespace user {

class WindowTree {
  public:
    Window* find(HWND hwnd) const;
    size_t size() const { return m_windows.size(); }
    // A handle for a new window: even numbers from 0x0100, starting again below 0xFF00.
    HWND new_handle();
    // Takes a window in under its handle; a top-level window goes to the top of the z-order.
    Window& add(std::unique_ptr<Window> window);
    // Lets the window go, from the z-order too; its parent's list is the caller's.
    void erase(HWND hwnd);
    // Every window, in handle order.
    template <typename F>
    void for_each(F&& f) const {
        for (const auto& [handle, window] : m_windows)
            f(*window);
    }

    // The top-level windows, top first. The desktop is not among them: it is measured, never
    // composed or searched.
    const std::vector<HWND>& z_order() const { return m_z_order; }
    // To the top, with the windows it owns above it in the order they had.
    void raise(HWND hwnd);
    // To the bottom, in the order given (Alt+Esc sends a program's windows there).
    void lower(const std::vector<HWND>& windows);
    void leave_z_order(HWND hwnd);

    // Whether some window may need painting: raised by every window's paint flags and by
    // windows joining the tree; lowered by a look at the windows that found nothing to paint.
    bool painting_expected() const { return m_painting_expected; }
    void expect_painting() { m_painting_expected = true; }
    void nothing_to_paint() { m_painting_expected = false; }

    HWND desktop() const { return m_desktop; }
    void set_desktop(HWND hwnd);

  private:
    std::map<HWND, std::unique_ptr<Window>> m_windows;
    std::vector<HWND> m_z_order;
    HWND m_desktop = 0;
    bool m_painting_expected = true;
    HWND m_next_handle = 0x0100;
};

inline WindowTree& window_tree() {
    return Current<WindowTree>::get();
}

} // namespace user
