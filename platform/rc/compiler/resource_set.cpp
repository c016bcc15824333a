/*
 * Lays the compiled resources out as one blob: a header with magic, version and entry count, then
 * each entry as type, name, size and data. Strings are grouped into fixed-size blocks, which
 * follow as entries of their own.
 */
#include "rc/compiler/resource_set.h"

#include "rc/compiler/byte_writer.h"
#include "rc/format/blob_format.h"

namespace rc::compiler {

std::vector<uint8_t> ResourceSet::to_blob() const {
    std::map<uint16_t, std::vector<const CompiledString*>> blocks;
    for (const auto& [id, string] : strings) {
        // Blocks count from 1, so string 0 is slot 0 of block 1. The resize matters only for a new
        // block; slots without a string stay null and are written as empty text, which keeps the
        // others in position.
        auto& block = blocks[static_cast<uint16_t>(id / format::kStringsPerBlock + 1)];
        block.resize(format::kStringsPerBlock, nullptr);
        block[id % format::kStringsPerBlock] = &string;
    }

    ByteWriter out;
    out.bytes(std::span(reinterpret_cast<const uint8_t*>(format::kMagic), sizeof(format::kMagic)));
    out.u16(format::kVersion);
    out.u16(0);
    out.u32(static_cast<uint32_t>(resources.size() + blocks.size()));
    for (const auto& resource : resources) {
        out.ident(resource.type);
        out.ident(resource.name);
        out.u32(static_cast<uint32_t>(resource.data.size()));
        out.bytes(resource.data);
    }
    for (const auto& [number, block] : blocks) {
        ByteWriter data;
        for (const CompiledString* string : block)
            data.text(string ? std::string_view(string->text) : std::string_view());
        out.ident(ResourceId(format::kTypeString));
        out.ident(ResourceId(number));
        out.u32(static_cast<uint32_t>(data.data().size()));
        out.bytes(data.data());
    }
    return out.take();
}

} // namespace rc::compiler
