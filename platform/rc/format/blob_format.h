// The layout of a compiled resource blob, shared by the compiler that writes it and the reader
// that the platform links. All numbers are little-endian and nothing is aligned.
//
//   blob     := "QXRC" u16:version(1) u16:0 u32:count entry*count
//   entry    := ident:type ident:name u32:size byte*size
//   ident    := u8:0                         nothing (no menu, no class)
//             | u8:1 u16:number              a numbered type, name, class or text
//             | u8:2 text                    a name
//   text     := u16:length byte*length       cp1252, no terminator
//
// The data of the types that the platform interprets:
//   strings (6)      one block per sixteen ids, named (id / 16) + 1: text*16 for the ids
//                    16 * (name - 1) onwards; an id without a string has an empty text
//   dialog (5)       u32:style i16:x i16:y i16:cx i16:cy ident:menu ident:class text:caption
//                    u16:point_size text:font_name u16:count control*count
//                    (point size 0 and an empty name when the template names no font)
//   control          u16:id u32:style i16:x i16:y i16:cx i16:cy ident:class ident:text
//                    class: u16 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
//                    0x84 scroll bar, 0x85 combo box; or a registered class's name.
//                    text: the text, or a number where an icon control names its icon
//   menu (4)         u16:count item*count
//   item             u8:kind (0 command, 1 popup, 2 separator) u16:flags u16:id text
//                    [popup: u16:count item*count]
//   accelerators (9) u16:count (u8:flags u16:key u16:command)*count
//   icon (3)         u16:width u16:height u16:looks (1, or 2 with the look for a two-colour
//                    display) u32*(width*height*looks): 0xAARRGGBB, alpha 0 or 255
//   anything else    the bytes as compiled
#pragma once

#include <cstdint>

namespace rc::format {

inline constexpr char kMagic[4] = {'Q', 'X', 'R', 'C'};
inline constexpr uint16_t kVersion = 1;

enum class IdentKind : uint8_t { None = 0, Number = 1, Name = 2 };

enum class MenuItemKind : uint8_t { Command = 0, Popup = 1, Separator = 2 };

// Numbered resource types, as the Windows interface numbers them.
inline constexpr uint16_t kTypeCursor = 1;
inline constexpr uint16_t kTypeBitmap = 2;
inline constexpr uint16_t kTypeIcon = 3;
inline constexpr uint16_t kTypeMenu = 4;
inline constexpr uint16_t kTypeDialog = 5;
inline constexpr uint16_t kTypeString = 6;
inline constexpr uint16_t kTypeAccelerator = 9;
inline constexpr uint16_t kTypeRcData = 10;

inline constexpr uint16_t kStringsPerBlock = 16;

// Predefined control classes in a dialog template.
inline constexpr uint16_t kClassButton = 0x80;
inline constexpr uint16_t kClassEdit = 0x81;
inline constexpr uint16_t kClassStatic = 0x82;
inline constexpr uint16_t kClassListBox = 0x83;
inline constexpr uint16_t kClassScrollBar = 0x84;
inline constexpr uint16_t kClassComboBox = 0x85;

} // namespace rc::format
