// The menu loop (menu_tracker.h): its levels, the mouse and the keys in them, and the popup
// windows that show them.
#include "user/menu_tracker.h"

#include "gdi/gdi.h"
#include "gdi/menu_painter.h"
#include "gdi/rect.h"
#include "user/child_controls.h"
#include "user/input_state.h"
#include "user/tracking.h"
#include "user/window_manager.h"

#include <exception>

namespace user {

namespace {

// Runs a modal message loop over a stack of menu levels, from the first selection to the posting
// of the chosen command. run() takes the capture and registers the tracker in Tracking, begin()
// builds level 0, and each message then goes to a mouse, key or character handler or is
// dispatched. A level above 0 belongs to the selected entry of the level before it, so changing a
// selection closes all that lies deeper. Selecting and opening send messages to the owner, whose
// code can end the loop or close levels meanwhile.
constexpr const char* popup_class = "#32768";
constexpr LRESULT ma_noactivate = 3;

const Menu::Item* item_of(const MenuEntry& entry) {
    if (entry.index < 0)
        return nullptr;
    const Menu* menu = find_menu(entry.menu);
    return menu && static_cast<size_t>(entry.index) < menu->items.size()
               ? &menu->items[static_cast<size_t>(entry.index)]
               : nullptr;
}

// An entry whose item has gone counts as a separator, so hit(), step() and first_selectable() pass
// over it. A box never does.
bool is_separator(const MenuEntry& entry) {
    const Menu::Item* item = item_of(entry);
    return entry.index >= 0 && (!item || (item->flags & MF_SEPARATOR));
}

// The popup an entry opens: the system menu for the system-menu box.
HMENU popup_of(const MenuEntry& entry) {
    if (entry.index < 0)
        return entry.menu;
    const Menu::Item* item = item_of(entry);
    return item && (item->flags & MF_POPUP) ? item->popup : 0;
}

bool is_enabled(const MenuEntry& entry) {
    const Menu::Item* item = item_of(entry);
    return !item || !(item->flags & (MF_GRAYED | MF_DISABLED));
}

LRESULT popup_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        // The popup window holds no pointer to its tracker; it is reached through Tracking, and
        // without a running loop the default procedure handles the paint.
        if (Tracking* t = Current<Tracking>::find(); t && t->menu) {
            t->menu->paint_popup(hwnd);
            return 0;
        }
        break;
    case WM_MOUSEACTIVATE:
        // Clicking in a popup must not take the activation away from the owner.
        return ma_noactivate;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void register_popup_class() {
    if (find_class(popup_class, 0))
        return;
    WNDCLASS wc{};
    wc.lpfnWndProc = popup_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A window class takes a system colour as its index plus one, since 0 means no brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_MENU + 1);
    wc.lpszClassName = popup_class;
    RegisterClass(&wc);
}

bool is_mouse_message(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCLBUTTONDBLCLK);
}

POINT screen_point(const MSG& msg) {
    POINT p{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
    // Non-client messages already carry screen coordinates, and their numbers lie below
    // WM_MOUSEFIRST. The signed casts above keep points left of or above the origin: 0xFFFB is -5.
    if (msg.message >= WM_MOUSEFIRST)
        ClientToScreen(msg.hwnd, &p);
    return p;
}

RECT screen_area() {
    return gdi::make_rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

} // namespace

MenuTracker::MenuTracker(HWND owner, const MenuStart& start) : m_owner(owner), m_start(start) {}

// Whatever the loop left open goes; when the loop is left by the end of the session, quietly.
MenuTracker::~MenuTracker() {
    // After an ordinary run() the list is already empty; this does its work when an exception
    // leaves the loop.
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it)
        if (it->window)
            DestroyWindow(it->window);
    m_levels.clear();
    if (Tracking* t = Current<Tracking>::find(); t && t->menu == this)
        t->menu = nullptr;
    if (InputState* input = Current<InputState>::find(); input && input->capture == m_owner)
        input->capture = 0;
    if (Window* w = find_window(m_owner))
        w->frame_dirty = true;
}

// Empties the levels at once without waiting for run(). A handler that is in the middle of a
// SendMessage can therefore come back to an empty list, which is why select() and open_popup()
// test their index first.
void MenuTracker::close() {
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it)
        if (it->window)
            DestroyWindow(it->window);
    m_levels.clear();
    leave();
    // Wakes the loop if it waits for a message.
    PostMessage(0, WM_NULL, 0, 0);
}

