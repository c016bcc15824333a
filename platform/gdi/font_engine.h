// Text through FreeType: the sans-serif faces, one instance per (weight, pixel size), and
// their glyph caches. Glyphs are hinted and rendered monochrome, as crisp as screen fonts of
// the period; each pixel of a glyph is either ink or not.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gdi/gdi.h"

namespace gdi {

struct Glyph {
    int left = 0; // from the pen position to the bitmap's left column
    int top = 0;  // from the baseline up to the bitmap's top row
    int width = 0;
    int height = 0;
    int advance = 0;          // pixels
    std::vector<uint8_t> ink; // width * height, 1 where the glyph has ink
};

class FontInstance {
  public:
    FontInstance(void* face, bool bold, int pixel_size);
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    // What needs glyphs hinted is measured when first asked: a session asks few fonts for
    // all of it, and hinting a glyph costs more than drawing it.
    bool bold() const { return m_bold; }
    int pixel_size() const { return m_pixel_size; }
    int ascent();
    int descent();
    int height() const { return m_height; } // the face's own: measuring keeps the sum
    int internal_leading() const { return height() - m_pixel_size; }
    int average_width(); // width of 'x', as TEXTMETRIC says
    int max_width();     // the widest advance
    BaseUnits base_units();

    // Glyphs by cp1252 byte.
    const Glyph& glyph(unsigned char byte);
    int advance(unsigned char byte) { return glyph(byte).advance; }
    int text_width(std::string_view cp1252);

  private:
    void measure_cell();
    void measure_widths();
    const Glyph& load_glyph(unsigned char byte);

    void* m_face; // FT_Face, shared by the instances of one file
    bool m_bold;
    int m_pixel_size;
    int m_height = 0;
    int m_ascent = 0;
    int m_descent = 0;
    bool m_cell_measured = false;
    bool m_widths_measured = false;
    int m_average_width = 0;
    int m_max_width = -1; // not measured yet
    BaseUnits m_base_units;
    std::unique_ptr<Glyph> m_glyphs[256];
};

class FontEngine {
  public:
    // Loads the regular and bold faces; throws std::runtime_error naming what is missing.
    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    FontInstance& instance(bool bold, int pixel_size);
    // The pixel size whose cell height is at most cell_height (at least 1).
    int pixel_size_for_cell(bool bold, int cell_height);

    // Where a font file is looked for: $QUILLEX_FONT_DIR, then the Debian font folders.
    static std::string find_font_file(const std::string& file_name, std::string* searched);

  private:
    void* m_library = nullptr; // FT_Library
    void* m_regular = nullptr; // FT_Face
    void* m_bold = nullptr;
    std::map<std::pair<bool, int>, std::unique_ptr<FontInstance>> m_instances;
};

} // namespace gdi
