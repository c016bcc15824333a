// A menu resource: a menu bar (or popup) of items, popups holding their own items.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rc {

// Item option bits, numbered as the Windows menu flags of the same names.
namespace menu_flag {
inline constexpr uint16_t kGrayed = 0x0001;
inline constexpr uint16_t kInactive = 0x0002;
inline constexpr uint16_t kChecked = 0x0008;
inline constexpr uint16_t kMenuBarBreak = 0x0020;
inline constexpr uint16_t kMenuBreak = 0x0040;
inline constexpr uint16_t kHelp = 0x4000;
} // namespace menu_flag

enum class MenuItemKind { Command, Popup, Separator };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Command;
    uint16_t flags = 0;
    uint16_t id = 0;             // commands only
    std::string text;            // cp1252, with its '&' and "\t" accelerator hints
    std::vector<MenuItem> items; // popups only
};

struct MenuTemplate {
    std::vector<MenuItem> items;

    static std::optional<MenuTemplate> parse(std::span<const uint8_t> data);
};

} // namespace rc
