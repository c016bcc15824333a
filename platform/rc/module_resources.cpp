#include "rc/module_resources.h"

#include "kernel/kernel.h"
#include "rc/blob_format.h"
#include "rc/byte_reader.h"

#include <cstring>

namespace rc {

namespace {

// Reads the header and calls visit(index, resource) for each entry until it answers true.
template <typename Visit>
bool walk_blob(std::span<const uint8_t> blob, Visit visit) {
    ByteReader in(blob);
    auto magic = in.bytes(sizeof(format::kMagic));
    if (!in.ok() || std::memcmp(magic.data(), format::kMagic, sizeof(format::kMagic)) != 0 ||
        in.u16() != format::kVersion)
        return false;
    in.u16();
    uint32_t count = in.u32();
    for (uint32_t i = 0; i < count && i < 0xFFFF; ++i) {
        auto type = in.ident();
        auto name = in.ident();
        uint32_t size = in.u32();
        auto data = in.bytes(size);
        if (!in.ok() || !type || !name)
            return false;
        if (visit(static_cast<uint16_t>(i), Resource{*type, *name, data}))
            return true;
    }
    return false;
}

} // namespace

std::optional<FoundResource> find_in_blob(std::span<const uint8_t> blob, const ResourceId& type,
                                          const ResourceId& name) {
    std::optional<FoundResource> found;
    walk_blob(blob, [&](uint16_t index, const Resource& resource) {
        if (resource.type == type && resource.name == name) {
            found = FoundResource{resource, index};
            return true;
        }
        return false;
    });
    return found;
}

std::optional<Resource> resource_at(std::span<const uint8_t> blob, uint16_t index) {
    std::optional<Resource> found;
    walk_blob(blob, [&](uint16_t i, const Resource& resource) {
        if (i != index)
            return false;
        found = resource;
        return true;
    });
    return found;
}

std::optional<FoundResource> find_module_resource(HINSTANCE instance, const ResourceId& type,
                                                  const ResourceId& name) {
    if (!kernel::current_kernel())
        return std::nullopt;
    auto blob = kernel::module_resources(instance);
    return find_in_blob(std::span(reinterpret_cast<const uint8_t*>(blob.data()), blob.size()), type,
                        name);
}

std::optional<std::string_view> module_string(HINSTANCE instance, uint16_t id) {
    auto block =
        find_module_resource(instance, ResourceId(format::kTypeString),
                             ResourceId(static_cast<uint16_t>(id / format::kStringsPerBlock + 1)));
    if (!block)
        return std::nullopt;
    return string_from_block(block->resource.data, id);
}

} // namespace rc