// Entry i stands for item i. The rectangles stay empty until show_popup() places them, and an
// unknown handle gives no entries, which the callers take as nothing to open.
MenuLevel MenuTracker::popup_level(HMENU menu, bool system) const {
    MenuLevel level;
    level.menu = menu;
    level.system = system;
    if (const Menu* m = find_menu(menu))
        for (size_t i = 0; i < m->items.size(); ++i)
            level.entries.push_back(MenuEntry{menu, static_cast<int>(i), RECT{0, 0, 0, 0}});
    return level;
}

// Below a bar item, beside a popup's item, or where TrackPopupMenu says; always on the screen.
void MenuTracker::show_popup(MenuLevel& level, const RECT& anchor, bool below) {
    const Menu* menu = find_menu(level.menu);
    if (!menu)
        return;
    const PopupLayout layout = lay_out_popup(*menu);
    const RECT screen = screen_area();
    int x = anchor.left, y = anchor.bottom;
    // True only for the first popup of TrackPopupMenu, because callers push a level after it has
    // been shown. For a popup 100 wide at x = 300, right alignment gives 200 and centring 250.
    if (m_levels.empty() && m_start.kind == MenuStart::Kind::Popup) {
        x = m_start.point.x;
        y = m_start.point.y;
        if (m_start.popup_flags & TPM_RIGHTALIGN)
            x -= layout.width;
        else if (m_start.popup_flags & TPM_CENTERALIGN)
            x -= layout.width / 2;
    } else if (below) {
        if (y + layout.height > screen.bottom)
            y = anchor.top - layout.height;
    } else {
        // Raised by the border so that the first item lines up with the parent item. With an
        // anchor from 500 to 600, a width of 120 and a screen of 640, 720 does not fit and x
        // becomes 380.
        x = anchor.right;
        y = anchor.top - gdi::menu_popup_border;
        if (x + layout.width > screen.right)
            x = anchor.left - layout.width;
    }
    // The lower limit is applied last, so a popup too big for the screen keeps its top left corner
    // in view: 640 - 700 gives -60, then 0.
    x = std::max<int>(0, std::min<int>(x, screen.right - layout.width));
    y = std::max<int>(0, std::min<int>(y, screen.bottom - layout.height));
    // From here on the rectangles are in screen coordinates, which hit() compares with the mouse.
    for (size_t i = 0; i < level.entries.size() && i < layout.items.size(); ++i)
        level.entries[i].rect = gdi::offset(layout.items[i], x, y);
    level.accelerator_x.clear();
    for (int ax : layout.accelerator_x)
        level.accelerator_x.push_back(ax + x);
    register_popup_class();
    level.window = create_window(0, popup_class, "", WS_POPUP, x, y, layout.width, layout.height,
                                 m_owner, 0, 0, nullptr);
    // Shown without being activated, so the owner keeps the activation.
    if (level.window)
        ShowWindow(level.window, SW_SHOWNA);
}

