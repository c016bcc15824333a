// Reading BMP files defensively: every field is taken from a bounded span, and every size is
// checked against the bytes that are really there before anything is copied.
#include "dibapi/packed_dib.h"

#include <cstring>

namespace dibapi {

namespace {

// A BMP file starts with a 14-byte file header; the info header follows directly, and its first
// four bytes give its own size.
constexpr size_t file_header_size = 14;
constexpr uint32_t core_header_size = 12;
constexpr uint32_t info_header_size = 40;
// The longer headers begin with the 40-byte one; their extra fields only matter for the
// compressions we refuse anyway.
constexpr uint32_t longer_header_sizes[] = {52, 56, 64, 108, 124};

// Reads little-endian whatever the host's byte order and needs no alignment. Like get32, it does
// not check the offset, so callers must have compared the span's size first.
uint16_t get16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
uint32_t get32(std::span<const uint8_t> bytes, size_t offset) {
    // Each byte is widened to uint32_t before the shift, because shifting a byte of 0x80 or more
    // by 24 as a signed int would overflow.
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// Returning nullopt_t lets one statement both record the reason and leave a function, whatever
// kind of optional it returns.
std::nullopt_t refuse(std::string* error, const char* reason) {
    if (error)
        *error = reason;
    return std::nullopt;
}

bool known_header_size(uint32_t size) {
    if (size == core_header_size || size == info_header_size)
        return true;
    for (uint32_t longer : longer_header_sizes)
        if (size == longer)
            return true;
    return false;
}

bool accepted_bit_count(unsigned bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

// The header's facts, whichever form it came in.
struct Header {
    int32_t width = 0;
    int32_t height = 0; // as stored: negative for top-down rows
    unsigned bit_count = 0;
    size_t color_count = 0;
    size_t color_entry_size = 4; // 3 for the core header's RGBTRIPLEs
    int32_t x_pels = 0;
    int32_t y_pels = 0;
};

// Turns either header form into one set of checked facts: on success the bit count is 1, 4, 8 or
// 24, the width is positive, the height is not zero, and both stay within max_dimension. The size
// arithmetic in packed_dib_from_file depends on these limits.
std::optional<Header> read_header(std::span<const uint8_t> file, std::string* error) {
    // The four extra bytes are the header size field, which must be readable before the full
    // length can be tested.
    if (file.size() < file_header_size + 4)
        return refuse(error, "shorter than a bitmap file's headers");
    if (file[0] != 'B' || file[1] != 'M')
        return refuse(error, "no \"BM\" signature");
    const uint32_t header_size = get32(file, file_header_size);
    if (!known_header_size(header_size))
        return refuse(error, "unknown header size");
    if (file.size() < file_header_size + header_size)
        return refuse(error, "header cut short");
    auto header_bytes = file.subspan(file_header_size, header_size);

    Header h;
    unsigned planes = 0;
    if (header_size == core_header_size) {
        // The core header has unsigned 16-bit sizes, so its height cannot be negative and its rows
        // run bottom-up.
        h.width = get16(header_bytes, 4);
        h.height = get16(header_bytes, 6);
        planes = get16(header_bytes, 8);
        h.bit_count = get16(header_bytes, 10);
        h.color_entry_size = 3;
        // This header has no count of used colours, so the table is always full: 4 bits mean 16
        // entries. The limit also keeps an unchecked bit count out of the shift.
        if (h.bit_count <= 8)
            h.color_count = size_t{1} << h.bit_count;
    } else {
        h.width = static_cast<int32_t>(get32(header_bytes, 4));
        h.height = static_cast<int32_t>(get32(header_bytes, 8));
        planes = get16(header_bytes, 12);
        h.bit_count = get16(header_bytes, 14);
        if (get32(header_bytes, 16) != BI_RGB)
            return refuse(error, "compressed bitmaps are not supported");
        h.x_pels = static_cast<int32_t>(get32(header_bytes, 24));
        h.y_pels = static_cast<int32_t>(get32(header_bytes, 28));
        const uint32_t used = get32(header_bytes, 32);
        if (!accepted_bit_count(h.bit_count))
            return refuse(error, "only 1, 4, 8 and 24 bits per pixel are supported");
        // For 24 bits the table is optional and serves only as a palette suggestion, here limited
        // to 256 entries.
        const size_t full = h.bit_count <= 8 ? size_t{1} << h.bit_count : 256;
        if (used > full)
            return refuse(error, "more colours than the pixels can address");
        // A stored count of zero means a full table for indexed pixels and no table for 24 bits:
        // an 8-bit picture with 0 gets 256 entries.
        h.color_count = used != 0 ? used : (h.bit_count <= 8 ? full : 0);
    }
    if (planes != 1)
        return refuse(error, "not one colour plane");
    if (!accepted_bit_count(h.bit_count))
        return refuse(error, "only 1, 4, 8 and 24 bits per pixel are supported");
    // The most negative height has no positive counterpart; it is absurd anyway.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return refuse(error, "empty or negative size");
    if (h.width > max_dimension || h.height > max_dimension || -h.height > max_dimension)
        return refuse(error, "absurd dimensions");
    return h;
}

void put32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// Builds a header, colour table and pixels in one contiguous block, whatever header the file had.
// All sizes are checked before the allocation, and the result is what read_packed_dib expects.
std::optional<std::vector<uint8_t>> packed_dib_from_file(std::span<const uint8_t> file,
                                                         std::string* error) {
    if (file.size() > max_file_bytes)
        return refuse(error, "file too large");
    auto header = read_header(file, error);
    if (!header)
        return std::nullopt;
    const Header& h = *header;
    const int32_t rows = h.height < 0 ? -h.height : h.height;
    const size_t stride = dib_stride(h.width, static_cast<int>(h.bit_count));
    // Dividing the limit avoids a product that could overflow; rows cannot be zero after
    // read_header.
    if (stride > max_image_bytes / static_cast<size_t>(rows))
        return refuse(error, "picture too large");
    const size_t image_size = stride * static_cast<size_t>(rows);

    // With a 40-byte header and 256 colours, the table starts at 54 and takes 1024 bytes, so
    // pixels may begin at 1078 or later. With a core header and 16 colours, it starts at 26 and
    // takes 48 bytes.
    const size_t table_offset = file_header_size + get32(file, file_header_size);
    const size_t table_size = h.color_count * h.color_entry_size;
    if (table_offset + table_size > file.size())
        return refuse(error, "colour table cut short");
    const uint32_t bits_offset = get32(file, 10);
    // A gap between the table and the pixels is allowed; it is not carried over into the packed
    // form.
    if (bits_offset < table_offset + table_size)
        return refuse(error, "pixel data overlaps the headers");
    // The first test must come first, since the unsigned subtraction would wrap around for an
    // offset beyond the end.
    if (bits_offset > file.size() || file.size() - bits_offset < image_size)
        return refuse(error, "pixel data cut short");

    // The zero fill supplies everything not written below, including the upper bytes of the two
    // 16-bit fields at 12 and 14, the important-colour count and the fourth byte of each colour.
    std::vector<uint8_t> packed(info_header_size + 4 * h.color_count + image_size, 0);
    uint8_t* out = packed.data();
    put32(out, info_header_size);
    put32(out + 4, static_cast<uint32_t>(h.width));
    // The sign is kept, so top-down rows stay top-down and the pixels can be copied without
    // reordering.
    put32(out + 8, static_cast<uint32_t>(h.height));
    out[12] = 1;
    out[14] = static_cast<uint8_t>(h.bit_count);
    put32(out + 16, BI_RGB);
    put32(out + 20, static_cast<uint32_t>(image_size));
    put32(out + 24, static_cast<uint32_t>(h.x_pels));
    put32(out + 28, static_cast<uint32_t>(h.y_pels));
    // The count is written out even where the file had 0, so later readers can find the pixels
    // without working out the default table size.
    put32(out + 32, static_cast<uint32_t>(h.color_count));
    uint8_t* table = out + info_header_size;
    for (size_t i = 0; i < h.color_count; ++i) {
        const uint8_t* entry = file.data() + table_offset + i * h.color_entry_size;
        table[4 * i] = entry[0]; // blue, green, red as stored; the fourth byte stays 0
        table[4 * i + 1] = entry[1];
        table[4 * i + 2] = entry[2];
    }
    std::memcpy(table + 4 * h.color_count, file.data() + bits_offset, image_size);
    return packed;
}

// Checks a block from scratch and returns a view into it without copying. The pointers last only
// as long as the block stays locked and allocated. Only the 40-byte header without compression is
// accepted.
std::optional<PackedDib> read_packed_dib(const void* block, size_t size) {
    if (!block || size < info_header_size)
        return std::nullopt;
    std::span<const uint8_t> bytes(static_cast<const uint8_t*>(block), size);
    if (get32(bytes, 0) != info_header_size || get16(bytes, 12) != 1 || get32(bytes, 16) != BI_RGB)
        return std::nullopt;
    const auto width = static_cast<int32_t>(get32(bytes, 4));
    const auto height = static_cast<int32_t>(get32(bytes, 8));
    const unsigned bit_count = get16(bytes, 14);
    const uint32_t colors = get32(bytes, 32);
    if (!accepted_bit_count(bit_count) || width <= 0 || width > max_dimension || height == 0 ||
        height > max_dimension || height < -max_dimension || colors > 256)
        return std::nullopt;
    const int rows = height < 0 ? -height : height;
    const size_t image_size = dib_stride(width, static_cast<int>(bit_count)) * rows;
    // The order prevents wrap-around: the header size was tested at the top, and the second
    // subtraction is reached only when the table fits. A block larger than needed passes, since a
    // global allocation may be rounded up.
    if (size - info_header_size < 4 * size_t{colors} ||
        size - info_header_size - 4 * size_t{colors} < image_size)
        return std::nullopt;
    PackedDib dib;
    dib.header = static_cast<const BITMAPINFOHEADER*>(block);
    dib.colors = reinterpret_cast<const RGBQUAD*>(bytes.data() + info_header_size);
    dib.color_count = static_cast<int>(colors);
    dib.width = width;
    // Holds the number of rows without the sign; whether they run top-down can still be read from
    // the header's biHeight.
    dib.height = rows;
    dib.bits = bytes.data() + info_header_size + 4 * size_t{colors};
    dib.image_size = image_size;
    return dib;
}

} // namespace dibapi
