// The display's colours: the hardware's entries, nearest-colour matching, brush dithers,
// inversion and raster operations on hardware indices, and palette realisation.
#include "gdi/display_colors.h"

#include <algorithm>

#include "gdi/internal.h"

namespace gdi {

namespace {

// The first ten go to hardware entries 0 to 9, the last ten to 246 to 255. The order matters to
// invert(): light grey at 7 and dark grey at 248 are complements, since 7 ^ 255 = 248.
constexpr PALETTEENTRY reserved[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// The VGA's sixteen in the order of its indices, so that the complement of an index is the
// colour's inverse (light grey 7, dark grey 8).
constexpr uint32_t vga[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The 236 entries, both ends included, that realize() may hand out.
constexpr int first_free = 10;
constexpr int last_free = 245;

uint32_t rgb_of(const PALETTEENTRY& e) {
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
}

// The squared distance, which orders colours as the true one would and needs no root.
long distance(uint32_t a, uint32_t b) {
    long dr = long((a >> 16) & 0xFF) - long((b >> 16) & 0xFF);
    long dg = long((a >> 8) & 0xFF) - long((b >> 8) & 0xFF);
    long db = long(a & 0xFF) - long(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// Weighs the channels by brightness in thousandths and splits at 128: pure red gives 255 * 299 =
// 76245 and turns black, pure green 149685 and turns white.
uint32_t black_or_white(uint32_t rgb) {
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (r * 299 + g * 587 + b * 114) >= 128 * 1000 ? 0xFFFFFF : 0x000000;
}

} // namespace

DisplayKind display_kind(int num_colors) {
    if (num_colors <= 2)
        return DisplayKind::Monochrome;
    if (num_colors <= 16)
        return DisplayKind::Sixteen;
    if (num_colors <= 256)
        return DisplayKind::Palette;
    return DisplayKind::Direct;
}

std::span<const PALETTEENTRY> reserved_colors() {
    return reserved;
}

// Fills the fixed hardware entries and marks them in use; on a Palette display the middle ones
// start free. m_reserved is gathered once, here, so solid() and brush() keep to these colours
// whatever is realised later.
DisplayColors::DisplayColors(int num_colors) : m_kind(display_kind(num_colors)) {
    switch (m_kind) {
    case DisplayKind::Monochrome:
        m_hardware_size = 2;
        m_hardware[1] = 0xFFFFFF;
        break;
    case DisplayKind::Sixteen:
        m_hardware_size = 16;
        std::copy(std::begin(vga), std::end(vga), m_hardware.begin());
        break;
    case DisplayKind::Palette:
        m_hardware_size = 256;
        for (int i = 0; i < 10; ++i) {
            m_hardware[i] = rgb_of(reserved[i]);
            m_hardware[246 + i] = rgb_of(reserved[10 + i]);
        }
        break;
    case DisplayKind::Direct:
        break;
    }
    for (int i = 0; i < m_hardware_size; ++i)
        m_in_use[i] = m_kind != DisplayKind::Palette || i < first_free || i > last_free;
    for (int i = 0; i < m_hardware_size; ++i)
        if (m_in_use[i])
            m_reserved.push_back(m_hardware[i]);
    rebuild_index();
}

// Planes times bits_pixel() gives the depth: sixteen colours are 4 planes of 1 bit.
int DisplayColors::planes() const {
    return m_kind == DisplayKind::Sixteen ? 4 : 1;
}

int DisplayColors::bits_pixel() const {
    switch (m_kind) {
    case DisplayKind::Monochrome:
    case DisplayKind::Sixteen:
        return 1;
    case DisplayKind::Palette:
        return 8;
    case DisplayKind::Direct:
        break;
    }
    return 24;
}

// Must follow every change to the hardware entries or to their use, as the remembered answers may
// no longer hold. Where two entries have the same colour, emplace keeps the first, so the lowest
// index stands for it.
void DisplayColors::rebuild_index() {
    m_index.clear();
    for (int i = 0; i < m_hardware_size; ++i)
        if (m_in_use[i])
            m_index.emplace(m_hardware[i], i);
    m_nearest.clear();
    m_solid.clear();
    m_brushes.clear();
    m_last_asked = kNoColour;
}

// Matches against the fixed colours only, so the answer does not shift when a palette is realised.
// Of two equally near, the earlier in m_reserved wins.
uint32_t DisplayColors::solid(uint32_t rgb) const {
    rgb &= 0xFFFFFF;
    switch (m_kind) {
    case DisplayKind::Monochrome:
        return black_or_white(rgb);
    case DisplayKind::Direct:
        return rgb;
    default:
        break;
    }
    if (auto it = m_solid.find(rgb); it != m_solid.end())
        return it->second;
    uint32_t best = m_reserved.front();
    for (uint32_t c : m_reserved)
        if (distance(c, rgb) < distance(best, rgb))
            best = c;
    m_solid.emplace(rgb, best);
    return best;
}

// Unlike solid(), this also considers realised colours on a Palette display. It tries the last
// question first, which suits runs of one colour, then an exact match, then earlier answers, and
// only then searches.
uint32_t DisplayColors::nearest(uint32_t rgb) const {
    rgb &= 0xFFFFFF;
    if (rgb == m_last_asked)
        return m_last_nearest;
    uint32_t best = 0;
    if (m_kind != DisplayKind::Palette) {
        best = solid(rgb);
    } else if (m_index.count(rgb)) {
        best = rgb;
    } else if (auto it = m_nearest.find(rgb); it != m_nearest.end()) {
        best = it->second;
    } else {
        best = m_hardware[0];
        // Equal distances go to the smaller colour value, so that the result does not depend on
        // the order in which m_index is walked.
        for (const auto& [colour, index] : m_index)
            if (distance(colour, rgb) < distance(best, rgb) ||
                (distance(colour, rgb) == distance(best, rgb) && colour < best))
                best = colour;
        m_nearest.emplace(rgb, best);
    }
    m_last_asked = rgb;
    m_last_nearest = best;
    return best;
}

// The pattern is mixed from the fixed colours alone, so a brush keeps its look when another
// palette is realised.
BrushInk DisplayColors::brush(uint32_t rgb) const {
    rgb &= 0xFFFFFF;
    if (m_kind == DisplayKind::Monochrome || m_kind == DisplayKind::Direct)
        return BrushInk::of(solid(rgb));
    if (auto it = m_brushes.find(rgb); it != m_brushes.end())
        return it->second;
    return m_brushes.emplace(rgb, dither_pattern(rgb, m_reserved)).first->second;
}

// Not for a Direct display: its index is empty, so at() would throw. On the others nearest()
// answers with a colour that is in the index.
int DisplayColors::index_of(uint32_t pixel) const {
    pixel &= 0xFFFFFF;
    if (auto it = m_index.find(pixel); it != m_index.end())
        return it->second;
    return m_index.at(nearest(pixel));
}

// With hardware indices the complement is taken of the index, not of the colour: light grey 7
// among sixteen becomes 7 ^ 15 = 8, dark grey. Doing it twice leads back to the same entry as long
// as the two colours are distinct in the index.
uint32_t DisplayColors::invert(uint32_t pixel) const {
    if (m_kind == DisplayKind::Monochrome || m_kind == DisplayKind::Direct)
        return ~pixel & 0xFFFFFF;
    return m_hardware[static_cast<size_t>(index_of(pixel) ^ (m_hardware_size - 1))];
}

uint32_t DisplayColors::raster(unsigned code, uint32_t pattern, uint32_t source,
                               uint32_t dest) const {
    // apply_rop3 is given the operation code in bits 16 to 23.
    const DWORD rop = DWORD{code & 0xFF} << 16;
    switch (m_kind) {
    case DisplayKind::Monochrome:
        return black_or_white(detail::apply_rop3(rop, pattern, source, dest));
    case DisplayKind::Direct:
        return detail::apply_rop3(rop, pattern, source, dest);
    default:
        break;
    }
    switch (code & 0xFF) {
    // Plain copies return the colour as it came, with no lookup of an index.
    case 0xCC:
        return source;
    case 0xF0:
        return pattern;
    case 0x55:
        return invert(dest);
    default:
        break;
    }
    // The operation works on whole 32-bit values, so a complement sets the high bits too; the mask
    // brings the result back into the table. XOR of red 9 with white 15 gives 6, teal, and XOR
    // with 9 again restores 15.
    const uint32_t mask = static_cast<uint32_t>(m_hardware_size - 1);
    uint32_t index = detail::apply_rop3(rop, static_cast<uint32_t>(index_of(pattern)),
                                        static_cast<uint32_t>(index_of(source)),
                                        static_cast<uint32_t>(index_of(dest))) &
                     mask;
    return m_hardware[index];
}

// In the foreground the palette first releases all the free range; in the background it keeps what
// others hold and takes only entries left over. Returns how many entries in that range are in use
// and are new or differ from before: realising the same palette again in the foreground gives 0.
// Without a hardware palette it returns the number of entries passed.
UINT DisplayColors::realize(std::span<const PALETTEENTRY> entries, bool background) {
    if (m_kind != DisplayKind::Palette)
        return static_cast<UINT>(entries.size());
    const std::array<uint32_t, 256> before = m_hardware;
    const std::array<bool, 256> used_before = m_in_use;
    if (!background) {
        for (int i = first_free; i <= last_free; ++i)
            m_in_use[i] = false;
        // The released colours must leave the index before the loop, or an entry could be matched
        // to one that is no longer held.
        rebuild_index();
    }
    int next = first_free;
    for (const PALETTEENTRY& e : entries) {
        if (e.peFlags & PC_EXPLICIT)
            continue; // names a hardware entry; takes none
        const uint32_t rgb = rgb_of(e);
        // An entry normally shares a hardware entry of the same colour; these two flags demand one
        // of its own.
        const bool collapse = !(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED));
        if (collapse && m_index.count(rgb))
            continue;
        while (next <= last_free && m_in_use[next])
            ++next;
        if (next > last_free)
            break; // the rest map to the nearest colour held
        m_hardware[next] = rgb;
        m_in_use[next] = true;
        m_index.emplace(rgb, next);
    }
    // Colours just added may be nearer than the answers remembered so far.
    rebuild_index();
    UINT changed = 0;
    for (int i = first_free; i <= last_free; ++i)
        if (m_in_use[i] && (!used_before[i] || before[i] != m_hardware[i]))
            ++changed;
    return changed;
}

} // namespace gdi
