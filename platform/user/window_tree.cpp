/*
 * Owns the windows by handle and keeps the stacking order of the top-level ones in a separate
 * list, front on top. Child windows are left out of that list when added. The free functions look
 * up the current tree on each call and find nothing without one.
 */
#include "user/window_tree.h"

#include "user/window_manager.h"

#include <algorithm>

namespace user {

Window* WindowTree::find(HWND hwnd) const {
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// Handles go up by 2 and wrap at 0xFF00: 0xFEFE is followed by 0x0100, so counting on never
// reaches 0.
HWND WindowTree::new_handle() {
    const HWND handle = m_next_handle;
    m_next_handle = static_cast<HWND>(m_next_handle + 2);
    if (m_next_handle >= 0xFF00)
        m_next_handle = 0x0100;
    return handle;
}

Window& WindowTree::add(std::unique_ptr<Window> window) {
    Window& added = *window;
    if (!added.is_child())
        m_z_order.insert(m_z_order.begin(), added.handle);
    m_windows[added.handle] = std::move(window);
    m_painting_expected = true;
    return added;
}

void WindowTree::erase(HWND hwnd) {
    leave_z_order(hwnd);
    m_windows.erase(hwnd);
}

void WindowTree::raise(HWND hwnd) {
    auto it = std::find(m_z_order.begin(), m_z_order.end(), hwnd);
    if (it == m_z_order.end())
        return;
    m_z_order.erase(it);
    m_z_order.insert(m_z_order.begin(), hwnd);
    // Collected first because the recursive calls reorder the list being read. Going backwards
    // keeps the owned windows' order: with A above B, B is raised, then A, giving A, B, owner.
    std::vector<HWND> owned;
    for (HWND h : m_z_order)
        if (Window* w = find(h); w && w->owner == hwnd)
            owned.push_back(h);
    for (auto o = owned.rbegin(); o != owned.rend(); ++o)
        raise(*o);
}

void WindowTree::lower(const std::vector<HWND>& windows) {
    auto& z = m_z_order;
    z.erase(std::remove_if(z.begin(), z.end(),
                           [&](HWND h) {
                               return std::find(windows.begin(), windows.end(), h) != windows.end();
                           }),
            z.end());
    // The given order is kept, the last one lowest; a handle that was not in the list joins it.
    z.insert(z.end(), windows.begin(), windows.end());
}

void WindowTree::leave_z_order(HWND hwnd) {
    m_z_order.erase(std::remove(m_z_order.begin(), m_z_order.end(), hwnd), m_z_order.end());
}

void WindowTree::set_desktop(HWND hwnd) {
    leave_z_order(hwnd);
    m_desktop = hwnd;
}

void expect_painting() {
    if (WindowTree* tree = Current<WindowTree>::find())
        tree->expect_painting();
}

Window* find_window(HWND hwnd) {
    WindowTree* tree = Current<WindowTree>::find();
    return tree && hwnd != 0 ? tree->find(hwnd) : nullptr;
}

Window* top_level_of(Window* window) {
    while (window && window->is_child())
        window = find_window(window->parent);
    return window;
}

// The walk up ends at a top-level window, so an owner does not count as an ancestor.
bool is_descendant(HWND ancestor, HWND hwnd) {
    for (Window* w = find_window(hwnd); w; w = w->is_child() ? find_window(w->parent) : nullptr)
        if (w->handle == ancestor)
            return true;
    return false;
}

} // namespace user