// Each way of failing to start goes through leave(), so run() still does its ordinary clean-up.
void MenuTracker::begin() {
    Window* w = find_window(m_owner);
    if (!w) {
        leave();
        return;
    }
    if (m_start.kind == MenuStart::Kind::Popup) {
        // Both messages go out before popup_level() reads the items, so the program can fill or
        // change the menu in its handler.
        SendMessage(m_owner, WM_INITMENU, m_start.popup, 0);
        SendMessage(m_owner, WM_INITMENUPOPUP, m_start.popup, MAKELPARAM(0, FALSE));
        MenuLevel level = popup_level(m_start.popup, false);
        if (level.entries.empty() || !IsWindow(m_owner)) {
            leave();
            return;
        }
        show_popup(level, RECT{0, 0, 0, 0}, false);
        m_levels.push_back(std::move(level));
        return;
    }
    MenuLevel bar;
    bar.bar = true;
    // The menu handle of a child window is an identifier in Windows, not a menu.
    bar.menu = w->is_child() ? 0 : w->menu;
    const RECT box = system_menu_target(*w);
    // Boxes go in ahead of the bar's items. The arrow keys follow this order, and the keyboard
    // start below skips boxes at the front.
    if (!gdi::is_empty(box))
        bar.entries.push_back(MenuEntry{system_menu_of(*w), -1, box});
    if (const std::optional<ChildControls> controls = child_controls(*w))
        if (Window* child = find_window(controls->child)) {
            // The child's box is given relative to the window: at 4 in a window whose left edge is
            // at 100, it lands at 104.
            const RECT frame = window_rect_screen(*w);
            bar.entries.push_back(MenuEntry{system_menu_of(*child), -1,
                                            gdi::offset(controls->box, frame.left, frame.top),
                                            controls->child});
        }
    for (const MenuEntry& entry : menu_bar_entries(*w))
        bar.entries.push_back(entry);
    if (bar.entries.empty()) {
        leave();
        return;
    }
    const HMENU system = bar.entries.front().index < 0 ? bar.entries.front().menu : 0;
    m_levels.push_back(std::move(bar));
    SendMessage(m_owner, WM_INITMENU, m_levels[0].menu ? m_levels[0].menu : system, 0);
    if (!IsWindow(m_owner)) {
        leave();
        return;
    }
    MenuLevel& level = m_levels[0];
    if (m_start.kind == MenuStart::Kind::Mouse) {
        std::optional<Hit> h = hit(m_start.point);
        if (!h || h->entry < 0) {
            leave();
            return;
        }
        select(0, h->entry);
        // An item without a popup stays selected, and releasing the button on it chooses it in
        // on_mouse().
        if (popup_of(m_levels[0].entries[static_cast<size_t>(h->entry)]))
            open_popup(0, false);
        return;
    }
    switch (m_start.key) {
    case 0: {
        // Alt or F10 alone: the bar's first item, or the box when the bar has none.
        int first = first_selectable(level);
        // With the entries box, child's box, File and Edit, the step gives 1; that is a box with 1
        // + 1 < 4, so the loop below goes on to 2. A lone box stays at 0.
        if (system && level.entries.size() > 1)
            first = step(level, 0, 1);
        // Past a maximised child's box too, to the bar's own first item.
        while (first > 0 && static_cast<size_t>(first) + 1 < level.entries.size() &&
               level.entries[static_cast<size_t>(first)].index < 0)
            first = step(level, first, 1);
        select(0, first);
        break;
    }
    case ' ':
    case '-': {
        // Alt+- opens a maximised child's box in the bar when there is one, Alt+Space the
        // owner's own.
        int box = system ? 0 : -1;
        if (m_start.key == '-')
            for (size_t i = 0; i < level.entries.size(); ++i)
                if (level.entries[i].index < 0 && level.entries[i].window)
                    box = static_cast<int>(i);
        if (box < 0) {
            leave();
            return;
        }
        select(0, box);
        open_popup(0, true);
        break;
    }
    default:
        // A letter typed with Alt takes the same path as one typed inside the loop. If it selects
        // nothing, the menu is left at once.
        on_character(m_start.key);
        if (!m_done && m_levels[0].selected < 0)
            leave();
        break;
    }
}

bool MenuTracker::run() {
    if (!find_window(m_owner))
        return false;
    InputState& input = input_state();
    // Capture and registration come before begin(), which may already open a popup whose painting
    // finds the tracker through Tracking.
    input.capture = m_owner;
    tracking().menu = this;
    // If the button is already up when the loop starts, there is no release to wait for.
    m_button_down = m_start.kind == MenuStart::Kind::Mouse && input.key_down(VK_LBUTTON);
    // The press that started the loop counts as the last one, so the next press can complete a
    // double click on a box.
    m_last_press = m_start.point;
    m_last_press_time = m_start.time;
    begin();
    MSG msg;
    while (!m_done) {
        if (!next_captured_message(m_owner, msg))
            break;
        if (is_mouse_message(msg.message)) {
            on_mouse(msg.message, screen_point(msg), msg.time);
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            TranslateMessage(&msg);
            on_key(msg.wParam, msg.lParam);
        } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
            // Alt or F10 again leaves, as they came in: on their release.
            if ((msg.wParam == VK_MENU || msg.wParam == VK_F10) && (msg.lParam & key_alone))
                leave();
        } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            on_character(static_cast<char>(msg.wParam));
        } else {
            // Other messages still reach their windows, among them the paint messages of the
            // popups.
            DispatchMessage(&msg);
        }
    }
    // Closed before the choice is carried out, as the program expects the menus gone by then.
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it)
        if (it->window) {
            DestroyWindow(it->window);
            // Should destroying a later window throw, the destructor will not destroy this one
            // twice.
            it->window = 0;
        }
    m_levels.clear();
    // Cleared before the owner hears of the closing, since run_menu_loop() refuses a new loop
    // while this is set.
    tracking().menu = nullptr;
    if (input_state().capture == m_owner)
        input_state().capture = 0;
    if (Window* w = find_window(m_owner)) {
        w->frame_dirty = true;
        // Flags of 0xFFFF with no menu tell the program that the menu has closed.
        SendMessage(m_owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    }
    if (!m_choice || !IsWindow(m_owner))
        return false;
    const Choice& c = *m_choice;
    // Posted, not sent, so the command runs once this loop has returned. A target that has been
    // destroyed is replaced by the owner.
    PostMessage(c.target && IsWindow(c.target) ? c.target : m_owner,
                c.system ? WM_SYSCOMMAND : WM_COMMAND, c.id,
                c.system && c.by_mouse
                    ? MAKELPARAM(static_cast<WORD>(c.point.x), static_cast<WORD>(c.point.y))
                    : 0);
    return true;
}

