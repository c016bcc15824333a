// The icons programs loaded, as pictures; the system's icons have small fixed handles of their
// own below the table's.
#pragma once

#include "user/current.h"
#include "user/handle_table.h"

#include <cstdint>
#include <vector>

namespace user {

struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, alpha 0 or 0xFF
};

struct IconTable : HandleTable<IconPicture> {};

inline IconTable& icon_table() {
    return Current<IconTable>::get();
}

} // namespace user
