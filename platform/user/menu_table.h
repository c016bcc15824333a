// Menus by handle: their items, a popup item's popup by its own handle.
#pragma once

#include "user/current.h"
#include "user/handle_table.h"
#include "win16/user.h"

#include <string>
#include <vector>

namespace user {

struct Menu {
    struct Item {
        UINT flags = 0;
        UINT id = 0;
        std::string text;
        HMENU popup = 0;
    };
    std::vector<Item> items;
};

struct MenuTable : HandleTable<Menu> {};

inline MenuTable& menu_table() {
    return Current<MenuTable>::get();
}

// The menu of a handle; null for an unknown one or outside a session.
inline Menu* find_menu(HMENU menu) {
    MenuTable* menus = Current<MenuTable>::find();
    return menus ? menus->find(menu) : nullptr;
}

} // namespace user
