// FreeType faces and glyph rendering for the GDI's text.
#include "gdi/font_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/codepage.h"
#include "gdi/glyph_raster.h"

namespace gdi {

namespace {

// Finds and loads the two font files, then serves measurements and glyph bitmaps for one weight
// and pixel size at a time. FontEngine owns the FreeType library, both faces and the FontInstance
// objects, which borrow a face and cache their own glyphs. Instances of one weight share a face,
// whose current size is therefore whatever was set last, and has to be set again before it is
// used. Widths and the split between ascent and descent are worked out on first request through
// the glyph cache, while the height is fixed at construction.
FT_Face face_of(void* face) {
    return static_cast<FT_Face>(face);
}

bool is_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct SizeMetrics {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
};

// Changes the size of the shared face as a side effect. FreeType gives the descender as negative
// below the baseline, hence the sign change, and adding 63 rounds up: 736 (11.5 pixels) becomes
// 799 >> 6 = 12.
SizeMetrics rounded_metrics(FT_Face ft, int pixel_size) {
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixel_size));
    // Hinted size metrics are whole pixels already (26.6 with zero fraction).
    return {static_cast<int>((ft->size->metrics.ascender + 63) >> 6),
            static_cast<int>((-ft->size->metrics.descender + 63) >> 6)};
}

constexpr const char* regular_file = "LiberationSans-Regular.ttf";
constexpr const char* bold_file = "LiberationSans-Bold.ttf";

} // namespace

std::string FontEngine::find_font_file(const std::string& file_name, std::string* searched) {
    std::vector<std::string> folders;
    // A variable that is set but empty is skipped, since it would turn the path into one at the
    // file system's root.
    if (const char* dir = std::getenv("QUILLEX_FONT_DIR"); dir && *dir)
        folders.emplace_back(dir);
    for (const char* dir :
         {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation",
          "/usr/share/fonts/liberation2", "/usr/share/fonts/liberation",
          "/usr/local/share/fonts/truetype/liberation2", "/usr/share/fonts/TTF"})
        folders.emplace_back(dir);
    for (const auto& folder : folders) {
        std::string path = folder + "/" + file_name;
        // The folder is noted before it is tried, so that a failed search can name each one. The
        // first match wins, and an empty result means none.
        if (searched) {
            if (!searched->empty())
                *searched += ", ";
            *searched += folder;
        }
        if (is_file(path))
            return path;
    }
    return {};
}

FontEngine::FontEngine() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("gdi: FreeType could not be initialised");
    m_library = library;
    auto load = [&](const char* name) -> void* {
        std::string searched;
        std::string path = find_font_file(name, &searched);
        if (path.empty())
            throw std::runtime_error(std::string("gdi: font file ") + name + " not found in " +
                                     searched + " (install the Debian package fonts-liberation2)");
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
            throw std::runtime_error("gdi: font file " + path + " cannot be loaded");
        return face;
    };
    // The destructor doesn't run when a constructor throws, so what was loaded is released here.
    // The bold face is loaded last and needs no release.
    try {
        m_regular = load(regular_file);
        m_bold = load(bold_file);
    } catch (...) {
        if (m_regular)
            FT_Done_Face(face_of(m_regular));
        FT_Done_FreeType(library);
        throw;
    }
}

