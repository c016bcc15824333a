/*
 * Decodes an accelerator table from its compiled bytes: a 16-bit count, then five bytes per entry.
 */
#include "rc/accelerator_table.h"

#include "rc/byte_reader.h"

namespace rc {

std::optional<AcceleratorTable> AcceleratorTable::parse(std::span<const uint8_t> data) {
    ByteReader in(data);
    AcceleratorTable table;
    uint16_t count = in.u16();
    for (uint16_t i = 0; i < count && in.ok(); ++i) {
        Accelerator entry;
        entry.flags = in.u8();
        entry.key = in.u16();
        entry.command = in.u16();
        table.entries.push_back(entry);
    }
    // Leftover bytes are refused too: a count of 2 needs exactly 12 bytes.
    if (!in.ok() || !in.at_end())
        return std::nullopt;
    return table;
}

} // namespace rc
