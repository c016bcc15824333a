// USER's internal calls shared by its files: window lookup and geometry, painting, focus,
// the message waits, input routing and composition.
#pragma once

#include "gdi/style_painter.h"
#include "user/input_source.h"
#include "user/window.h"

#include <string>

namespace user {

// ---- Windows and geometry ----
// The window of a handle; null for 0, an unknown handle or outside a session.
Window* find_window(HWND hwnd);
// The top-level window a window lies in (itself when it is one).
Window* top_level_of(Window* window);
bool is_descendant(HWND ancestor, HWND hwnd); // hwnd is ancestor or lies inside it
WindowClass* find_class(LPCSTR name, HINSTANCE instance);
// CreateWindowEx with a step run on the new window before it gets WM_NCCREATE.
using BeforeCreate = void (*)(Window& window, void* context);
HWND create_window(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param,
                   BeforeCreate before = nullptr, void* context = nullptr);
bool is_visible(const Window& window); // it and all its ancestors
gdi::FrameLook frame_look(const Window& window);
RECT window_rect_screen(const Window& window);
RECT client_rect_in_window(const Window& window); // the client area, window-relative
POINT client_origin_screen(const Window& window);
POINT window_origin_in_top(const Window& window);
POINT client_origin_in_top(const Window& window);
// The part of the window's client area that its ancestors let show, in top-level surface
// coordinates (empty when nothing shows).
RECT visible_client_in_top(const Window& window);
RECT visible_window_in_top(const Window& window);
RECT vscroll_rect_in_window(const Window& window); // empty without a shown bar
RECT hscroll_rect_in_window(const Window& window);
bool has_vscroll(const Window& window);
bool has_hscroll(const Window& window);
HBRUSH class_brush(const Window& window);
void ensure_surface(Window& window);
// Whether the window's caption shows it active: the active top-level window, and within it
// the child with a caption that lies on top of its siblings.
bool looks_active(const Window& window);
// WM_SIZE (of the state it is in) and WM_MOVE, after its rectangle changed.
void send_size_and_move(Window& window);

// ---- Messages ----
// TranslateMessage finds the character a key press produces in the bits above the Win16
// words of a key message's lParam.
constexpr int key_char_shift = 32;
constexpr LPARAM key_char_present = LPARAM{1} << 40;
// Calls the window procedure with the window's task current for the call.
LRESULT call_window(HWND hwnd, WNDPROC proc, UINT message, WPARAM wParam, LPARAM lParam);
void post_to_window_task(const MSG& msg);
HINSTANCE current_task_instance();
// The session's wait: answers a message for the calling task, dispatching others' posted
// messages and painting on the way. Peek answers false when nothing is there.
bool wait_for_message(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool peek);
// Yield: the other tasks that have something to do run first.
void yield_to_others();
// The next message of a loop that holds the mouse for owner (a menu, a move or size, a
// caption button): false once owner is gone or has lost the capture, or at WM_QUIT, which is
// posted again for the program's own loop.
bool next_captured_message(HWND owner, MSG& msg);
// Whether a task's windows are painted by whichever task waits: it has no loop of its own
// that would paint them (no thread, no parked loop).
bool paints_on_the_way(HINSTANCE task);

// ---- Painting ----
void invalidate_window(Window& window, const RECT* client_rect, bool erase, bool children);
void invalidate_parent_area(Window& window); // the part of the parent a child covers
// Whether a visible window waits for its frame or its WM_PAINT: one look at the windows when
// one may, none while nothing was marked since the last look found nothing.
bool painting_pending();
void paint_frames();                      // every dirty non-client area
HWND find_invalid_window(HINSTANCE task); // a visible window of the task needing WM_PAINT
void paint_other_tasks(HINSTANCE task);   // WM_PAINT to others' windows painted on the way
void paint_all();                         // both, for the idle point
void validate_after_paint(HWND hwnd);
// WM_ERASEBKGND now to the window and its children that wait for an erase, as a window being
// shown gets it: what the window's WM_PAINT later draws is not wiped by a late erase.
void erase_now(Window& window);

// ---- Focus and activation ----
void activate_window(HWND hwnd, UINT how);
void activate_next(HWND leaving);
void focus_lost_with(HWND hwnd); // the window goes away or is hidden or disabled

// ---- Dialogs ----
DialogState* dialog_of(HWND hwnd);
HWND dialog_of_control(HWND hwnd); // the dialog window a control lies in, 0 when none
void dialog_focus_changed(HWND old_focus, HWND new_focus);
LRESULT default_dialog_processing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void register_dialog_class();
extern const char* const dialog_class_name;

// ---- Input ----
void process_input(const InputEvent& event);
UINT mouse_key_flags();
// A key message's lParam carries this bit on the release of an Alt or F10 that went down and
// up with no other key between: the key that enters a menu bar.
constexpr LPARAM key_alone = LPARAM{1} << 41;
// The Task List, as Ctrl+Esc, a double click on the desktop and Switch To... ask for it: the
// shell's program that SYSTEM.INI names (taskman.exe= in [boot]), TASKMAN.EXE unless it says.
void request_task_list();

// ---- Composition ----
void compose_screen();

// ---- Text ----
std::string strip_mnemonic(const std::string& text);
char mnemonic_of(const std::string& text); // upper-case cp1252, 0 when none
char ansi_upper_char(char c);

} // namespace user
