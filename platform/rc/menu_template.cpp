#include "rc/menu_template.h"

#include "rc/byte_reader.h"
#include "rc/format/blob_format.h"

namespace rc {

namespace {

// Menus nest only as deep as a script can sensibly write them; a deeper blob is corrupt, and
// refusing it keeps the recursion bounded.
constexpr int kMaxDepth = 16;

bool read_items(ByteReader& in, std::vector<MenuItem>& items, int depth) {
    if (depth > kMaxDepth)
        return false;
    uint16_t count = in.u16();
    for (uint16_t i = 0; i < count && in.ok(); ++i) {
        MenuItem item;
        auto kind = static_cast<format::MenuItemKind>(in.u8());
        item.flags = in.u16();
        item.id = in.u16();
        item.text = in.text();
        switch (kind) {
        case format::MenuItemKind::Command:
            item.kind = MenuItemKind::Command;
            break;
        case format::MenuItemKind::Separator:
            item.kind = MenuItemKind::Separator;
            break;
        case format::MenuItemKind::Popup:
            item.kind = MenuItemKind::Popup;
            if (!read_items(in, item.items, depth + 1))
                return false;
            break;
        default:
            return false;
        }
        items.push_back(std::move(item));
    }
    return in.ok();
}

} // namespace

std::optional<MenuTemplate> MenuTemplate::parse(std::span<const uint8_t> data) {
    ByteReader in(data);
    MenuTemplate menu;
    if (!read_items(in, menu.items, 0) || !in.at_end())
        return std::nullopt;
    return menu;
}

} // namespace rc
