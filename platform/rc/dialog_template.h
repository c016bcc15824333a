// A dialog template as the dialog manager creates a dialog from it: sizes and positions in
// dialog units, texts in cp1252, styles as given in the script (WS_CHILD | WS_VISIBLE already
// in every control's style).
#pragma once

#include "rc/format/resource_id.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rc {

enum class ControlClass { Button, Edit, Static, ListBox, ScrollBar, ComboBox, Custom };

struct DialogControl {
    uint16_t id = 0;
    uint32_t style = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    ControlClass kind = ControlClass::Static;
    // "button", "edit", "static", "listbox", "scrollbar", "combobox", or a custom class's
    // name as the script wrote it ("ALON").
    std::string class_name;
    std::string text;
    // Set instead of the text where an icon control names a numbered icon.
    std::optional<uint16_t> text_id;
};

struct DialogTemplate {
    uint32_t style = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    std::optional<ResourceId> menu;
    // Empty: the dialog manager's own class.
    std::string class_name;
    std::string caption;
    // 0 and an empty name when the template names no font (the system font).
    uint16_t point_size = 0;
    std::string font_name;
    std::vector<DialogControl> controls;

    // Nothing when the data is not a well-formed dialog template.
    static std::optional<DialogTemplate> parse(std::span<const uint8_t> data);
};

} // namespace rc
