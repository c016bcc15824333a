// BMP files turned into the packed DIBs that the bitmap library keeps in global memory, and
// the checks that every call makes on such a block before it reads one byte of it.
#pragma once

#include "win16/gdi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dibapi {

// A picture may be at most this wide and high, and its rows at most this many bytes, so
// that the block fits in one global memory block.
constexpr int32_t max_dimension = 16384;
constexpr size_t max_image_bytes = 15u * 1024 * 1024;
// Files larger than this are refused before they are read.
constexpr size_t max_file_bytes = 16u * 1024 * 1024;

// The packed DIB of a BMP file's bytes: a 40-byte BITMAPINFOHEADER (biClrUsed = the entries
// that follow, biSizeImage = the rows' bytes, biCompression BI_RGB), the colour table as
// RGBQUADs, then the rows, DWORD aligned, in the file's order (a negative biHeight is
// top-down). Both header forms are taken (the 12-byte core header and the 40-byte one with
// its longer successors); anything else, or any size or offset that does not add up, is
// refused with the reason in *error.
std::optional<std::vector<uint8_t>> packed_dib_from_file(std::span<const uint8_t> file,
                                                         std::string* error);

// What a packed DIB block holds, once checked against the block's size.
struct PackedDib {
    const BITMAPINFOHEADER* header = nullptr;
    const RGBQUAD* colors = nullptr;
    int color_count = 0;
    int width = 0;
    int height = 0; // positive
    const uint8_t* bits = nullptr;
    size_t image_size = 0;
};

// Null unless the block is a packed DIB as packed_dib_from_file makes them, whole within
// size bytes.
std::optional<PackedDib> read_packed_dib(const void* block, size_t size);

// Bytes of one row of width pixels at bit_count bits, DWORD aligned.
constexpr size_t dib_stride(int32_t width, int bit_count) {
    return (static_cast<size_t>(width) * static_cast<size_t>(bit_count) + 31) / 32 * 4;
}

} // namespace dibapi
