// Resources of a running module, for the layers that interpret them (USER's dialogs, menus,
// accelerators and icons) and for the program-facing resource calls.
#pragma once

#include "rc/accelerator_table.h"
#include "rc/dialog_template.h"
#include "rc/format/resource_id.h"
#include "rc/icon_image.h"
#include "rc/menu_template.h"
#include "rc/resource_table.h"
#include "win16/types.h"

#include <optional>
#include <span>
#include <string_view>

namespace rc {

struct FoundResource {
    Resource resource;
    // Its position in the module's blob; HRSRC is this plus 1.
    uint16_t index = 0;
};

// Looks through a blob without building a table, so that a lookup costs no allocation.
std::optional<FoundResource> find_in_blob(std::span<const uint8_t> blob, const ResourceId& type,
                                          const ResourceId& name);
std::optional<Resource> resource_at(std::span<const uint8_t> blob, uint16_t index);

// The module's resource of that type and name (the instance or module handle picks the
// module), nothing when it has none.
std::optional<FoundResource> find_module_resource(HINSTANCE instance, const ResourceId& type,
                                                  const ResourceId& name);
// String id of the module's string tables; nothing when missing or empty.
std::optional<std::string_view> module_string(HINSTANCE instance, uint16_t id);

// The module's resource of each kind, parsed; nothing when it is missing or damaged.
// name is ResourceId::from_win16 of what the program passed.
std::optional<DialogTemplate> load_dialog(HINSTANCE instance, const ResourceId& name);
std::optional<MenuTemplate> load_menu(HINSTANCE instance, const ResourceId& name);
std::optional<AcceleratorTable> load_accelerators(HINSTANCE instance, const ResourceId& name);
std::optional<IconImage> load_icon(HINSTANCE instance, const ResourceId& name);

} // namespace rc
