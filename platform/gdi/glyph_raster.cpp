// Glyph rasterising. A font's accented capitals are composites of the letter and a mark placed
// by the outline's own instructions; at 11 pixels those put the two dots of Ö on one row and
// the ring of Å on the apex. Here the mark and the letter are rendered apart, as a screen
// font's designer would draw them: one blank row between them, both within the cell.
#include "gdi/glyph_raster.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace gdi {

namespace {

FT_Face face_of(void* face) {
    return static_cast<FT_Face>(face);
}

bool render_plain(FT_Face ft, FT_UInt index, Glyph& out) {
    if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return false;
    FT_GlyphSlot g = ft->glyph;
    out.advance = static_cast<int>((g->advance.x + 32) >> 6);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.width = static_cast<int>(g->bitmap.width);
    out.height = static_cast<int>(g->bitmap.rows);
    out.ink.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = g->bitmap.buffer + y * g->bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            bool on = g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                          ? (row[x >> 3] >> (7 - (x & 7))) & 1
                          : row[x] >= 128;
            out.ink[static_cast<size_t>(y) * out.width + x] = on ? 1 : 0;
        }
    }
    return true;
}

// A glyph's pixels as rows of ink, with levels counted from the baseline: level 0 is the row
// just above it, -1 the row just below.
struct Ink {
    int left = 0;
    int top_level = 0; // level of rows.front()
    int width = 0;
    std::vector<std::vector<uint8_t>> rows;

    int bottom_level() const { return top_level - static_cast<int>(rows.size()) + 1; }
    int height() const { return static_cast<int>(rows.size()); }
};

