// The drawing objects that GDI handles name, the table that owns them, and device contexts.
#pragma once

#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "gdi/surface.h"
#include "win16/gdi.h"

namespace gdi {

class FontInstance;

struct Brush {
    bool hollow = false;
    COLORREF color = 0;
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Font {
    LOGFONT log{};
    FontInstance* instance = nullptr; // owned by the FontEngine, lives as long as the GDI
};

struct Bitmap {
    std::unique_ptr<Surface> surface;
    int planes = 1;
    int bits_pixel = 1;
    bool monochrome() const { return planes * bits_pixel == 1; }
};

struct Palette {
    std::vector<PALETTEENTRY> entries;
};

using ObjectData = std::variant<Brush, Pen, Font, Bitmap, Palette>;

struct GdiObject {
    ObjectData data;
    bool stock = false;
    int selected = 0; // DCs (and their saved states) holding it selected
};

// Owns every object behind a 16-bit handle. Handles come from their own range, apart from
// DC handles, and are reused only after wrapping round.
class ObjectTable {
  public:
    HGDIOBJ add(ObjectData data, bool stock = false);
    GdiObject* find(HGDIOBJ handle);
    bool remove(HGDIOBJ handle); // false for an unknown or stock handle
    size_t size() const { return m_objects.size(); }

    template <typename T>
    T* get(HGDIOBJ handle) {
        GdiObject* object = find(handle);
        return object ? std::get_if<T>(&object->data) : nullptr;
    }

  private:
    static constexpr HGDIOBJ first_handle = 0x0100;
    static constexpr HGDIOBJ last_handle = 0x3FFF;
    std::map<HGDIOBJ, std::unique_ptr<GdiObject>> m_objects;
    HGDIOBJ m_next = first_handle;
};

// What SaveDC keeps and RestoreDC brings back.
struct DcAttributes {
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    int stretch_mode = BLACKONWHITE;
    UINT text_align = TA_LEFT | TA_TOP;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
    bool palette_background = false; // SelectPalette's force_background
    HBITMAP bitmap = 0;              // memory DCs only
    POINT position{0, 0};
    RECT clip{0, 0, 0, 0}; // surface coordinates
};

struct Dc {
    Surface* target = nullptr;
    POINT origin{0, 0};
    RECT base_clip{0, 0, 0, 0}; // surface coordinates, what IntersectClipRect narrows
    bool memory = false;        // from CreateCompatibleDC: draws into its selected bitmap
    DcAttributes attr;
    std::vector<DcAttributes> saved;
};

} // namespace gdi
