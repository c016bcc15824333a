// The accelerator tables programs loaded, by handle.
#pragma once

#include "user/current.h"
#include "user/handle_table.h"

#include <cstdint>
#include <vector>

namespace user {

// Keeps each loaded table as a list of flag, key and command entries in a handle table, reached
// through accelerator_tables(), which takes it from Current.
struct Accelerators {
    struct Entry {
        uint8_t flags = 0;
        uint16_t key = 0;
        uint16_t command = 0;
    };
    std::vector<Entry> entries;
};

struct AcceleratorTables : HandleTable<Accelerators> {};

inline AcceleratorTables& accelerator_tables() {
    return Current<AcceleratorTables>::get();
}

} // namespace user
