// A window's three states, normal, minimised (an icon) and maximised, and the rectangles that
// go with them: where it goes back to, where its icon stands, how large it may become.
#pragma once

#include "user/window.h"

namespace user {

enum class Placement { Normal, Minimized, Maximized };

Placement placement_of(const Window& window);
// Puts the window into the state: its rectangle and look, then WM_SIZE and WM_MOVE. Its
// activation and z-order are the caller's.
void set_placement(Window& window, Placement placement);

// What follows a window becoming an icon: the keyboard leaves what lay inside it, and a
// child goes below its siblings, so that another is the one worked in.
void window_minimized(Window& window);

// The window's limits as WM_GETMINMAXINFO leaves them, in its parent's client coordinates
// (the screen's for a top-level window).
MINMAXINFO min_max_info(Window& window);
// How thick the window's border is (the part a maximised window puts outside its parent).
int border_thickness(const Window& window);
// The area a window is maximised in and its icons line up in: the screen, or the parent's
// client area, in the coordinates of Window::rect.
RECT placement_area(const Window& window);

// ---- Icons (iconic_windows.cpp) ----
// An icon's cell: the picture with its title below, as wide as the spacing of the icons.
constexpr int icon_spacing = 75;
int icon_cell_height();
// The icon's place: the first free one in the row along the bottom of the placement area,
// or the one it had.
POINT icon_place(Window& window);
// Lines the minimised children of parent (the top-level windows for 0) up from the bottom
// left; answers the height of a row.
int arrange_icons(HWND parent);
// Draws a minimised window into dc (at the window's top-left corner): the background of what
// it lies on, its icon, its title.
void draw_iconic_window(HDC dc, const Window& window, bool active);

} // namespace user
