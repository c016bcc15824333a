/*
 * Writes a whole BMP file into a string and, separately, answers which colour each of its pixels
 * should have. Both sides rest on the same formulas: the builder stores table_entry, index_at and
 * colour_at in the file, and a test compares what was drawn with colour_at. A change to a formula
 * therefore moves picture and expectation together. The poke functions then overwrite fields of a
 * finished file in place, without adjusting the sizes and offsets that depend on them.
 */
#include "bmp_builder.h"

namespace dibapi_test {

namespace {

// Low byte first, whatever the byte order of the host; bits above the sixteenth are dropped.
void add16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void add32(std::string& out, uint32_t v) {
    add16(out, v & 0xFFFF);
    add16(out, v >> 16);
}

// A count given in the spec wins at any depth. Without one the table is full: 2, 16 or 256
// entries, and none above 8 bits.
int table_size(const BmpSpec& spec) {
    if (spec.colors_used)
        return spec.colors_used;
    return spec.bit_count <= 8 ? 1 << spec.bit_count : 0;
}

} // namespace

// The casts wrap modulo 256: index 1 gives 48, 242, 96, and index 20 gives green -5, stored as
// 251. The factors are odd, so no two of the 256 entries are equal.
Colour table_entry(int index) {
    return Colour{static_cast<uint8_t>(index * 37 + 11), static_cast<uint8_t>(255 - index * 13),
                  static_cast<uint8_t>(index * 91 + 5)};
}

// The remainder keeps the index inside the table, even a shortened one: (2, 1) gives 15 with 16
// entries and 0 with 3. Without a table the divisor is 1, which avoids dividing by zero.
int index_at(const BmpSpec& spec, int x, int y) {
    int count = table_size(spec);
    return (x * 3 + y * 7 + x * y) % (count ? count : 1);
}

Colour colour_at(const BmpSpec& spec, int x, int y) {
    if (spec.bit_count <= 8)
        return table_entry(index_at(spec, x, y));
    return Colour{static_cast<uint8_t>(x * 40 + 3), static_cast<uint8_t>(y * 50 + 7),
                  static_cast<uint8_t>((x + y) * 20 + 1)};
}

std::string build_bmp(const BmpSpec& spec) {
    const uint32_t header_size = spec.form == HeaderForm::Core   ? 12
                                 : spec.form == HeaderForm::Info ? 40
                                                                 : 124;
    const int colours = table_size(spec);
    const uint32_t entry = spec.form == HeaderForm::Core ? 3 : 4;
    // Rows are padded to whole 32-bit units: 5 pixels of 4 bits are 20 bits and take 4 bytes.
    const uint32_t stride = (static_cast<uint32_t>(spec.width) * spec.bit_count + 31) / 32 * 4;
    const uint32_t bits_offset =
        14 + header_size + colours * entry + static_cast<uint32_t>(spec.gap);
    std::string out;
    out += "BM";
    add32(out, bits_offset + stride * spec.height);
    add32(out, 0);
    add32(out, bits_offset);
    add32(out, header_size);
    // This form has 16-bit sizes and no field for the number of colours or a negative height, so
    // only the size of the table written below reflects colors_used.
    if (spec.form == HeaderForm::Core) {
        add16(out, spec.width);
        add16(out, spec.height);
        add16(out, 1);
        add16(out, spec.bit_count);
    } else {
        add32(out, spec.width);
        // A negative height marks rows stored from the top down.
        add32(out, static_cast<uint32_t>(spec.top_down ? -spec.height : spec.height));
        add16(out, 1);
        add16(out, spec.bit_count);
        add32(out, 0); // BI_RGB
        add32(out, stride * spec.height);
        add32(out, 2835);
        add32(out, 2835);
        add32(out, spec.colors_used);
        add32(out, 0);
        // Zeroes the rest of the long header, from byte 54 to 138. With the 40-byte header the
        // length is already right.
        out.resize(14 + header_size, '\0');
    }
    for (int i = 0; i < colours; ++i) {
        Colour c = table_entry(i);
        out += static_cast<char>(c.b);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.r);
        if (entry == 4)
            out += '\0';
    }
    // A reader that ignores the pixel offset would take these bytes for pixels.
    out.append(spec.gap, '\x5A');
    for (int row = 0; row < spec.height; ++row) {
        // Rows normally start from the bottom, so the first one written is y = height - 1.
        int y = spec.top_down ? row : spec.height - 1 - row;
        std::string bytes(stride, '\0');
        for (int x = 0; x < spec.width; ++x) {
            if (spec.bit_count == 24) {
                Colour c = colour_at(spec, x, y);
                bytes[3 * x] = static_cast<char>(c.b);
                bytes[3 * x + 1] = static_cast<char>(c.g);
                bytes[3 * x + 2] = static_cast<char>(c.r);
                continue;
            }
            int index = index_at(spec, x, y);
            int per_byte = 8 / spec.bit_count;
            // The leftmost pixel takes the highest bits: at 4 bits the shifts are 4 and 0, at 1
            // bit they run from 7 down to 0.
            int shift = 8 - spec.bit_count * (x % per_byte + 1);
            bytes[x / per_byte] = static_cast<char>(bytes[x / per_byte] | (index << shift));
        }
        out += bytes;
    }
    return out;
}

// Replaces bytes without growing the file, so offset + 1 must lie inside it.
void poke16(std::string& file, size_t offset, uint16_t value) {
    file[offset] = static_cast<char>(value & 0xFF);
    file[offset + 1] = static_cast<char>(value >> 8);
}

void poke32(std::string& file, size_t offset, uint32_t value) {
    poke16(file, offset, value & 0xFFFF);
    poke16(file, offset + 2, value >> 16);
}

} // namespace dibapi_test
