// An accelerator table: keys (characters or virtual keys with modifiers) to command numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rc {

// Entry option bits, numbered as the Windows accelerator flags of the same names.
namespace accel_flag {
inline constexpr uint8_t kVirtKey = 0x01; // key is a virtual-key code, else a character code
inline constexpr uint8_t kNoInvert = 0x02;
inline constexpr uint8_t kShift = 0x04;
inline constexpr uint8_t kControl = 0x08;
inline constexpr uint8_t kAlt = 0x10;
} // namespace accel_flag

struct Accelerator {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
};

struct AcceleratorTable {
    std::vector<Accelerator> entries;

    static std::optional<AcceleratorTable> parse(std::span<const uint8_t> data);
};

} // namespace rc
