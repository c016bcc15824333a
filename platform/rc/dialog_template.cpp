/*
 * Decodes the bytes of a compiled dialog into a DialogTemplate. The fields are read strictly in
 * the order they were written, first the header, then each control, because nothing in the data
 * marks where a field begins. Any fault gives nullopt, never a half-filled dialog.
 */
#include "rc/dialog_template.h"

#include "rc/byte_reader.h"
#include "rc/format/blob_format.h"

namespace rc {

namespace {

struct PredefinedClass {
    uint16_t code;
    ControlClass kind;
    const char* name;
};

constexpr PredefinedClass kPredefined[] = {
    {format::kClassButton, ControlClass::Button, "button"},
    {format::kClassEdit, ControlClass::Edit, "edit"},
    {format::kClassStatic, ControlClass::Static, "static"},
    {format::kClassListBox, ControlClass::ListBox, "listbox"},
    {format::kClassScrollBar, ControlClass::ScrollBar, "scrollbar"},
    {format::kClassComboBox, ControlClass::ComboBox, "combobox"},
};

bool read_control_class(ByteReader& in, DialogControl& control) {
    auto id = in.ident();
    if (!id)
        return false;
    // The table is searched for numbers only, so a class written out by name becomes Custom even
    // if that name is "button".
    if (!id->is_number()) {
        control.kind = ControlClass::Custom;
        control.class_name = id->name();
        return true;
    }
    for (const auto& predefined : kPredefined) {
        if (predefined.code == id->number()) {
            control.kind = predefined.kind;
            control.class_name = predefined.name;
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<DialogTemplate> DialogTemplate::parse(std::span<const uint8_t> data) {
    ByteReader in(data);
    DialogTemplate dialog;
    dialog.style = in.u32();
    dialog.x = in.i16();
    dialog.y = in.i16();
    dialog.cx = in.i16();
    dialog.cy = in.i16();
    dialog.menu = in.ident();
    auto class_id = in.ident();
    if (class_id) {
        // Unlike a control, the dialog itself may give its class only by name.
        if (class_id->is_number())
            return std::nullopt;
        dialog.class_name = class_id->name();
    }
    dialog.caption = in.text();
    dialog.point_size = in.u16();
    dialog.font_name = in.text();
    uint16_t count = in.u16();
    // Testing ok() in each round ends the loop early when the count promises more controls than
    // the data holds.
    for (uint16_t i = 0; i < count && in.ok(); ++i) {
        DialogControl control;
        control.id = in.u16();
        control.style = in.u32();
        control.x = in.i16();
        control.y = in.i16();
        control.cx = in.i16();
        control.cy = in.i16();
        if (!read_control_class(in, control))
            return std::nullopt;
        // A number goes to text_id and leaves text empty; with no ident, both keep their defaults.
        auto text = in.ident();
        if (text && text->is_number())
            control.text_id = text->number();
        else if (text)
            control.text = text->name();
        dialog.controls.push_back(std::move(control));
    }
    // Bytes left over after the last control are refused just like missing ones.
    if (!in.ok() || !in.at_end())
        return std::nullopt;
    return dialog;
}

} // namespace rc