// Without its blank rows, so that the levels are those of the ink itself.
Ink ink_of(const Glyph& g) {
    Ink ink;
    ink.left = g.left;
    ink.width = g.width;
    int first = -1, last = -1;
    for (int y = 0; y < g.height; ++y) {
        auto begin = g.ink.begin() + static_cast<long>(y) * g.width;
        if (std::find(begin, begin + g.width, 1) != begin + g.width) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    if (first < 0)
        return ink;
    ink.top_level = g.top - 1 - first;
    for (int y = first; y <= last; ++y) {
        auto begin = g.ink.begin() + static_cast<long>(y) * g.width;
        ink.rows.emplace_back(begin, begin + g.width);
    }
    return ink;
}

// Takes a row out of the picture where one repeats its neighbour (a stem, the apex of A), so
// that the shape keeps its look; from_top says which end to look from first. Where no row
// repeats, the row at that end goes. The levels are the caller's to set again.
bool drop_row(Ink& ink, bool from_top) {
    int h = ink.height();
    if (h <= 1)
        return false;
    int drop = from_top ? 0 : h - 1;
    for (int step = 0; step + 1 < h; ++step) {
        int i = from_top ? step : h - 2 - step;
        if (ink.rows[i] == ink.rows[i + 1]) {
            drop = from_top ? i : i + 1;
            break;
        }
    }
    ink.rows.erase(ink.rows.begin() + drop);
    return true;
}

bool repeats_a_row(const Ink& ink) {
    for (int i = 0; i + 1 < ink.height(); ++i)
        if (ink.rows[i] == ink.rows[i + 1])
            return true;
    return false;
}

// Where the mark goes above the letter: at its own place unless that leaves no blank row
// above the letter or leaves the cell. When both cannot be had, the letter gives up a
// repeated row (the apex of A under a ring), keeping its foot on the baseline, and then the
// mark its rows furthest from the letter.
void place_above(Ink& letter, Ink& mark, const CellRows& cell) {
    const int cell_top = cell.ascent - 1;
    auto room = [&] { return cell_top - (letter.top_level + 2) + 1; };
    while (mark.height() > room() && repeats_a_row(letter)) {
        int bottom = letter.bottom_level();
        drop_row(letter, true);
        letter.top_level = bottom + letter.height() - 1;
    }
    while (mark.height() > room() && room() > 0 && drop_row(mark, true)) {
    }
    int bottom = std::max(mark.bottom_level(), letter.top_level + 2);
    bottom = std::min(bottom, cell_top - mark.height() + 1);
    mark.top_level = bottom + mark.height() - 1;
}

// Where the mark hangs below the letter (a cedilla): at its own place, moved up to the cell's
// bottom but not into the letter, and cut to the rows that fit.
void place_below(const Ink& letter, Ink& mark, const CellRows& cell) {
    const int cell_bottom = -cell.descent;
    int highest = letter.bottom_level() - 1;
    if (mark.bottom_level() < cell_bottom)
        mark.top_level = std::min(highest, mark.top_level + (cell_bottom - mark.bottom_level()));
    while (mark.bottom_level() < cell_bottom && drop_row(mark, false)) {
    }
}

Glyph glyph_of(const Ink& a, const Ink& b, int advance) {
    Glyph out;
    out.advance = advance;
    if (a.rows.empty() && b.rows.empty())
        return out;
    int left = std::min(a.left, b.left);
    int right = std::max(a.left + a.width, b.left + b.width);
    int top = std::max(a.top_level, b.top_level);
    int bottom = std::min(a.bottom_level(), b.bottom_level());
    out.left = left;
    out.top = top + 1;
    out.width = right - left;
    out.height = top - bottom + 1;
    out.ink.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (const Ink* part : {&a, &b})
        for (int r = 0; r < part->height(); ++r)
            for (int x = 0; x < part->width; ++x)
                if (part->rows[r][x]) {
                    int y = top - (part->top_level - r);
                    out.ink[static_cast<size_t>(y) * out.width + (part->left - left + x)] = 1;
                }
    return out;
}

struct Parts {
    FT_UInt letter = 0;
    FT_UInt mark = 0;
    FT_Pos mark_dx = 0; // font units
    FT_Pos mark_dy = 0;
};

// A composite of exactly a letter at the origin and a mark moved by x/y values, unscaled.
bool parts_of(FT_Face ft, FT_UInt index, Parts& parts) {
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_RECURSE) != 0)
        return false;
    FT_GlyphSlot g = ft->glyph;
    if (g->format != FT_GLYPH_FORMAT_COMPOSITE || g->num_subglyphs != 2)
        return false;
    constexpr FT_UInt transformed =
        FT_SUBGLYPH_FLAG_SCALE | FT_SUBGLYPH_FLAG_XY_SCALE | FT_SUBGLYPH_FLAG_2X2;
    FT_Int at[2][2]{};
    FT_Int component[2]{};
    for (FT_UInt i = 0; i < 2; ++i) {
        FT_UInt flags = 0;
        FT_Matrix matrix{};
        if (FT_Get_SubGlyph_Info(g, i, &component[i], &flags, &at[i][0], &at[i][1], &matrix) != 0)
            return false;
        if (!(flags & FT_SUBGLYPH_FLAG_ARGS_ARE_XY_VALUES) || (flags & transformed))
            return false;
    }
    if (at[0][0] != 0 || at[0][1] != 0)
        return false;
    parts = {static_cast<FT_UInt>(component[0]), static_cast<FT_UInt>(component[1]), at[1][0],
             at[1][1]};
    return true;
}

int to_pixels(FT_Pos units, FT_Fixed scale) {
    return static_cast<int>((FT_MulFix(units, scale) + 32) >> 6);
}

} // namespace

bool rasterise_glyph(void* face, unsigned index, const CellRows& cell, Glyph& out) {
    FT_Face ft = face_of(face);
    Parts parts;
    if (!parts_of(ft, index, parts))
        return render_plain(ft, index, out);
    // The advance is the composite's, as measured text has always had it.
    Glyph whole;
    if (!render_plain(ft, index, whole))
        return false;
    Glyph letter_glyph, mark_glyph;
    if (!render_plain(ft, parts.letter, letter_glyph) || !render_plain(ft, parts.mark, mark_glyph))
        return render_plain(ft, index, out);
    Ink letter = ink_of(letter_glyph);
    Ink mark = ink_of(mark_glyph);
    if (letter.rows.empty() || mark.rows.empty()) {
        out = whole;
        return true;
    }
    mark.left += to_pixels(parts.mark_dx, ft->size->metrics.x_scale);
    mark.top_level += to_pixels(parts.mark_dy, ft->size->metrics.y_scale);
    int letter_middle = letter.top_level + letter.bottom_level();
    int mark_middle = mark.top_level + mark.bottom_level();
    if (mark_middle > letter_middle)
        place_above(letter, mark, cell);
    else
        place_below(letter, mark, cell);
    out = glyph_of(letter, mark, whole.advance);
    return true;
}

} // namespace gdi
