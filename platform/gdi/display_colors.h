// What the display can show, and how its driver maps every colour onto that: black and white,
// the sixteen colours of the VGA, a palette of 256 of which twenty are reserved, or direct
// colour. The framebuffer holds RGB pixels, but on the first three only colours the hardware
// holds, so that a screenshot shows what the screen of that machine would have shown.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "gdi/dither_pattern.h"
#include "win16/gdi.h"

namespace gdi {

enum class DisplayKind {
    Monochrome, // 2 colours: black and white by luminance
    Sixteen,    // up to 16: the VGA's colours; other brushes dithered
    Palette,    // up to 256: twenty reserved colours, the rest realised from logical palettes
    Direct,     // more: every colour as it is
};
DisplayKind display_kind(int num_colors);

// The twenty colours a palette device reserves, in the order of the default palette: the
// first ten are hardware entries 0-9, the last ten 246-255.
std::span<const PALETTEENTRY> reserved_colors();

class DisplayColors {
  public:
    explicit DisplayColors(int num_colors);

    DisplayKind kind() const { return m_kind; }
    // How the screen presents itself to GetDeviceCaps and compatible bitmaps.
    int planes() const;
    int bits_pixel() const;

    // A pen's, the text's or a pixel's colour: the nearest reserved colour.
    uint32_t solid(uint32_t rgb) const;
    // A bitmap's pixel or a palette colour: the nearest colour the hardware holds now, which
    // on a palette device includes what palettes have realised.
    uint32_t nearest(uint32_t rgb) const;
    // A solid brush: its colour where the display has it, else a dither of reserved colours.
    BrushInk brush(uint32_t rgb) const;
    // The inverse of a pixel: the complement of its hardware index (light grey becomes dark
    // grey on the VGA), or of its RGB value on the others.
    uint32_t invert(uint32_t pixel) const;
    // A ternary raster operation (code: the operation's index byte) on three of the display's
    // pixels, worked on hardware indices where the display has them.
    uint32_t raster(unsigned code, uint32_t pattern, uint32_t source, uint32_t dest) const;

    // Palette devices: puts a logical palette's colours into the free hardware entries, one
    // each unless a reserved or realised entry holds it already. In the foreground a palette
    // first takes back the entries the palettes before it held; in the background it takes
    // only entries still free. Returns the number of hardware entries that changed; other
    // displays change nothing and answer the palette's size.
    UINT realize(std::span<const PALETTEENTRY> entries, bool background);
    // The hardware entries (256 on a palette device, 16 on the VGA, 2 on a monochrome one,
    // none for direct colour).
    std::span<const uint32_t> hardware() const {
        return {m_hardware.data(), static_cast<size_t>(m_hardware_size)};
    }

  private:
    int index_of(uint32_t pixel) const;
    void rebuild_index();

    DisplayKind m_kind;
    std::vector<uint32_t> m_reserved; // what solid colours and dithers are made of
    std::array<uint32_t, 256> m_hardware{};
    std::array<bool, 256> m_in_use{};
    int m_hardware_size = 0;
    std::unordered_map<uint32_t, int> m_index; // the first entry in use of each colour
    // Caches of the mappings, emptied when the hardware's colours change.
    mutable std::unordered_map<uint32_t, uint32_t> m_nearest;
    mutable std::unordered_map<uint32_t, uint32_t> m_solid;
    mutable std::unordered_map<uint32_t, BrushInk> m_brushes;
    // The last colour asked of nearest() and its answer: a bitmap's pixels come in runs of
    // one colour, and this spares them the hashing. No colour asked is ever kNoColour.
    static constexpr uint32_t kNoColour = 0xFFFFFFFFu;
    mutable uint32_t m_last_asked = kNoColour;
    mutable uint32_t m_last_nearest = 0;
};

} // namespace gdi
