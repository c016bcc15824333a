// The menu loop: a window's menu bar and system menu, and the popups of TrackPopupMenu, used
// with the mouse and with the keyboard. While it runs the mouse is captured to the window the
// menus belong to, every key goes to the menus, and the other messages are dispatched as
// usual, so that the programs paint and their timers tick.
//
// Mouse (the button down):  the item under it is selected, a popup item opens its popup;
//                           the release on a command chooses it, outside every menu leaves.
// Mouse (the button up):    moving selects while a popup is open; a press outside every menu
//                           leaves; a press on the open popup's bar item closes it.
// Keyboard:  Left/Right     along the bar (from a popup: the next bar item's popup; into and
//                           out of a popup's own popup)
//            Up/Down        along a popup; from the bar, open its popup
//            Enter          choose the command, or open the popup
//            a letter       the item with that mnemonic, else WM_MENUCHAR (0: a beep)
//            Escape         close the innermost popup; leave from the bar
//            Alt, F10       leave
// A chosen command is posted once the menus are closed: WM_COMMAND with its id, or
// WM_SYSCOMMAND (with the mouse's point when the mouse chose it) from the system menu.
#pragma once

#include "user/menu_layout.h"
#include "user/menu_table.h"
#include "user/window.h"

#include <optional>
#include <vector>

namespace user {

// How a menu loop begins.
struct MenuStart {
    enum class Kind {
        Mouse,    // a press on the menu bar or the system-menu box (or on an icon) at point
        Keyboard, // Alt or F10 (key 0), Alt+Space (' '), Alt+- ('-'), Alt+letter
        Popup,    // TrackPopupMenu: popup at point, aligned by popup_flags
    };
    Kind kind = Kind::Mouse;
    POINT point{};
    DWORD time = 0; // the press's, so that a second press can make a double click
    char key = 0;
    HMENU popup = 0;
    UINT popup_flags = 0;
};

// An item as the loop shows it.
struct MenuEntry {
    HMENU menu = 0;  // the menu it is in; the system menu for the system-menu box
    int index = -1;  // its position there; -1 for the system-menu box
    RECT rect{};     // on the screen
    HWND window = 0; // a system-menu box's window when it is not the owner's: a maximised child's
};

// The menu bar (entries left to right, the system-menu box first when there is one), or a
// popup (entries top to bottom) with its window.
struct MenuLevel {
    bool bar = false;
    bool system = false; // the system menu, or a popup below it
    HMENU menu = 0;      // the popup's menu, or the bar's (0 when only the box is there)
    HWND window = 0;
    HWND commands = 0; // a system menu's window when it is not the owner: its commands go there
    std::vector<MenuEntry> entries;
    std::vector<int> accelerator_x; // a popup's accelerator column, per entry, on the screen
    int selected = -1;
};

class MenuTracker {
  public:
    MenuTracker(HWND owner, const MenuStart& start);
    ~MenuTracker();
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    // Runs until an item is chosen or the menus are left; answers whether one was chosen.
    bool run();

    HWND owner() const { return m_owner; }
    // The owner is going: the popups close at once and the loop ends at its next message.
    void close();
    const std::vector<MenuLevel>& levels() const { return m_levels; }
    // A popup window paints its level.
    void paint_popup(HWND popup);

  private:
    struct Hit {
        size_t level = 0;
        int entry = -1; // -1: inside the popup but on none of its items
    };
    std::optional<Hit> hit(POINT screen) const;

    void begin();
    void select(size_t level, int entry);
    // The popup of the level's selected entry opens as the level after it.
    bool open_popup(size_t level, bool select_first);
    void close_after(size_t level);
    void choose(size_t level, int entry, POINT point, bool by_mouse);
    void leave() { m_done = true; }
    // The entry at a step from the selected one, wrapping; separators are passed over.
    int step(const MenuLevel& level, int from, int direction) const;
    int first_selectable(const MenuLevel& level) const;

    void on_mouse(UINT message, POINT screen, DWORD time);
    // A press that pairs with the one before it, as USER pairs presses into double clicks.
    bool pairs_with_last_press(POINT screen, DWORD time) const;
    void on_key(WPARAM key, LPARAM lParam);
    void on_character(char c);
    // Moves the bar's selection by direction and opens that item's popup when one was open.
    void move_along_bar(int direction, bool open);

    MenuLevel popup_level(HMENU menu, bool system) const;
    void show_popup(MenuLevel& level, const RECT& anchor, bool below);

    HWND m_owner;
    MenuStart m_start;
    std::vector<MenuLevel> m_levels;
    bool m_done = false;
    bool m_button_down = false;
    bool m_mouse_moved = false; // the mouse has been used in the menus
    POINT m_last_press{};
    DWORD m_last_press_time = 0;
    struct Choice {
        UINT id = 0;
        bool system = false;
        POINT point{};
        bool by_mouse = false;
        HWND target = 0; // where the command goes when not to the owner
    };
    std::optional<Choice> m_choice;
};

// The loop of a window's menus (DefWindowProc's SC_MOUSEMENU and SC_KEYMENU) and of
// TrackPopupMenu; answers whether an item was chosen.
bool run_menu_loop(HWND owner, const MenuStart& start);

// For the window's non-client painting: the bar item the loop has selected (-1 for none) and
// whether it is on the system-menu box.
int selected_bar_item(const Window& window);
bool system_box_selected(const Window& window);
// Draws the window's menu bar with the selection the loop shows (menu_bar.cpp).
void draw_menu_bar(HDC dc, const Window& window);
// The bar's items on the screen, one entry per item that shows (menu_bar.cpp).
std::vector<MenuEntry> menu_bar_entries(const Window& window);
// The screen rectangle a click opens the window's system menu from: its box, or the icon of
// a minimised window; empty when it has none.
RECT system_menu_target(const Window& window);

// ---- The system menu (system_menu.cpp) ----
// The window's system menu, made from USER's own when it has none yet (the one for child
// windows for a child).
HMENU system_menu_of(Window& window);
// Its items enabled and greyed as the window's styles and state allow.
void update_system_menu(Window& window, HMENU menu);

} // namespace user
