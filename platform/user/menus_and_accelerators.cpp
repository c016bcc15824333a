// Menus and their items, and accelerator tables.
#include "rc/accelerator_table.h"
#include "rc/menu_template.h"
#include "rc/module_resources.h"
#include "user/accelerator_tables.h"
#include "user/menu_table.h"
#include "user/window_manager.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace user;

namespace {

// Keeps menus as item lists in the menu table, reached by handle, and turns menu and accelerator
// resources into such tables. A popup item holds the handle of another menu, so a menu is a tree
// walked by handle. Most calls that take a command or position find their item through one search
// and then read, change or remove it in place. Accelerator translation matches a key message
// against a table, then runs that same search over the window's menu before sending the command.
constexpr uint16_t rt_menu = 4;
constexpr uint16_t rt_accelerator = 9;

HMENU new_menu() {
    return menu_table().add(Menu{});
}

// Builds the tree depth first: a popup item gets a fresh menu, filled by recursion before the item
// itself is appended. Only plain commands take an id from the template.
void fill_menu(HMENU handle, const std::vector<rc::MenuItem>& items) {
    for (const rc::MenuItem& item : items) {
        Menu::Item out;
        out.flags = item.flags;
        out.text = item.text;
        if (item.kind == rc::MenuItemKind::Separator) {
            out.flags |= MF_SEPARATOR;
        } else if (item.kind == rc::MenuItemKind::Popup) {
            out.flags |= MF_POPUP;
            out.popup = new_menu();
            fill_menu(out.popup, item.items);
        } else {
            out.id = item.id;
        }
        // Looked up anew for each item, because new_menu and the recursion add to the table in
        // between; no pointer is held across those additions.
        find_menu(handle)->items.push_back(out);
    }
}

// An item by position in the menu itself, or by command in it or the popups below it, and
// the menu it was found in.
struct ItemPlace {
    Menu* menu = nullptr;
    size_t index = 0;
    Menu::Item* item() const { return menu ? &menu->items[index] : nullptr; }
};

// An empty place (null menu) means not found. The depth limit ends the search should a popup
// contain itself. By command the walk is depth first, so a match inside the popup at index 0 wins
// over a direct item at index 1.
ItemPlace find_place(HMENU menu, UINT id, UINT flags, int depth = 0) {
    Menu* m = find_menu(menu);
    if (!m || depth > 16)
        return {};
    if (flags & MF_BYPOSITION)
        return id < m->items.size() ? ItemPlace{m, id} : ItemPlace{};
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Menu::Item& item = m->items[i];
        // Popup items and separators never match by command; they can be reached only with
        // MF_BYPOSITION.
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id)
            return ItemPlace{m, i};
        if (item.flags & MF_POPUP)
            if (ItemPlace inner = find_place(item.popup, id, flags, depth + 1); inner.menu)
                return inner;
    }
    return {};
}

Menu::Item* find_item(HMENU menu, UINT id, UINT flags) {
    return find_place(menu, id, flags).item();
}

// The same flags word says how to find an item and what the new one is; the bits that belong only
// to the call are dropped here. With MF_POPUP the id argument carries the popup's handle. Null
// text leaves the item's text empty.
Menu::Item make_item(UINT flags, UINT id, LPCSTR text) {
    Menu::Item item;
    item.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP)
        item.popup = static_cast<HMENU>(id);
    else if (!(flags & MF_SEPARATOR))
        item.id = id;
    if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