// Searches the deepest level first, because popups may cover the levels that opened them. An entry
// of -1 means on the menu but on nothing selectable. The bar has no window of its own, so its
// empty stretch counts as outside.
std::optional<MenuTracker::Hit> MenuTracker::hit(POINT p) const {
    for (size_t k = m_levels.size(); k-- > 0;) {
        const MenuLevel& level = m_levels[k];
        for (size_t i = 0; i < level.entries.size(); ++i) {
            const MenuEntry& entry = level.entries[i];
            if (gdi::contains(entry.rect, p))
                return Hit{k, is_separator(entry) ? -1 : static_cast<int>(i)};
        }
        if (level.window) {
            RECT r;
            GetWindowRect(level.window, &r);
            if (gdi::contains(r, p))
                return Hit{k, -1};
        }
    }
    return std::nullopt;
}

void MenuTracker::select(size_t index, int entry) {
    if (index >= m_levels.size())
        return;
    // Without this, each mouse move over one item would send WM_MENUSELECT again and close the
    // popup under it.
    if (m_levels[index].selected == entry)
        return;
    close_after(index);
    MenuLevel& level = m_levels[index];
    level.selected = entry;
    // The bar is drawn with the owner's frame, while a popup repaints its own window.
    if (level.bar) {
        if (Window* w = find_window(m_owner))
            w->frame_dirty = true;
    } else if (level.window) {
        InvalidateRect(level.window, nullptr, FALSE);
    }
    if (entry < 0)
        return;
    const MenuEntry& e = level.entries[static_cast<size_t>(entry)];
    const Menu::Item* item = item_of(e);
    const HMENU popup = popup_of(e);
    UINT flags = (item ? item->flags : MF_POPUP) | MF_HILITE;
    if (level.system || e.index < 0)
        flags |= MF_SYSMENU;
    if (m_button_down || m_mouse_moved)
        flags |= MF_MOUSESELECT;
    // A popup item reports its popup's handle and a plain item its id. A box has no item and
    // reports the system menu's handle with MF_POPUP and MF_SYSMENU.
    const WPARAM id = popup ? popup : (item ? item->id : 0);
    SendMessage(m_owner, WM_MENUSELECT, id,
                MAKELPARAM(static_cast<WORD>(flags), e.index < 0 ? e.menu : level.menu));
}

bool MenuTracker::open_popup(size_t index, bool select_first) {
    if (index >= m_levels.size() || m_levels[index].selected < 0)
        return false;
    const MenuLevel& from = m_levels[index];
    // A copy: the messages below may change the levels, and push_back can move them in memory.
    // What is needed from the parent level is likewise read before the send.
    const MenuEntry entry = from.entries[static_cast<size_t>(from.selected)];
    const HMENU popup = popup_of(entry);
    if (!popup)
        return false;
    close_after(index);
    const bool system = from.system || entry.index < 0;
    const bool below = from.bar;
    // A child's box makes that child the receiver of the commands, and deeper popups inherit it; 0
    // stands for the owner.
    const HWND commands = entry.index < 0 && entry.window ? entry.window : from.commands;
    if (system)
        if (Window* w = find_window(commands ? commands : m_owner))
            update_system_menu(*w, popup);
    SendMessage(m_owner, WM_INITMENUPOPUP, popup,
                MAKELPARAM(static_cast<WORD>(entry.index < 0 ? 0 : entry.index), system));
    // The owner's handler may have ended the loop, or closed or opened levels; the new popup may
    // only go directly on top of its parent.
    if (m_done || !IsWindow(m_owner) || index + 1 != m_levels.size())
        return false;
    MenuLevel level = popup_level(popup, system);
    if (level.entries.empty())
        return false;
    level.commands = commands;
    show_popup(level, entry.rect, below);
    // On the stack before select(), which finds a level by its index.
    m_levels.push_back(std::move(level));
    if (select_first)
        select(index + 1, first_selectable(m_levels[index + 1]));
    return true;
}

