// libFuzzer target: any bytes as a BMP file; an accepted one must give a block the calls
// accept, with its rows inside it.
#include "dibapi/packed_dib.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto packed = dibapi::packed_dib_from_file({data, size}, nullptr);
    if (!packed)
        return 0;
    auto dib = dibapi::read_packed_dib(packed->data(), packed->size());
    if (!dib || dib->bits + dib->image_size > packed->data() + packed->size())
        std::abort();
    return 0;
}
