// One glyph of a face turned into screen pixels: hinted and monochrome, and an accented letter
// put together from its letter and its mark, so that at the dialog font's size the mark stays
// clear of the letter, its dots stay apart and both stay inside the text cell.
#pragma once

#include "gdi/font_engine.h"

namespace gdi {

// The rows of the text cell, counted from the baseline: ink may use rows 1..ascent above it
// and descent rows below it.
struct CellRows {
    int ascent = 0;
    int descent = 0;
};

// Rasterises glyph index of face (an FT_Face already set to its pixel size) into out. A
// composite of a letter and one mark is put together from its parts within cell; any other
// glyph is rendered as the font hints it. False (out left empty) when the face cannot load it.
bool rasterise_glyph(void* face, unsigned index, const CellRows& cell, Glyph& out);

} // namespace gdi
