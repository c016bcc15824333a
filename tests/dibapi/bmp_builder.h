// BMP files built in memory for the tests: any header form, depth and row order, with the
// fields that the hostile cases break reachable by offset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dibapi_test {

enum class HeaderForm { Core, Info, V5 };

struct Colour {
    uint8_t r, g, b;
    uint32_t pixel() const { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }
    bool operator==(const Colour&) const = default;
};

struct BmpSpec {
    HeaderForm form = HeaderForm::Info;
    int bit_count = 8;
    int width = 5;
    int height = 3;
    bool top_down = false;
    int colors_used = 0; // 0: the full table for the depth (none at 24 bits)
    size_t gap = 0;      // bytes between the colour table and the pixels
};

// The colour of pixel (x, y), y counted from the top, for a spec: palettised pictures use
// their table's entries in a pattern, true-colour ones a gradient.
Colour table_entry(int index);
int index_at(const BmpSpec& spec, int x, int y);
Colour colour_at(const BmpSpec& spec, int x, int y);

// Offsets into a file of the Info form, for the hostile cases.
constexpr size_t off_bits_offset = 10;
constexpr size_t header_size_offset = 14;
constexpr size_t width_offset = 18;
constexpr size_t height_offset = 22;
constexpr size_t planes_offset = 26;
constexpr size_t bit_count_offset = 28;
constexpr size_t compression_offset = 30;
constexpr size_t colors_used_offset = 46;

std::string build_bmp(const BmpSpec& spec);
void poke16(std::string& file, size_t offset, uint16_t value);
void poke32(std::string& file, size_t offset, uint32_t value);

} // namespace dibapi_test