// Keeps levels 0 to index: with four open and index 1, level 3 goes first and then level 2. The
// selection of the level left on top is not touched.
void MenuTracker::close_after(size_t index) {
    while (m_levels.size() > index + 1) {
        if (m_levels.back().window)
            DestroyWindow(m_levels.back().window);
        m_levels.pop_back();
    }
}

void MenuTracker::choose(size_t index, int entry, POINT point, bool by_mouse) {
    const MenuEntry& e = m_levels[index].entries[static_cast<size_t>(entry)];
    const Menu::Item* item = item_of(e);
    if (!item)
        return;
    // Only recorded here. The level's system mark later decides between WM_SYSCOMMAND and
    // WM_COMMAND.
    m_choice = Choice{item->id, m_levels[index].system, point, by_mouse, m_levels[index].commands};
    leave();
}

int MenuTracker::step(const MenuLevel& level, int from, int direction) const {
    const int n = static_cast<int>(level.entries.size());
    if (n == 0)
        return -1;
    // With no selection the walk starts just outside the list: for 3 entries, forward goes from -1
    // to 0 and backward from 3 to 2. Adding n before the last remainder makes a step back from 0
    // give 2, not -1.
    int at = from < 0 ? (direction > 0 ? -1 : n) : from;
    for (int tries = 0; tries < n; ++tries) {
        at = ((at + direction) % n + n) % n;
        if (!is_separator(level.entries[static_cast<size_t>(at)]) &&
            !gdi::is_empty(level.entries[static_cast<size_t>(at)].rect))
            return at;
    }
    // Nothing can be selected, so the position stays as it was, or -1.
    return from;
}

int MenuTracker::first_selectable(const MenuLevel& level) const {
    // A popup opened from the keyboard starts on its first item that can be chosen.
    for (size_t i = 0; i < level.entries.size(); ++i)
        if (!is_separator(level.entries[i]) && is_enabled(level.entries[i]) &&
            (level.bar || !gdi::is_empty(level.entries[i].rect)))
            return static_cast<int>(i);
    // When all items are grayed, the first one that is not a separator is still highlighted,
    // giving the arrow keys a place to start.
    return step(level, -1, 1);
}

void MenuTracker::paint_popup(HWND popup) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(popup, &ps);
    RECT client;
    GetClientRect(popup, &client);
    RECT frame;
    GetWindowRect(popup, &frame);
    gdi::draw_popup_frame(dc, client);
    for (const MenuLevel& level : m_levels) {
        if (level.window != popup)
            continue;
        for (size_t i = 0; i < level.entries.size(); ++i) {
            const Menu::Item* item = item_of(level.entries[i]);
            if (!item)
                continue;
            const ItemTexts texts = item_texts(*item);
            gdi::MenuItemLook look;
            look.label = texts.label.c_str();
            look.accelerator = texts.accelerator.c_str();
            look.separator = (item->flags & MF_SEPARATOR) != 0;
            look.grayed = (item->flags & MF_GRAYED) != 0;
            look.checked = (item->flags & MF_CHECKED) != 0;
            look.submenu = (item->flags & MF_POPUP) != 0;
            look.highlighted = static_cast<int>(i) == level.selected;
            // Back from screen to window coordinates: an item at 205 in a popup at 200 is drawn at
            // 5. The popup is a bare WS_POPUP, so its client area starts at the window's corner.
            const RECT place = gdi::offset(level.entries[i].rect, -frame.left, -frame.top);
            const int accelerator_x =
                (i < level.accelerator_x.size() ? level.accelerator_x[i] : 0) - frame.left;
            gdi::draw_popup_item(dc, place, look, accelerator_x);
        }
    }
    EndPaint(popup, &ps);
}

} // namespace user
