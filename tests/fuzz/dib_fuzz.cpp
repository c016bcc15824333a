// Fuzz target: any bytes as a packed bitmap must be decoded or refused, never read beyond.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly size bytes, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> copy(data, data + size);
    gdi::Surface out;
    gdi::decode_packed_dib(copy.data(), copy.size(), out);
    return 0;
}
