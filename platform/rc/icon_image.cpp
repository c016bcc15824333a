/*
 * Decodes an icon's size and its one or two pixel sets, refusing data whose length does not match
 * the header exactly.
 */
#include "rc/icon_image.h"

#include "rc/byte_reader.h"

namespace rc {

std::optional<IconImage> IconImage::parse(std::span<const uint8_t> data) {
    ByteReader in(data);
    IconImage icon;
    icon.width = in.u16();
    icon.height = in.u16();
    const uint16_t looks = in.u16();
    size_t count = static_cast<size_t>(icon.width) * icon.height;
    const bool two_looks = looks == 2;
    // Checked before memory is reserved. A 32 by 32 icon with two looks must have 1024 * 4 * 2 =
    // 8192 bytes left.
    if (!in.ok() || (looks != 1 && looks != 2) || in.remaining() != count * 4 * looks)
        return std::nullopt;
    icon.pixels.reserve(count);
    for (size_t i = 0; i < count; ++i)
        icon.pixels.push_back(in.u32());
    if (two_looks) {
        icon.monochrome.reserve(count);
        for (size_t i = 0; i < count; ++i)
            icon.monochrome.push_back(in.u32());
    }
    return icon;
}

} // namespace rc
