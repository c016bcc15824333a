// Menus (kept on their windows, not drawn) and accelerator tables.
#include "rc/accelerator_table.h"
#include "rc/menu_template.h"
#include "rc/module_resources.h"
#include "user/accelerator_tables.h"
#include "user/menu_table.h"
#include "user/window_manager.h"

#include <cstring>

using namespace user;

namespace {

constexpr uint16_t rt_menu = 4;
constexpr uint16_t rt_accelerator = 9;

HMENU new_menu() {
    return menu_table().add(Menu{});
}

Menu* find_menu(HMENU menu) {
    MenuTable* menus = Current<MenuTable>::find();
    return menus ? menus->find(menu) : nullptr;
}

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
        find_menu(handle)->items.push_back(out);
    }
}

Menu::Item* find_item(HMENU menu, UINT id, UINT flags) {
    Menu* m = find_menu(menu);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return id < m->items.size() ? &m->items[id] : nullptr;
    for (Menu::Item& item : m->items) {
        if (!(item.flags & MF_POPUP) && item.id == id)
            return &item;
        if (item.flags & MF_POPUP)
            if (Menu::Item* inner = find_item(item.popup, id, flags))
                return inner;
    }
    return nullptr;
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
    Menu::Item item;
    item.flags = flags;
    if (flags & MF_POPUP)
        item.popup = static_cast<HMENU>(id);
    else
        item.id = id;
    if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    m->items.push_back(item);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    Menu* m = find_menu(menu);
    if (!m)
        return FALSE;
    auto& items = m->items;
    for (size_t i = 0; i < items.size(); ++i) {
        const bool popup = (items[i].flags & MF_POPUP) != 0;
        if ((flags & MF_BYPOSITION) ? i == item : !popup && items[i].id == item) {
            const HMENU opened = popup ? items[i].popup : 0;
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            if (opened)
                DestroyMenu(opened);
            return TRUE;
        }
        // By command, an item of a popup is found where it is.
        if (popup && !(flags & MF_BYPOSITION) && DeleteMenu(items[i].popup, item, flags))
            return TRUE;
    }
    return FALSE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = find_menu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return 0;
    const Menu::Item& item = m->items[static_cast<size_t>(position)];
    return (item.flags & MF_POPUP) ? item.popup : 0;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && !w->is_child() ? w->menu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = find_window(hwnd);
    if (!w || w->is_child())
        return FALSE;
    w->menu = menu;
    return TRUE;
}

void DrawMenuBar(HWND) {}

HMENU GetSystemMenu(HWND, BOOL) {
    return 0;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    Menu::Item* item = find_item(menu, id, flags);
    if (!item)
        return -1;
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
    return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : item.id;
}

int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags) {
    Menu::Item* item = find_item(menu, id, flags);
    if (!item || !buffer || size <= 0)
        return 0;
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
    for (const Accelerators::Entry& e : found->entries) {
        bool virt = (e.flags & rc::accel_flag::kVirtKey) != 0;
        if (virt != key || e.key != msg->wParam)
            continue;
        if (virt) {
            if (shift != ((e.flags & rc::accel_flag::kShift) != 0) ||
                control != ((e.flags & rc::accel_flag::kControl) != 0) ||
                alt != ((e.flags & rc::accel_flag::kAlt) != 0))
                continue;
        } else if (((e.flags & rc::accel_flag::kAlt) != 0) != (msg->message == WM_SYSCHAR)) {
            continue;
        }
        SendMessage(hwnd, WM_COMMAND, e.command, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
