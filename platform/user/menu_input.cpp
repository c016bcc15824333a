// The mouse and the keys in the menu loop (the table in menu_tracker.h), and the calls that
// start the loop.
#include "gdi/rect.h"
#include "user/input_state.h"
#include "user/menu_tracker.h"
#include "user/tracking.h"
#include "user/window_manager.h"

#include <cstdlib>

namespace user {

namespace {

// Turns mouse messages, keys and characters into selections, opened popups and a recorded choice.
// The handlers work on m_levels, a stack whose level 0 is the bar or the first popup and whose
// last level is the deepest one open. No handler carries out a command: the choice goes into
// m_choice, leave() ends the loop, and run() posts the command afterwards. An entry holds a menu
// handle and a position, so its item is looked up at each use.
const Menu::Item* item_at(const MenuEntry& entry) {
    const Menu* menu = entry.index < 0 ? nullptr : find_menu(entry.menu);
    return menu && static_cast<size_t>(entry.index) < menu->items.size()
               ? &menu->items[static_cast<size_t>(entry.index)]
               : nullptr;
}

bool opens_popup(const MenuEntry& entry) {
    const Menu::Item* item = item_at(entry);
    return entry.index < 0 || (item && (item->flags & MF_POPUP));
}

// A box (index below 0) and an item that has gone both have no item here and answer false, so
// releasing the button on them leaves the menu open.
bool can_choose(const MenuEntry& entry) {
    const Menu::Item* item = item_at(entry);
    return item && !(item->flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// The second press of a quick pair arrives as a double-click message in place of a button-down, so
// it has to count as a press too.
bool is_press(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
           message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK ||
           message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
}

bool is_release(UINT message) {
    return message == WM_LBUTTONUP || message == WM_NCLBUTTONUP || message == WM_RBUTTONUP;
}

} // namespace

// The unsigned subtraction survives the clock wrapping: a last press at 0xFFFFFFF0 and a new one
// at 0x10 are 0x20, or 32 ms, apart. The distance runs both ways from the last point, so a width
// of 4 allows 2 pixels to either side.
bool MenuTracker::pairs_with_last_press(POINT p, DWORD time) const {
    const DoubleClickSettings& settings = input_state().double_click;
    return time - m_last_press_time <= settings.time &&
           std::abs(p.x - m_last_press.x) <= settings.width / 2 &&
           std::abs(p.y - m_last_press.y) <= settings.height / 2;
}

void MenuTracker::on_mouse(UINT message, POINT p, DWORD time) {
    const std::optional<Hit> h = hit(p);
    if (is_press(message)) {
        // Must be worked out before the next two lines store this press, or each press would pair
        // with itself.
        const bool twice = pairs_with_last_press(p, time);
        m_last_press = p;
        m_last_press_time = time;
        m_button_down = true;
        m_mouse_moved = true;
        if (!h) {
            leave();
            return;
        }
        // A separator or a popup's border: the press changes nothing and the menu stays open.
        if (h->entry < 0)
            return;
        const MenuLevel& level = m_levels[h->level];
        const MenuEntry& entry = level.entries[static_cast<size_t>(h->entry)];
        if (level.bar && level.selected == h->entry && h->level + 1 < m_levels.size()) {
            // A double click on the system-menu box closes the window (restores an icon);
            // another press on an open item closes its menu.
            if (twice && entry.index < 0) {
                // entry.window is set for a maximised child's box and 0 for the owner's own. The
                // choice is marked as a system one made by mouse, so run() posts WM_SYSCOMMAND
                // with the point.
                const HWND target = entry.window ? entry.window : m_owner;
                const Window* w = find_window(target);
                m_choice = Choice{static_cast<UINT>(w && w->minimized ? SC_RESTORE : SC_CLOSE),
                                  true, p, true, entry.window};
            }
            leave();
            return;
        }
        // Has to come before open_popup(), which opens the popup of whatever entry is selected.
        select(h->level, h->entry);
        if (opens_popup(entry))
            open_popup(h->level, false);
        return;
    }
    if (is_release(message)) {
        // run() sets m_button_down at the start for a Mouse start only, so the release that ends
        // the click behind a TrackPopupMenu call does not close its popup.
        if (!m_button_down)
            return;
        m_button_down = false;
        if (!h) {
            leave();
            return;
        }
        if (h->entry < 0)
            return;
        const MenuEntry& entry = m_levels[h->level].entries[static_cast<size_t>(h->entry)];
        // Releasing on a popup item or a grayed one keeps the menu open for another click.
        if (can_choose(entry))
            choose(h->level, h->entry, p, true);
        return;
    }
    // A move: the selection follows the mouse while a popup is open or the button is down.
    if (!h || h->entry < 0) {
        MenuLevel& last = m_levels.back();
        // Only the deepest popup loses its highlight. With three levels open and the mouse on a
        // separator of level 1, 1 + 1 is not 3, so the selection in level 2 stays.
        if (!last.bar && last.selected >= 0 && (!h || h->level + 1 == m_levels.size()))
            select(m_levels.size() - 1, -1);
        return;
    }
    const MenuLevel& level = m_levels[h->level];
    if (level.bar && !m_button_down && m_levels.size() == 1)
        return;
    m_mouse_moved = true;
    // select() ignores an entry already selected, so deeper popups have to be closed here. With
    // four levels open and the mouse on level 0's selected item, 0 + 2 < 4 holds and
    // close_after(1) keeps levels 0 and 1.
    if (level.selected == h->entry) {
        // Back on the item whose popup is open: what was open below that popup closes.
        if (h->level + 2 < m_levels.size())
            close_after(h->level + 1);
        return;
    }
    select(h->level, h->entry);
    if (opens_popup(m_levels[h->level].entries[static_cast<size_t>(h->entry)]))
        open_popup(h->level, false);
}

void MenuTracker::move_along_bar(int direction, bool open) {
    MenuLevel& bar = m_levels[0];
    const int next = step(bar, bar.selected, direction);
    // Needed for a bar where the step comes back to the same entry: select() would then return
    // early and leave the old popup open.
    close_after(0);
    select(0, next);
    if (open && next >= 0 && opens_popup(bar.entries[static_cast<size_t>(next)]))
        open_popup(0, true);
}

void MenuTracker::on_key(WPARAM key, LPARAM) {
    // Keeps MF_MOUSESELECT out of the WM_MENUSELECT that select() sends next, unless the button is
    // still down.
    m_mouse_moved = false;
    const size_t deepest = m_levels.size() - 1;
    MenuLevel& level = m_levels[deepest];
    const MenuEntry* selected =
        level.selected >= 0 ? &level.entries[static_cast<size_t>(level.selected)] : nullptr;
    // A bar with nothing but an icon's box is no bar to come back to.
    const bool lone_box = m_levels[0].bar && m_levels[0].entries.size() == 1;
    switch (key) {
    case VK_ESCAPE:
        // Escape closes one level at a time and the parent keeps its selection: from level 2,
        // close_after(1) leaves levels 0 and 1.
        if (deepest == 0 ||
            (deepest == 1 && lone_box && find_window(m_owner) && find_window(m_owner)->minimized))
            leave();
        else
            close_after(deepest - 1);
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const int direction = key == VK_RIGHT ? 1 : -1;
        // In the bar itself the arrows only move. From a popup hanging directly off the bar they
        // go to the neighbouring bar item and open its popup.
        if (level.bar) {
            move_along_bar(direction, false);
        } else if (key == VK_RIGHT && selected && opens_popup(*selected)) {
            open_popup(deepest, true);
        } else if (key == VK_LEFT && deepest >= 2) {
            close_after(deepest - 1);
        } else if (m_levels[0].bar && !lone_box) {
            move_along_bar(direction, true);
        }
        break;
    }
    case VK_UP:
    case VK_DOWN:
        if (level.bar)
            open_popup(deepest, true);
        else
            select(deepest, step(level, level.selected, key == VK_DOWN ? 1 : -1));
        break;
    case VK_RETURN:
        if (!selected)
            break;
        if (opens_popup(*selected))
            open_popup(deepest, true);
        else if (can_choose(*selected))
            choose(deepest, level.selected, POINT{0, 0}, false);
        break;
    // Letters do nothing here: run() calls TranslateMessage first, and the character comes back
    // through on_character().
    default:
        break;
    }
}

void MenuTracker::on_character(char c) {
    // Escape and Enter also arrive as characters after on_key() has dealt with them; let through,
    // they would be searched for as mnemonics. The cast keeps characters from 0x80 up from looking
    // negative where char is signed.
    if (static_cast<unsigned char>(c) < 0x20)
        return;
    m_mouse_moved = false;
    const size_t deepest = m_levels.size() - 1;
    const MenuLevel& level = m_levels[deepest];
    const char wanted = ansi_upper_char(c);
    int found = -1;
    // The first match wins, and a grayed item matches too: it gets selected below but not chosen.
    for (size_t i = 0; i < level.entries.size() && found < 0; ++i)
        if (const Menu::Item* item = item_at(level.entries[i]);
            item && !(item->flags & MF_SEPARATOR) && mnemonic_of(item_texts(*item).label) == wanted)
            found = static_cast<int>(i);
    if (found < 0) {
        const UINT flags = (level.bar ? 0 : MF_POPUP) | (level.system ? MF_SYSMENU : 0);
        const LRESULT answer =
            SendMessage(m_owner, WM_MENUCHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)),
                        MAKELPARAM(static_cast<WORD>(flags), level.menu));
        // The owner's handler may have ended the loop, destroyed the window or closed this level,
        // so deepest is tested again before it is used as an index.
        if (m_done || !IsWindow(m_owner) || deepest >= m_levels.size())
            return;
        switch (HIWORD(answer)) {
        case 1:
            leave();
            return;
        case 2:
            found = LOWORD(answer);
            // With 5 entries, an answer of 5 is out of range and falls through to the beep.
            if (found < static_cast<int>(m_levels[deepest].entries.size()))
                break;
            [[fallthrough]];
        default:
            MessageBeep(0);
            return;
        }
    }
    select(deepest, found);
    const MenuEntry& entry = m_levels[deepest].entries[static_cast<size_t>(found)];
    if (opens_popup(entry))
        open_popup(deepest, true);
    else if (can_choose(entry))
        choose(deepest, found, POINT{0, 0}, false);
}

bool run_menu_loop(HWND owner, const MenuStart& start) {
    // One menu loop at a time: a window's menu asked for from inside another's is refused.
    if (Current<Tracking>::get().menu)
        return false;
    // On the stack, so that its destructor removes the popups and the capture even when an
    // exception leaves run().
    MenuTracker tracker(owner, start);
    return tracker.run();
}

} // namespace user

using namespace user;

// TRUE says that the handles were accepted, not that an item was chosen; the answer of
// run_menu_loop() is dropped.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!Current<Tracking>::find() || !find_menu(menu) || !IsWindow(owner))
        return FALSE;
    MenuStart start;
    start.kind = MenuStart::Kind::Popup;
    // Screen coordinates are signed 16-bit values: 0xFFF6 becomes -10.
    start.point = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    start.popup = menu;
    start.popup_flags = flags;
    run_menu_loop(owner, start);
    return TRUE;
}
