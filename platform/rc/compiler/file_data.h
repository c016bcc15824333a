// The contents of files that a script names: text resources and icon pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rc::compiler {

enum class TextEnd { Nul, None };

// UTF-8 text to cp1252 with CR LF line ends (a line end already CR LF stays as it is), with a
// NUL after it or not. shown: the file's name in messages.
std::vector<uint8_t> convert_text_file(std::string_view utf8, const std::string& shown,
                                       TextEnd end);

// An icon picture in our text form:
//   a first line "ICON width height" (1 to 256 each), then `height` rows of `width` characters,
//   '.' for a transparent pixel or a hexadecimal digit 0-F for a colour of the sixteen-colour
//   palette (0 black, 1 dark red, 2 dark green, 3 olive, 4 navy, 5 purple, 6 teal, 7 silver,
//   8 grey, 9 red, A lime, B yellow, C blue, D fuchsia, E aqua, F white).
//   A line "MONOCHROME" may follow the rows, then `height` rows more: the icon's look on a
//   two-colour display, in '.', '0' (black) and 'F' (white) only.
//   Lines beginning with '#' are comments; blank lines are skipped.
// Returns the compiled icon resource data.
std::vector<uint8_t> compile_icon_picture(std::string_view text, const std::string& shown);

std::string read_whole_file(const std::filesystem::path& path, bool& ok);

} // namespace rc::compiler
