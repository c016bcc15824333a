// The icons that Program Manager draws for its items: ours, drawn with lines and fills.
#pragma once

#include "win16/win16.h"

#include <string_view>

namespace progman {

constexpr int icon_size = 32;

enum class IconKind { Program, Document };

// A program for a command line whose first word names an .EXE, .COM or .BAT file.
IconKind icon_kind(std::string_view command_line);
// Draws the icon with its top left corner at (x, y).
void draw_item_icon(HDC dc, int x, int y, IconKind kind);

} // namespace progman
