// The GDI state object: screen, system colours, stock objects, DCs and the current instance.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "base/machine_config.h"
#include "gdi/internal.h"

namespace gdi {

namespace {

// Keeps the state behind the drawing calls and the pointer that says which Gdi they act on.
// Building a Gdi makes the stock objects and the system colours with their brushes, then paints
// the screen in the background colour. Objects and DCs live in tables keyed by handle; a DC stores
// object handles, and hold and drop count how often an object is selected. The free functions
// reach the state through gdi(), so a GdiScope has to be alive before they are called.
Gdi* g_current = nullptr;

// The colours of a freshly installed Windows 3.1.
constexpr COLORREF default_colors[system_color_count] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(192, 192, 192), // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(255, 255, 255), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(255, 255, 255), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
};

// A monochrome display's scheme: greys have no solid colour there, so button shadows turn
// black and grey text is 0 (the painter greys such text with a dot pattern instead).
constexpr COLORREF mono_colors[system_color_count] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255),
};

constexpr int dialog_point_size = 8;
constexpr int system_font_cell = 16; // the System font's height on a VGA screen

} // namespace

Gdi::Gdi(const base::MachineConfig& machine)
    : Gdi(machine.screen_width, machine.screen_height, machine.colors) {}

// The order in the body matters: the stock objects need the font engine and object table, and the
// final fill reads m_sys_colors. That fill also replaces the first background, which took the
// colour default even when the display is monochrome.
Gdi::Gdi(int screen_width, int screen_height, int num_colors)
    : m_screen(screen_width, screen_height, default_colors[COLOR_BACKGROUND] & 0xFFFFFF),
      m_num_colors(num_colors), m_colors(num_colors), m_fonts(std::make_unique<FontEngine>()),
      m_objects(std::make_unique<ObjectTable>()) {
    init_stock_objects();
    init_system_colors();
    m_screen.fill(to_pixel(m_sys_colors[COLOR_BACKGROUND]));
}

// Clears the current pointer only if it names this object, so destroying one Gdi leaves another
// that is installed in place.
Gdi::~Gdi() {
    if (g_current == this)
        g_current = nullptr;
}

void Gdi::init_stock_objects() {
    // The true marks the object as stock, which makes ObjectTable::remove refuse it; its handle
    // therefore stays good for the life of the table.
    auto add = [&](int index, ObjectData data) {
        m_stock[index] = m_objects->add(std::move(data), true);
    };
    add(WHITE_BRUSH, Brush{false, RGB(255, 255, 255)});
    add(LTGRAY_BRUSH, Brush{false, RGB(192, 192, 192)});
    add(GRAY_BRUSH, Brush{false, RGB(128, 128, 128)});
    add(DKGRAY_BRUSH, Brush{false, RGB(64, 64, 64)});
    add(BLACK_BRUSH, Brush{false, RGB(0, 0, 0)});
    // The first field makes the brush hollow: brush_ink returns false for it, whatever its colour.
    add(NULL_BRUSH, Brush{true, 0});
    add(WHITE_PEN, Pen{PS_SOLID, 1, RGB(255, 255, 255)});
    add(BLACK_PEN, Pen{PS_SOLID, 1, RGB(0, 0, 0)});
    add(NULL_PEN, Pen{PS_NULL, 1, 0});
    auto font = [&](int index, const char* face, bool bold, int pixel_size) {
        Font f;
        // The font keeps a plain pointer to an instance owned by the engine, and its log records
        // the height that instance really has, not the pixel size asked for.
        f.instance = &m_fonts->instance(bold, pixel_size);
        f.log.lfHeight = static_cast<int16_t>(f.instance->height());
        f.log.lfWeight = static_cast<int16_t>(bold ? FW_BOLD : FW_NORMAL);
        f.log.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::snprintf(f.log.lfFaceName, sizeof f.log.lfFaceName, "%s", face);
        add(index, f);
    };
    int system_size = m_fonts->pixel_size_for_cell(true, system_font_cell);
    // Points to pixels at 96 dots per inch, where adding half of 72 rounds to the nearest: (8 * 96
    // + 36) / 72 = 804 / 72, which gives 11.
    int helv_size = (dialog_point_size * 96 + 36) / 72;
    // No fixed-pitch face is loaded: the fixed fonts fall back to the sans-serif.
    font(OEM_FIXED_FONT, "Terminal", false, helv_size);
    font(ANSI_FIXED_FONT, "Courier", false, helv_size);
    font(ANSI_VAR_FONT, "Helv", false, helv_size);
    font(SYSTEM_FONT, "System", true, system_size);
    font(DEVICE_DEFAULT_FONT, "System", true, system_size);
    font(SYSTEM_FIXED_FONT, "Fixedsys", true, system_size);
    add(default_bitmap_slot, Bitmap{std::make_unique<Surface>(1, 1, 0xFFFFFF), 1, 1});
    // The entries are copied, so the stock palette owns its colours. dc_palette falls back on this
    // palette.
    std::span<const PALETTEENTRY> reserved = reserved_colors();
    add(DEFAULT_PALETTE, Palette{std::vector<PALETTEENTRY>(reserved.begin(), reserved.end())});
}