FontEngine::~FontEngine() {
    // The order matters: instances borrow the faces, and FT_Done_FreeType would itself destroy
    // faces still open, leaving the calls above it with dead pointers.
    m_instances.clear();
    FT_Done_Face(face_of(m_regular));
    FT_Done_Face(face_of(m_bold));
    FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

FontInstance& FontEngine::instance(bool bold, int pixel_size) {
    if (pixel_size < 1)
        pixel_size = 1;
    if (pixel_size > 400)
        pixel_size = 400;
    // The key is made after clamping, so sizes 400 and 500 share an instance. The reference
    // returned stays valid until the engine is destroyed.
    auto key = std::make_pair(bold, pixel_size);
    auto it = m_instances.find(key);
    if (it == m_instances.end())
        it = m_instances
                 .emplace(key, std::make_unique<FontInstance>(bold ? m_bold : m_regular, bold,
                                                              pixel_size))
                 .first;
    return *it->second;
}

int FontEngine::pixel_size_for_cell(bool bold, int cell_height) {
    // The size metrics alone give a size's height: no instance is made for the sizes tried.
    FT_Face ft = face_of(bold ? m_bold : m_regular);
    // Tries sizes downwards from the cell height and stops at the first that fits. Size 1 is the
    // floor, even if its cell is taller or cell_height is zero or negative.
    int size = std::min(cell_height, 400);
    while (size > 1 && rounded_metrics(ft, size).height() > cell_height)
        --size;
    return size < 1 ? 1 : size;
}

FontInstance::FontInstance(void* face, bool bold, int pixel_size)
    : m_face(face), m_bold(bold), m_pixel_size(pixel_size) {
    const SizeMetrics metrics = rounded_metrics(face_of(face), pixel_size);
    m_ascent = metrics.ascent;
    m_descent = metrics.descent;
    m_height = metrics.height();
}

FontInstance::~FontInstance() = default;

void FontInstance::measure_cell() {
    if (m_cell_measured)
        return;
    // Set before any glyph is loaded, as max_width and measure_widths do with theirs. The loop
    // calls load_glyph because glyph() would come back here.
    m_cell_measured = true;
    // Hinting leaves the descenders shorter than the rounded-up descent: give the spare rows
    // to the ascent, where capitals' accents need them, keeping the height. These glyphs are
    // hinted in the face's own cell, the others in the cell this settles.
    int deepest = 0;
    for (unsigned char c : {'g', 'j', 'p', 'q', 'y', ','}) {
        const Glyph& g = load_glyph(c);
        // Height less top is the number of rows below the baseline: a glyph 9 high with top 7
        // reaches 2 down. With ascent 13 and descent 3, a deepest of 2 gives 14 and 2, still 16 in
        // all.
        deepest = std::max(deepest, g.height - g.top);
    }
    if (deepest > 0 && deepest < m_descent) {
        m_ascent += m_descent - deepest;
        m_descent = deepest;
    }
}

void FontInstance::measure_widths() {
    if (m_widths_measured)
        return;
    m_widths_measured = true;
    m_average_width = advance('x');
    int total = 0;
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        total += advance(c);
    for (unsigned char c = 'a'; c <= 'z'; ++c)
        total += advance(c);
    // Adding half of the 52 letters rounds to the nearest pixel: a total of 390 gives 416 / 52 =
    // 8.
    m_base_units.x = (total + 26) / 52;
    m_base_units.y = height();
}

int FontInstance::ascent() {
    measure_cell();
    return m_ascent;
}

int FontInstance::descent() {
    measure_cell();
    return m_descent;
}

int FontInstance::average_width() {
    measure_widths();
    return m_average_width;
}

BaseUnits FontInstance::base_units() {
    measure_widths();
    return m_base_units;
}

int FontInstance::max_width() {
    if (m_max_width < 0) {
        m_max_width = 0;
        // Loads and caches all 224 glyphs from 0x20 up, so the first call is costly.
        for (int c = 0x20; c < 256; ++c)
            m_max_width = std::max(m_max_width, advance(static_cast<unsigned char>(c)));
    }
    return m_max_width;
}

const Glyph& FontInstance::glyph(unsigned char byte) {
    // The cell must be settled first, because a cached glyph is never rendered again.
    measure_cell();
    return load_glyph(byte);
}

const Glyph& FontInstance::load_glyph(unsigned char byte) {
    auto& slot = m_glyphs[byte];
    if (slot)
        return *slot;
    slot = std::make_unique<Glyph>();
    FT_Face ft = face_of(m_face);
    // The faces are shared between sizes: set ours before every load.
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(m_pixel_size));
    char32_t code = codepage::to_unicode(byte);
    FT_UInt index = FT_Get_Char_Index(ft, code);
    // From 0x7F to 0x9F only bytes that map to themselves count as controls; 0x80, the euro sign
    // in cp1252, keeps its glyph.
    if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F && code == byte))
        index = 0; // control characters show as the missing-glyph box, as on the screen
    rasterise_glyph(m_face, index, CellRows{m_ascent, m_descent}, *slot);
    return *slot;
}

int FontInstance::text_width(std::string_view cp1252) {
    int width = 0;
    // A plain sum of advances without kerning, so the widths of two parts add up to that of the
    // whole, on which the underline's position in DrawText relies.
    for (char c : cp1252)
        width += advance(static_cast<unsigned char>(c));
    return width;
}

} // namespace gdi