// The accelerator's command, as the menus would give it: a command that is an item of the
// window's menu is met with WM_INITMENU and WM_INITMENUPOPUP first, as if the menu were
// opened, and is not given while that item is greyed or the window is an icon.
int command_of_accelerator(HWND hwnd, UINT command) {
    const Window* w = find_window(hwnd);
    // A child window's menu field is not taken as a menu bar, so its commands skip the menu
    // checks.
    const HMENU bar = w && !w->is_child() ? w->menu : 0;
    if (const ItemPlace place = find_place(bar, command, MF_BYCOMMAND); place.menu) {
        SendMessage(hwnd, WM_INITMENU, bar, 0);
        const Menu* menu = find_menu(bar);
        // Only the popup directly on the bar is announced, even when the command lies deeper. The
        // loop stops right after sending, so the menu is not read through this pointer once the
        // handler may have changed it.
        for (size_t i = 0; menu && i < menu->items.size(); ++i)
            if ((menu->items[i].flags & MF_POPUP) &&
                find_place(menu->items[i].popup, command, MF_BYCOMMAND).menu) {
                SendMessage(hwnd, WM_INITMENUPOPUP, menu->items[i].popup,
                            MAKELPARAM(static_cast<WORD>(i), FALSE));
                break;
            }
        // Item and window are both looked up again, since the handlers may have greyed the item,
        // rebuilt the menu or destroyed the window. A refusal still returns 1: the key counts as
        // used.
        const Menu::Item* item = find_item(bar, command, MF_BYCOMMAND);
        const Window* again = find_window(hwnd);
        if (!item || (item->flags & (MF_GRAYED | MF_DISABLED)) || !again || again->minimized)
            return 1;
    }
    // The high word 1 marks the command as an accelerator's; a menu choice has 0 there.
    SendMessage(hwnd, WM_COMMAND, command, MAKELPARAM(0, 1));
    return 1;
}

} // namespace

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    if (!Current<MenuTable>::find() || !name)
        return 0;
    auto found = rc::find_module_resource(instance, rc::ResourceId(rt_menu),
                                          rc::ResourceId::from_win16(name));
    if (!found)
        return 0;
    auto menu = rc::MenuTemplate::parse(found->resource.data);
    if (!menu)
        return 0;
    // Made only after the template has parsed, so a failed load leaves no empty menu in the table.
    HMENU handle = new_menu();
    fill_menu(handle, menu->items);
    return handle;
}

HMENU CreateMenu() {
    return Current<MenuTable>::find() ? new_menu() : 0;
}

HMENU CreatePopupMenu() {
    return CreateMenu();
}

BOOL DestroyMenu(HMENU menu) {
    Menu* m = find_menu(menu);
    if (!m)
        return FALSE;
    // The popup handles are copied out first because the item list goes with the menu. Erasing
    // before descending also ends the recursion if a popup leads back here: its handle is no
    // longer found.
    std::vector<HMENU> popups;
    for (const Menu::Item& item : m->items)
        if (item.flags & MF_POPUP)
            popups.push_back(item.popup);
    menu_table().erase(menu);
    for (HMENU p : popups)
        DestroyMenu(p);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    Menu* m = find_menu(menu);
    if (!m)
        return FALSE;
    m->items.push_back(make_item(flags, id, text));
    return TRUE;
}

// Before the item at position (by command: the item with that id, in whichever popup holds
// it); position -1 by position appends.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    Menu* m = find_menu(menu);
    if (!m)
        return FALSE;
    // Any position past the end appends too: in a menu of three items, 3 and 7 both do. By
    // command, 0xFFFF is an ordinary id to search for.
    if ((flags & MF_BYPOSITION) && (position == 0xFFFF || position >= m->items.size())) {
        m->items.push_back(make_item(flags, id, text));
        return TRUE;
    }
    ItemPlace place = find_place(menu, position, flags);
    if (!place.menu)
        return FALSE;
    place.menu->items.insert(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index),
                             make_item(flags, id, text));
    return TRUE;
}

// The item is rebuilt whole, not merged: a checked item modified without MF_CHECKED loses its
// check mark, and null text clears the old text.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    Menu::Item* item = find_item(menu, position, flags);
    if (!item)
        return FALSE;
    *item = make_item(flags, id, text);
    return TRUE;
}

