/*
 * Reads a whole blob into a table and answers lookups from it by type and name. parse accepts the
 * blob only if every entry reads cleanly, keeping the entries in blob order beside a map from key
 * to position. A string is found by looking up its block and then stepping through that block.
 */
#include "rc/resource_table.h"

#include "rc/byte_reader.h"
#include "rc/format/blob_format.h"

#include <cstring>

namespace rc {

std::optional<ResourceTable> ResourceTable::parse(std::span<const uint8_t> blob) {
    ByteReader in(blob);
    auto magic = in.bytes(sizeof(format::kMagic));
    if (!in.ok() || std::memcmp(magic.data(), format::kMagic, sizeof(format::kMagic)) != 0)
        return std::nullopt;
    if (in.u16() != format::kVersion)
        return std::nullopt;
    in.u16();
    uint32_t count = in.u32();
    ResourceTable table;
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        auto type = in.ident();
        auto name = in.ident();
        uint32_t size = in.u32();
        auto data = in.bytes(size);
        if (!in.ok() || !type || !name)
            return std::nullopt;
        auto key = std::make_pair(*type, *name);
        // The map holds one position per key, so a repeated type and name makes the blob invalid.
        if (table.m_index.contains(key))
            return std::nullopt;
        // Must come before the push_back: the size is still the position the new entry will take.
        table.m_index.emplace(key, table.m_resources.size());
        table.m_resources.push_back(Resource{*type, *name, data});
    }
    // Bytes left over after the last entry also refuse the blob.
    if (!in.ok() || !in.at_end())
        return std::nullopt;
    return table;
}

const Resource* ResourceTable::find(const ResourceId& type, const ResourceId& name) const {
    auto it = m_index.find(std::make_pair(type, name));
    return it == m_index.end() ? nullptr : &m_resources[it->second];
}

std::optional<std::string_view> string_from_block(std::span<const uint8_t> block, uint16_t id) {
    ByteReader in(block);
    // Strings are stored end to end behind their lengths, so earlier ones must be stepped over: id
    // 37 skips 37 % 16 = 5 of them.
    for (uint16_t i = 0; i < id % format::kStringsPerBlock; ++i)
        in.bytes(in.u16());
    uint16_t length = in.u16();
    auto text = in.bytes(length);
    if (!in.ok() || length == 0)
        return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
}

std::optional<std::string_view> ResourceTable::string(uint16_t id) const {
    auto block_number = static_cast<uint16_t>(id / format::kStringsPerBlock + 1);
    const Resource* block = find(ResourceId(format::kTypeString), ResourceId(block_number));
    if (!block)
        return std::nullopt;
    return string_from_block(block->data, id);
}

} // namespace rc
