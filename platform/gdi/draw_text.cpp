// DrawText: text laid out in a rectangle (alignment, line and word breaks, & mnemonics), as
// static controls, buttons and message boxes show their texts.
#include <cstring>
#include <string>
#include <vector>

#include "gdi/internal.h"

using namespace gdi;
using namespace gdi::detail;

namespace {

// Breaks a text into lines, measures them, then either reports the rectangle they need or paints
// them one below the other. DrawText expands tabs first, then cuts the text at line ends, strips
// the & prefixes and hands each paragraph to wrap when word breaks are asked for. The steps pass
// on Line values, whose underline index must keep pointing at the same character when a paragraph
// is split. Wrapping and measuring both add up advances of the one font, so they agree on what
// fits.
struct Line {
    std::string text;
    int underline = -1; // index into text of the mnemonic character, -1 for none
};

// Removes & prefixes: "&x" shows x underlined, "&&" shows one &, a final & shows nothing.
Line strip_prefixes(std::string_view source, bool keep) {
    Line line;
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (!keep && c == '&') {
            if (i + 1 >= source.size())
                break;
            ++i;
            // Only the first mnemonic is kept. The index is the length before the character is
            // appended: "E&xit" becomes "Exit" with underline 1.
            if (source[i] != '&' && line.underline < 0)
                line.underline = static_cast<int>(line.text.size());
        }
        line.text += source[i];
    }
    return line;
}

std::string expand_tabs(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') {
            // A tab adds at least one space, so "ab\tc" puts c at index 8, and a tab already at
            // index 8 moves on to 16.
            do
                out += ' ';
            while (out.size() % 8 != 0);
        } else {
            out += c;
        }
    }
    return out;
}

// Splits a paragraph into lines no wider than width, at spaces where it can, inside a
// word that alone is too wide.
void wrap(const Line& paragraph, int width, FontInstance& font, std::vector<Line>& lines) {
    const std::string& t = paragraph.text;
    auto push = [&](size_t from, size_t to) {
        while (to > from && t[to - 1] == ' ')
            --to;
        Line line;
        line.text = t.substr(from, to - from);
        // The index is rebased to the piece that holds the mnemonic; the other pieces keep -1.
        int u = paragraph.underline;
        if (u >= static_cast<int>(from) && u < static_cast<int>(to))
            line.underline = u - static_cast<int>(from);
        lines.push_back(std::move(line));
    };
    // An empty paragraph still yields a line, so blank lines keep their height.
    if (t.empty()) {
        lines.push_back(paragraph);
        return;
    }
    size_t start = 0;
    while (start < t.size()) {
        int used = 0;
        size_t end = start;
        while (end < t.size()) {
            int w = font.advance(static_cast<unsigned char>(t[end]));
            // The first character is taken whatever its width, so that start moves on even when
            // the rectangle is narrower than one character.
            if (end > start && used + w > width)
                break;
            used += w;
            ++end;
        }
        if (end == t.size()) {
            push(start, end);
            break;
        }
        size_t cut = end; // inside a word that is wider than the line on its own
        if (t[end] != ' ') {
            size_t space = t.rfind(' ', end);
            // A space at start itself would give an empty piece. With advances of 10 and a width
            // of 50, "one two" stops at index 5, finds the space at 3 and gives "one" and "two".
            if (space != std::string::npos && space > start)
                cut = space;
        }
        push(start, cut);
        start = cut;
        while (start < t.size() && t[start] == ' ')
            ++start;
    }
}

} // namespace

int DrawText(HDC dc_handle, LPCSTR text, int count, RECT* rect, UINT format) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !text || !rect)
        return 0;
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    std::string_view source(text, static_cast<size_t>(count));
    std::string expanded;
    if (format & DT_EXPANDTABS) {
        expanded = expand_tabs(source);
        source = expanded;
    }
    FontInstance& font = dc_font(*dc);
    bool keep_prefix = (format & DT_NOPREFIX) != 0;
    int width = rect->right - rect->left;

    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(strip_prefixes(source, keep_prefix));
    } else {
        size_t start = 0;
        // The pass at i == size closes the last paragraph, so an empty text gives one empty line
        // and a final line end adds one.
        for (size_t i = 0; i <= source.size(); ++i) {
            bool end = i == source.size();
            if (!end && source[i] != '\r' && source[i] != '\n')
                continue;
            Line paragraph = strip_prefixes(source.substr(start, i - start), keep_prefix);
            if (format & DT_WORDBREAK)
                wrap(paragraph, width, font, lines);
            else
                lines.push_back(std::move(paragraph));
            if (!end && source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }

    int line_height = font.height();
    int total = line_height * static_cast<int>(lines.size());
    int max_width = 0;
    for (const Line& l : lines)
        max_width = std::max(max_width, font.text_width(l.text));

    // Left and top stay as they are and nothing is painted; right follows the widest line, not the
    // width given.
    if (format & DT_CALCRECT) {
        rect->right = static_cast<int16_t>(rect->left + max_width);
        rect->bottom = static_cast<int16_t>(rect->top + total);
        return total;
    }

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - line_height) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - line_height;
    }
    const RECT* limit = (format & DT_NOCLIP) ? nullptr : rect;
    uint32_t background = resolve_color(*dc, dc->attr.bk_color);
    for (const Line& l : lines) {
        int w = font.text_width(l.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        // The background must go down before the glyphs, which it would otherwise cover. Both
        // rectangles are converted to device coordinates before they are intersected.
        if (dc->attr.bk_mode == OPAQUE && w > 0) {
            DeviceRect cell = to_device(*dc, x, y, x + w, y + line_height);
            if (limit) {
                DeviceRect c = to_device(*dc, limit->left, limit->top, limit->right, limit->bottom);
                cell = {std::max(cell.left, c.left), std::max(cell.top, c.top),
                        std::min(cell.right, c.right), std::min(cell.bottom, c.bottom)};
            }
            fill_device(*dc, cell, background);
        }
        draw_glyphs(*dc, x, y, l.text, limit);
        if (l.underline >= 0) {
            int ux = x + font.text_width(
                             std::string_view(l.text).substr(0, static_cast<size_t>(l.underline)));
            int uw =
                font.advance(static_cast<unsigned char>(l.text[static_cast<size_t>(l.underline)]));
            draw_underline(*dc, ux, y, uw, limit);
        }
        y += line_height;
    }
    return total;
}