// A removed popup item's menu stays in the table, so its handle can be attached elsewhere;
// DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    ItemPlace place = find_place(menu, position, flags);
    if (!place.menu)
        return FALSE;
    place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    ItemPlace place = find_place(menu, position, flags);
    if (!place.menu)
        return FALSE;
    // Copied, because erasing the item would leave a reference to it dangling before its popup is
    // destroyed.
    const Menu::Item item = *place.item();
    place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
    if (item.flags & MF_POPUP)
        DestroyMenu(item.popup);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = find_menu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return 0;
    const Menu::Item& item = m->items[static_cast<size_t>(position)];
    return (item.flags & MF_POPUP) ? item.popup : 0;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    const Menu::Item* item = find_item(menu, id, flags);
    if (!item)
        return static_cast<UINT>(-1);
    UINT state = item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                                MF_MENUBREAK | MF_MENUBARBREAK | MF_HILITE);
    // A popup's item count goes in the high byte and its state in the low one: five items and only
    // MF_POPUP (0x10) give 0x0510. This is reached only by position, as a search by command passes
    // popup items over.
    if (item->flags & MF_POPUP) {
        const Menu* popup = find_menu(item->popup);
        const UINT count = popup ? static_cast<UINT>(popup->items.size()) : 0;
        state = static_cast<UINT>((count << 8) | (state & 0xFF));
    }
    return state;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    Menu::Item* item = find_item(menu, id, flags);
    if (!item)
        return -1;
    // Answers the earlier state, so 0 means it was enabled and -1 that there is no such item. Both
    // bits are replaced together: flags with neither enable the item.
    UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
    Menu::Item* item = find_item(menu, id, flags);
    if (!item)
        return static_cast<DWORD>(-1);
    DWORD old = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = find_menu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = find_menu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const Menu::Item& item = m->items[static_cast<size_t>(position)];
    // A popup item has no command, so it answers -1, just as a bad position does.
    return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : item.id;
}

int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags) {
    Menu::Item* item = find_item(menu, id, flags);
    if (!item || !buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator: "Open" into a buffer of 3 gives "Op" and answers 2.
    // When the item is not found the buffer is left untouched.
    size_t n = std::min(item->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, item->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    AcceleratorTables* tables = Current<AcceleratorTables>::find();
    if (!tables || !name)
        return 0;
    auto found = rc::find_module_resource(instance, rc::ResourceId(rt_accelerator),
                                          rc::ResourceId::from_win16(name));
    if (!found)
        return 0;
    auto table = rc::AcceleratorTable::parse(found->resource.data);
    if (!table)
        return 0;
    Accelerators out;
    for (const rc::Accelerator& a : table->entries)
        out.entries.push_back({a.flags, a.key, a.command});
    return tables->add(std::move(out));
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg) {
    AcceleratorTables* tables = Current<AcceleratorTables>::find();
    if (!tables || !msg || !find_window(hwnd))
        return 0;
    const Accelerators* found = tables->find(accel);
    if (!found)
        return 0;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !character)
        return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    // The first matching entry wins, so the order of the table matters. Virtual-key entries meet
    // only key-down messages, and the others only character messages.
    for (const Accelerators::Entry& e : found->entries) {
        bool virt = (e.flags & rc::accel_flag::kVirtKey) != 0;
        if (virt != key || e.key != msg->wParam)
            continue;
        if (virt) {
            // Modifiers must match exactly, both ways: an entry for Ctrl+S is not met by
            // Ctrl+Shift+S.
            if (shift != ((e.flags & rc::accel_flag::kShift) != 0) ||
                control != ((e.flags & rc::accel_flag::kControl) != 0) ||
                alt != ((e.flags & rc::accel_flag::kAlt) != 0))
                continue;
        } else if (((e.flags & rc::accel_flag::kAlt) != 0) != (msg->message == WM_SYSCHAR)) {
            // For a character, Shift and Control are not compared; only Alt is, and it is judged
            // by the message being WM_SYSCHAR, not by the key's state.
            continue;
        }
        return command_of_accelerator(hwnd, e.command);
    }
    return 0;
}
