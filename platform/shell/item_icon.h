// The icons that Program Manager draws for its items: the icon of the program an item starts,
// from its program file, or ours, drawn with lines and fills, for a document or a program
// without one.
#pragma once

#include "shell/program_groups.h"
#include "win16/win16.h"

#include <string>
#include <string_view>

namespace progman {

constexpr int icon_size = 32;

enum class IconKind { Program, Document };

// A program for a command line whose first word names an .EXE, .COM or .BAT file.
IconKind icon_kind(std::string_view command_line);
// The icon an item shows from a program file (ExtractIcon): the one its icon path and index
// name, else the first of the program its command line starts; 0 when the item names a
// document or a program without one. The caller destroys it.
HICON load_item_icon(const shell::ProgramItem& item);
// Draws the item's icon with its top left corner at (x, y): the program's own when it has
// one, else ours of the kind.
void draw_item_icon(HDC dc, int x, int y, HICON program_icon, IconKind kind);

} // namespace progman
