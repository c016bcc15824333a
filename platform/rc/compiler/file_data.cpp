/*
 * Turns files named by a script into resource bytes. One path converts UTF-8 text to cp1252 with
 * CR LF line ends; the other parses a drawn icon, one character per pixel, into 32-bit pixels.
 * Both take the content already read and the name to show, and report faults as CompileError with
 * the line in that file.
 */
#include "rc/compiler/file_data.h"

#include "base/codepage.h"
#include "rc/compiler/byte_writer.h"
#include "rc/compiler/compile_error.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace rc::compiler {

namespace {

// Indexed by the pixel's hex digit: '9' gives 0xFF0000.
constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr int kMaxIconSide = 256;

int line_of_offset(std::string_view text, size_t offset) {
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

} // namespace

// Opened as binary so that line ends arrive unchanged. An empty file gives an empty string with ok
// true, so test ok and not the result.
std::string read_whole_file(const std::filesystem::path& path, bool& ok) {
    std::ifstream file(path, std::ios::binary);
    ok = static_cast<bool>(file);
    if (!ok)
        return {};
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<uint8_t> convert_text_file(std::string_view utf8, const std::string& shown,
                                       TextEnd end) {
    // The byte order mark has no cp1252 form and would fail the conversion. It holds no newline,
    // so line numbers stay right.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);
    size_t bad = 0;
    auto converted = codepage::utf8_to_cp1252(utf8, &bad);
    if (!converted)
        throw CompileError(shown, line_of_offset(utf8, bad),
                           "character not in code page 1252 (or not UTF-8)");
    std::vector<uint8_t> out;
    // Only a guess at the CRs to be added, plus a byte for the NUL; the vector grows if it falls
    // short.
    out.reserve(converted->size() + converted->size() / 16 + 1);
    for (size_t i = 0; i < converted->size(); ++i) {
        char c = (*converted)[i];
        // The position is looked up again in the UTF-8 text because offsets differ after
        // conversion, where a two-byte character becomes one.
        if (c == '\0')
            throw CompileError(shown, line_of_offset(utf8, utf8.find('\0')),
                               "a text file may not hold a NUL character");
        // Only a bare LF gains a CR: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (c == '\n' && (i == 0 || (*converted)[i - 1] != '\r'))
            out.push_back('\r');
        out.push_back(static_cast<uint8_t>(c));
    }
    if (end == TextEnd::Nul)
        out.push_back(0);
    return out;
}

// Goes line by line: the header sets the size, then come the rows of the colour look, then
// optionally MONOCHROME and as many rows again. Both looks go into the same pixel list, one after
// the other.
std::vector<uint8_t> compile_icon_picture(std::string_view text, const std::string& shown) {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    int rows = 0;
    bool monochrome = false; // reading the two-colour look
    int line_number = 0;
    int last_line = 1; // the last line that is not blank or a comment
    size_t pos = 0;
    // At pos == size one last empty line is read and skipped; the next pos lies past the end and
    // stops the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        last_line = line_number;
        // A width of 0 means the header has not been read yet.
        if (width == 0) {
            char extra = 0;
            std::string header(line);
            // The extra %c must find nothing: "ICON 32 32 x" converts three fields and is refused.
            if (std::sscanf(header.c_str(), "ICON %d %d %c", &width, &height, &extra) != 2 ||
                width < 1 || height < 1 || width > kMaxIconSide || height > kMaxIconSide)
                throw CompileError(shown, line_number,
                                   "an icon picture begins with \"ICON width height\" (1 to 256)");
            continue;
        }
        if (line == "MONOCHROME") {
            if (monochrome || rows != height)
                throw CompileError(shown, line_number,
                                   "MONOCHROME comes once, after the icon's rows");
            monochrome = true;
            // Counting starts again, so the row checks below serve the second look too.
            rows = 0;
            continue;
        }
        if (rows == height)
            throw CompileError(shown, line_number, "more rows than the icon's height");
        if (static_cast<int>(line.size()) != width)
            throw CompileError(shown, line_number,
                               "row has " + std::to_string(line.size()) + " pixels, not " +
                                   std::to_string(width));
        for (char c : line) {
            if (c == '.') {
                // A '.' is all zero, while black '0' becomes 0xFF000000, so the two stay distinct.
                pixels.push_back(0);
                continue;
            }
            int index = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                 : -1;
            if (index < 0)
                throw CompileError(shown, line_number,
                                   std::string("pixel '") + c + "' is not '.' or a colour 0-F");
            if (monochrome && index != 0 && index != 15)
                throw CompileError(shown, line_number,
                                   std::string("pixel '") + c +
                                       "' of the two-colour look is not '.', '0' or 'F'");
            pixels.push_back(0xFF000000u | kPalette[static_cast<size_t>(index)]);
        }
        ++rows;
    }
    if (width == 0)
        throw CompileError(shown, 1, "the icon picture is empty");
    // Checks whichever look came last; the first was checked at MONOCHROME.
    if (rows != height)
        throw CompileError(shown, last_line,
                           std::string(monochrome ? "the two-colour look" : "the icon") + " has " +
                               std::to_string(rows) + " rows, not " + std::to_string(height));
    // Width, height and number of looks, then the pixels: a 2 by 2 icon with one look takes 6 + 16
    // = 22 bytes.
    ByteWriter out;
    out.u16(static_cast<uint16_t>(width));
    out.u16(static_cast<uint16_t>(height));
    out.u16(monochrome ? 2 : 1);
    for (uint32_t p : pixels)
        out.u32(p);
    return out.take();
}

} // namespace rc::compiler
