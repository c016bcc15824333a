// The resources of one module, read from its compiled blob. The table refers into the blob,
// which must outlive it (blobs are linked into the program, so they always do).
#pragma once

#include "rc/format/resource_id.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace rc {

struct Resource {
    ResourceId type;
    ResourceId name;
    std::span<const uint8_t> data;
};

// String id out of the data of its string block (id / 16 + 1); nothing when it is empty.
std::optional<std::string_view> string_from_block(std::span<const uint8_t> block, uint16_t id);

class ResourceTable {
  public:
    // Nothing when the blob is not a well-formed resource blob.
    static std::optional<ResourceTable> parse(std::span<const uint8_t> blob);

    const Resource* find(const ResourceId& type, const ResourceId& name) const;
    const std::vector<Resource>& resources() const { return m_resources; }

    // String n of the module's string tables; nothing when it has none (an empty string counts
    // as none, as on Windows).
    std::optional<std::string_view> string(uint16_t id) const;

  private:
    std::vector<Resource> m_resources;
    std::map<std::pair<ResourceId, ResourceId>, size_t> m_index;
};

} // namespace rc