// Each system colour gets its own stock brush, so that set_sys_color can later recolour the brush
// without giving out a new handle.
void Gdi::init_system_colors() {
    for (int i = 0; i < system_color_count; ++i) {
        COLORREF color = default_colors[i];
        if (monochrome())
            color = mono_colors[i];
        m_sys_colors[i] = color;
        m_sys_brushes[i] = m_objects->add(Brush{false, color}, true);
    }
}

HGDIOBJ Gdi::stock_object(int index) const {
    if (index < 0 || index >= static_cast<int>(m_stock.size()))
        return 0;
    return m_stock[index];
}

uint32_t Gdi::to_pixel(COLORREF color) const {
    return m_colors.solid(rgb_of(color));
}

// A pixel holds red in its high byte and a COLORREF holds it in its low one, so the bytes swap
// ends: pixel 0x000080, dark blue, becomes 0x800000.
COLORREF Gdi::to_colorref(uint32_t pixel) {
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8),
               static_cast<BYTE>(pixel));
}

COLORREF Gdi::sys_color(int index) const {
    if (index < 0 || index >= system_color_count)
        return 0;
    return m_sys_colors[index];
}

void Gdi::set_sys_color(int index, COLORREF color) {
    if (index < 0 || index >= system_color_count)
        return;
    m_sys_colors[index] = color & 0xFFFFFF;
    // The brush changes in place, so handles already given out by sys_color_brush paint the new
    // colour from now on. Pixels already on the screen stay as they are.
    if (Brush* brush = m_objects->get<Brush>(m_sys_brushes[index]))
        brush->color = color & 0xFFFFFF;
}

HBRUSH Gdi::sys_color_brush(int index) const {
    if (index < 0 || index >= system_color_count)
        return 0;
    return m_sys_brushes[index];
}

// Handles run from 0x4000 to 0x7FFF and then wrap, so a released one is not given out again until
// the counter comes round. The 0x4000 tries cover the range once; 0 means that every handle is
// taken.
HDC Gdi::allocate_dc_handle() {
    for (int tries = 0; tries < 0x4000; ++tries) {
        HDC h = m_next_dc;
        m_next_dc = m_next_dc >= 0x7FFF ? 0x4000 : static_cast<HDC>(m_next_dc + 1);
        if (!m_dcs.count(h))
            return h;
    }
    return 0;
}

void Gdi::hold(HGDIOBJ object) {
    if (GdiObject* o = m_objects->find(object))
        ++o->selected;
}

// The count stops at zero, and a handle no longer in the table is ignored.
void Gdi::drop(HGDIOBJ object) {
    if (GdiObject* o = m_objects->find(object); o && o->selected > 0)
        --o->selected;
}

static void select_defaults(Gdi& g, Dc& dc) {
    dc.attr.brush = g.stock_object(WHITE_BRUSH);
    dc.attr.pen = g.stock_object(BLACK_PEN);
    dc.attr.font = g.stock_object(SYSTEM_FONT);
    dc.attr.palette = g.stock_object(DEFAULT_PALETTE);
    // Each handle put into a DC's attributes counts as one selection, which release_dc gives back.
    for (HGDIOBJ h : {dc.attr.brush, dc.attr.pen, dc.attr.font, dc.attr.palette})
        g.hold(h);
}

// The DC keeps only a pointer to target, so the surface must outlive it. The handle is taken
// first, so that running out of them leaves no object held.
HDC Gdi::create_dc(Surface& target, POINT origin, RECT clip) {
    HDC h = allocate_dc_handle();
    if (!h)
        return 0;
    auto dc = std::make_unique<Dc>();
    dc->target = &target;
    select_defaults(*this, *dc);
    m_dcs.emplace(h, std::move(dc));
    // This looks the DC up by handle, so it has to come after the emplace.
    set_dc_geometry(h, origin, clip);
    return h;
}

