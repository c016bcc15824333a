// What DefWindowProc does with a window's frame: presses and double clicks on its parts, the
// system commands, the keys that open its menus, and the cursor over each part.
//
//   press on        caption: move (an icon: move, or its system menu when the mouse stays);
//                   system-menu box or menu bar: the menu loop; minimise or maximise button:
//                   held down until the release, which carries it out; a sizing border or
//                   corner: size by it
//   double click    caption: maximise or restore (an icon: restore); system-menu box: close
//   keys            Alt or F10 alone: the menu bar (or the box); Alt+Space: the system menu;
//                   Alt+-: the system menu of the child window it is typed in; Alt+letter:
//                   the menu bar's item with that mnemonic; Alt+F4: close
#pragma once

#include "win16/user.h"

namespace user {

LRESULT frame_button_down(HWND hwnd, WPARAM hit, LPARAM point);
LRESULT frame_double_click(HWND hwnd, WPARAM hit, LPARAM point);
LRESULT system_command(HWND hwnd, WPARAM command, LPARAM lParam);
// WM_SYSKEYDOWN, WM_SYSKEYUP and WM_SYSCHAR.
LRESULT system_key(HWND hwnd, UINT message, WPARAM key, LPARAM lParam);
// WM_SETCURSOR: the parent first (except over a sizing border), then the class's cursor in the
// client area of the window under the mouse, the sizing arrows over borders, else the arrow.
LRESULT set_cursor_for(HWND hwnd, WPARAM under_mouse, LPARAM hit_and_message);
// The cursor that each part of a frame shows (IDC_*); 0 in the client area, the class's.
LPCSTR cursor_for_hit(int hit);

// ---- The loops behind them (move_size_loop.cpp) ----
// Whether the calling task's queue already holds a later press: the button that began a drag
// has come up and gone down again, so there is nothing to drag.
bool press_already_queued();
// Moves or sizes the window with the mouse (by_mouse, from the point) or the keyboard, an
// outline showing where it will go; answers whether it moved or changed size.
bool track_move_size(HWND hwnd, UINT command, POINT start, bool by_mouse);
// A caption button held down: carried out if the mouse is released on it.
void track_caption_button(HWND hwnd, int hit);

} // namespace user
