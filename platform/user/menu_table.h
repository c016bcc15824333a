// Menus, kept on their windows and not drawn: their items, popups by handle.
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

} // namespace user