void Gdi::set_dc_geometry(HDC handle, POINT origin, RECT clip) {
    Dc* d = dc(handle);
    if (!d)
        return;
    d->origin = origin;
    RECT bounds = gdi::make_rect(0, 0, d->target->width(), d->target->height());
    // Cutting the clip to the surface is what keeps drawing in bounds: the fill and pixel helpers
    // test against the clip alone before they write to a row.
    d->base_clip = gdi::intersect(clip, bounds);
    // Any narrower clip set on the DC is lost here; the whole base clip applies again.
    d->attr.clip = d->base_clip;
}

void Gdi::release_dc(HDC handle) {
    auto it = m_dcs.find(handle);
    if (it == m_dcs.end())
        return;
    Dc& d = *it->second;
    // The live attributes join the saved ones, so one loop drops the objects of every state,
    // including states saved and not restored.
    d.saved.push_back(d.attr);
    for (const DcAttributes& a : d.saved)
        for (HGDIOBJ h : {a.brush, a.pen, a.font, a.palette, a.bitmap})
            drop(h);
    m_dcs.erase(it);
}

// The pointer stays good until release_dc, even when other DCs are added, because the map holds
// each Dc through a unique_ptr.
Dc* Gdi::dc(HDC handle) {
    auto it = m_dcs.find(handle);
    return it == m_dcs.end() ? nullptr : it->second.get();
}

Gdi& gdi() {
    if (!g_current)
        throw std::logic_error("gdi: no GDI installed");
    return *g_current;
}

bool has_gdi() {
    return g_current != nullptr;
}

// Scopes nest: with A installed, a scope for B makes B current and its end brings A back. They
// must therefore end in the reverse order of their start.
GdiScope::GdiScope(Gdi& g) : m_previous(g_current) {
    g_current = &g;
}

GdiScope::~GdiScope() {
    g_current = m_previous;
}

HDC create_dc(Surface& target, POINT origin, RECT clip) {
    return gdi().create_dc(target, origin, clip);
}

void release_dc(HDC dc) {
    gdi().release_dc(dc);
}

HDC create_screen_dc() {
    Surface& s = gdi().screen();
    return gdi().create_dc(s, POINT{0, 0}, gdi::make_rect(0, 0, s.width(), s.height()));
}

HFONT create_point_font(const char* face, int points, bool bold) {
    LOGFONT lf{};
    // A negative height asks for the character height without the internal leading, where a
    // positive one would mean the whole cell. For 10 points, (960 + 36) / 72 gives 13, so lfHeight
    // is -13.
    lf.lfHeight = static_cast<int16_t>(-((points * 96 + 36) / 72));
    lf.lfWeight = static_cast<int16_t>(bold ? FW_BOLD : FW_NORMAL);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face ? face : "");
    return CreateFontIndirect(&lf);
}

BaseUnits base_units(HFONT font) {
    if (!has_gdi())
        return {};
    Font* f = gdi().objects().get<Font>(font);
    // A handle that names no font is measured as the system font, which is stock and so still in
    // the table.
    if (!f)
        f = gdi().objects().get<Font>(gdi().stock_object(SYSTEM_FONT));
    return f->instance->base_units();
}

BaseUnits system_base_units() {
    return base_units(gdi().stock_object(SYSTEM_FONT));
}

// ---- ObjectTable ----

HGDIOBJ ObjectTable::add(ObjectData data, bool stock) {
    for (int tries = 0; tries <= last_handle - first_handle; ++tries) {
        HGDIOBJ h = m_next;
        // The counter moves on even when the handle turns out to be taken, so a removed handle
        // rests until the numbers wrap.
        m_next = m_next >= last_handle ? first_handle : static_cast<HGDIOBJ>(m_next + 1);
        if (m_objects.count(h))
            continue;
        auto object = std::make_unique<GdiObject>();
        // The data is moved only once a free handle is found, so the skipped tries leave it whole.
        object->data = std::move(data);
        object->stock = stock;
        m_objects.emplace(h, std::move(object));
        return h;
    }
    return 0;
}

GdiObject* ObjectTable::find(HGDIOBJ handle) {
    auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second.get();
}

bool ObjectTable::remove(HGDIOBJ handle) {
    auto it = m_objects.find(handle);
    // Stock objects are refused just like unknown handles; the caller sees false in both cases.
    if (it == m_objects.end() || it->second->stock)
        return false;
    m_objects.erase(it);
    return true;
}

} // namespace gdi
