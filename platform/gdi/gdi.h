// The GDI layer's state and the internal calls that USER and the front-ends use: the screen,
// the system colours, the object table, device contexts on any surface, and font metrics.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "gdi/display_colors.h"
#include "gdi/surface.h"
#include "win16/gdi.h"
#include "win16/types.h"

namespace base {
struct MachineConfig;
}

namespace gdi {

class FontEngine;
class ObjectTable;
struct Dc;

constexpr int system_color_count = 21;

// The dialog base units of a font: x pixels = du * x / 4, y pixels = du * y / 8.
struct BaseUnits {
    int x = 0; // average width of "A".."Z" and "a".."z", rounded
    int y = 0; // the font's height
};

class Gdi {
  public:
    // The screen takes its size and colour count from the machine. Both constructors throw
    // std::runtime_error when the font files cannot be found or loaded.
    explicit Gdi(const base::MachineConfig& machine);
    Gdi(int screen_width, int screen_height, int num_colors); // a bare screen, for tests
    ~Gdi();
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;

    Surface& screen() { return m_screen; }
    int num_colors() const { return m_num_colors; } // what NUMCOLORS reports
    bool monochrome() const { return m_colors.kind() == DisplayKind::Monochrome; }
    // What the display shows of each colour: solid, dithered, inverted, realised.
    DisplayColors& colors() { return m_colors; }
    const DisplayColors& colors() const { return m_colors; }

    // The framebuffer value of a COLORREF drawn solid (a pen, text): the nearest colour the
    // display reserves (black or white on a two-colour display). Palette colours need a DC:
    // see resolve_color.
    uint32_t to_pixel(COLORREF color) const;
    // How the display paints a brush of that colour: solid, or dithered where it lacks it.
    BrushInk brush_ink(COLORREF color) const { return m_colors.brush(rgb_of(color)); }
    // A framebuffer pixel as a COLORREF, and the RGB pixel value of a COLORREF's colour.
    static COLORREF to_colorref(uint32_t pixel);
    static uint32_t rgb_of(COLORREF color) {
        return (uint32_t{GetRValue(color)} << 16) | (uint32_t{GetGValue(color)} << 8) |
               GetBValue(color);
    }

    COLORREF sys_color(int index) const;
    void set_sys_color(int index, COLORREF color);
    HBRUSH sys_color_brush(int index) const;

    ObjectTable& objects() { return *m_objects; }
    HGDIOBJ stock_object(int index) const; // 0 for an index that names none
    HBITMAP default_bitmap() const { return m_stock[default_bitmap_slot]; } // a memory DC's first
    // Keeps an object alive while a DC (or a saved DC state) has it selected.
    void hold(HGDIOBJ object);
    void drop(HGDIOBJ object);
    FontEngine& fonts() { return *m_fonts; }

    // Device contexts. origin: where logical (0,0) lies on the surface; clip: the drawable
    // rectangle in surface coordinates (cut to the surface). The surface must outlive the DC.
    HDC create_dc(Surface& target, POINT origin, RECT clip);
    void release_dc(HDC dc);
    // Moves an existing DC (a window that moved or was resized between paints).
    void set_dc_geometry(HDC dc, POINT origin, RECT clip);
    Dc* dc(HDC handle); // nullptr for an unknown handle
    size_t dc_count() const { return m_dcs.size(); }

  private:
    void init_system_colors();
    void init_stock_objects();
    HDC allocate_dc_handle();

    Surface m_screen;
    int m_num_colors = 16;
    DisplayColors m_colors;
    std::array<COLORREF, system_color_count> m_sys_colors{};
    std::array<HBRUSH, system_color_count> m_sys_brushes{};
    static constexpr int default_bitmap_slot = 9; // an index no stock object uses
    std::array<HGDIOBJ, 17> m_stock{};
    std::unique_ptr<FontEngine> m_fonts;
    std::unique_ptr<ObjectTable> m_objects;
    std::map<HDC, std::unique_ptr<Dc>> m_dcs;
    HDC m_next_dc = 0x4000;
};

// The current GDI of the session; calling it with none installed is a programming error.
Gdi& gdi();
bool has_gdi();

// Installs a GDI as the current one for the scope's lifetime, then restores the previous.
class GdiScope {
  public:
    explicit GdiScope(Gdi& gdi);
    ~GdiScope();
    GdiScope(const GdiScope&) = delete;
    GdiScope& operator=(const GdiScope&) = delete;

  private:
    Gdi* m_previous;
};

// Shorthands on the current GDI.
HDC create_dc(Surface& target, POINT origin, RECT clip);
void release_dc(HDC dc);
// A DC on the whole screen (GetDC of no window).
HDC create_screen_dc();

// The font that a dialog template names ("Helv", 8 points); bold for the System font.
// The handle belongs to the caller (DeleteObject).
HFONT create_point_font(const char* face, int points, bool bold);
BaseUnits base_units(HFONT font);
// The base units of the System font, which dialogs without a FONT statement use.
BaseUnits system_base_units();

} // namespace gdi
