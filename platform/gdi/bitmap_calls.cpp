// Bitmaps and the block transfers between DCs, and drawing device-independent bitmaps.
#include <array>
#include <cmath>
#include <cstring>

#include "gdi/dib.h"
#include "gdi/internal.h"

using namespace gdi;
using namespace gdi::detail;

namespace {

bool target_is_mono(const Dc& dc) {
    if (!dc.memory)
        return false;
    const Bitmap* b = gdi::gdi().objects().get<Bitmap>(dc.attr.bitmap);
    return b && b->monochrome();
}

int screen_planes() {
    return gdi::gdi().colors().planes();
}

int screen_bits() {
    return gdi::gdi().colors().bits_pixel();
}

HBITMAP add_bitmap(int width, int height, int planes, int bits) {
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return 0;
    Bitmap b;
    b.surface = std::make_unique<Surface>(width, height, 0x000000);
    b.planes = planes;
    b.bits_pixel = bits;
    return gdi::gdi().objects().add(std::move(b));
}

uint32_t mono_of(uint32_t pixel) {
    uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (r * 299 + g * 587 + b * 114) >= 128 * 1000 ? 0xFFFFFF : 0x000000;
}

// Copies a source rectangle of pixels (already as the source shows them) to a destination
// rectangle of dest, stretching by nearest pixel; negative sizes mirror.
template <typename SourcePixel>
void transfer(Dc& dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop,
              SourcePixel source_pixel) {
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return;
    bool mirror_x = (w < 0) != (sw < 0), mirror_y = (h < 0) != (sh < 0);
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    if (sw < 0) {
        sx += sw;
        sw = -sw;
    }
    if (sh < 0) {
        sy += sh;
        sh = -sh;
    }
    BrushInk pattern;
    if (!brush_ink(dest, dest.attr.brush, pattern))
        pattern = BrushInk::of(0);
    bool mono_target = target_is_mono(dest);
    const DisplayColors& colors = gdi::gdi().colors();
    const unsigned code = (rop >> 16) & 0xFF;
    uint32_t text = resolve_color(dest, dest.attr.text_color);
    uint32_t back = resolve_color(dest, dest.attr.bk_color);
    DeviceRect area = clip_rect(dest, to_device(dest, x, y, x + w, y + h));
    for (int py = area.top; py < area.bottom; ++py) {
        int i = py - (y + dest.origin.y);
        int j = static_cast<int>((static_cast<int64_t>(2 * i + 1) * sh) / (2 * h));
        int src_y = sy + (mirror_y ? sh - 1 - j : j);
        uint32_t* row = dest.target->row(py);
        for (int px = area.left; px < area.right; ++px) {
            int k = px - (x + dest.origin.x);
            int m = static_cast<int>((static_cast<int64_t>(2 * k + 1) * sw) / (2 * w));
            int src_x = sx + (mirror_x ? sw - 1 - m : m);
            uint32_t s = source_pixel(src_x, src_y, mono_target, text, back);
            // The source as the display holds it, then the operation on the display's terms.
            row[px] = mono_target
                          ? mono_of(apply_rop3(rop, pattern.at(px, py), s, row[px]))
                          : colors.raster(code, pattern.at(px, py), colors.nearest(s), row[px]);
        }
    }
}

// A pixel of a source DC as the destination sees it: a monochrome source takes the
// destination's text (0) and background (1) colours; a colour source becoming monochrome
// is white where it has the source's background colour.
auto dc_source(Dc& source) {
    bool mono_source = target_is_mono(source);
    uint32_t source_back = resolve_color(source, source.attr.bk_color);
    return [&source, mono_source, source_back](int sx, int sy, bool mono_target, uint32_t text,
                                               uint32_t back) -> uint32_t {
        int dx = sx + source.origin.x, dy = sy + source.origin.y;
        uint32_t p = source.target->contains(dx, dy) ? source.target->row(dy)[dx] : 0;
        if (mono_source && !mono_target)
            return p ? back : text;
        if (!mono_source && mono_target)
            return p == source_back ? 0xFFFFFF : 0x000000;
        return p;
    };
}

// A plain copy between colour DCs at one to one (the usual way a picture reaches the screen):
// whole rows, each pixel's display colour looked up in a small table of the colours met so
// far. Only the source decides a copied pixel, so the table is exact. False where another
// case applies (a stretch, a mirror, a monochrome side, a source rectangle leaving its DC).
bool copy_one_to_one(Dc& dest, int x, int y, int w, int h, Dc& source, int sx, int sy, int sw,
                     int sh, DWORD rop) {
    const unsigned code = (rop >> 16) & 0xFF;
    if (code != 0xCC || w <= 0 || h <= 0 || w != sw || h != sh || target_is_mono(dest) ||
        target_is_mono(source))
        return false;
    DeviceRect area = clip_rect(dest, to_device(dest, x, y, x + w, y + h));
    if (area.empty())
        return true;
    // Where the area's first pixel comes from, in the source surface's own coordinates.
    const int from_x = sx + source.origin.x + (area.left - (x + dest.origin.x));
    const int from_y = sy + source.origin.y + (area.top - (y + dest.origin.y));
    const Surface& from = *source.target;
    if (from_x < 0 || from_y < 0 || from_x + (area.right - area.left) > from.width() ||
        from_y + (area.bottom - area.top) > from.height())
        return false;
    const DisplayColors& colors = gdi::gdi().colors();
    auto shown = [&colors, code](uint32_t p) {
        return colors.raster(code, 0, colors.nearest(p), 0);
    };
    constexpr size_t slots = 256;
    std::array<uint32_t, slots> met_pixel{};
    std::array<uint32_t, slots> met_shown;
    met_shown.fill(shown(0));
    for (int py = area.top; py < area.bottom; ++py) {
        const uint32_t* in = from.row(from_y + (py - area.top)) + from_x;
        uint32_t* out = dest.target->row(py) + area.left;
        for (int i = 0; i < area.right - area.left; ++i) {
            const uint32_t p = in[i];
            const size_t slot = (p * 2654435761u) >> 24;
            if (met_pixel[slot] != p) {
                met_pixel[slot] = p;
                met_shown[slot] = shown(p);
            }
            out[i] = met_shown[slot];
        }
    }
    return true;
}

auto surface_source(const Surface& surface) {
    return [&surface](int sx, int sy, bool mono_target, uint32_t, uint32_t) -> uint32_t {
        uint32_t p = surface.pixel(sx, sy);
        return mono_target ? mono_of(p) : p;
    };
}

bool decode_for(const Dc* dc, const void* bits, const BITMAPINFO* info, UINT usage, Surface& out,
                const PixelMap& map = {}) {
    if (!info)
        return false;
    DibLayout layout;
    if (!dib_layout(info->bmiHeader, layout))
        return false;
    size_t size = layout.image_size;
    if (size == 0)
        size = info->bmiHeader.biSizeImage;
    return decode_dib(info, bits, size, usage, dc ? dc_palette(*dc) : nullptr, out, nullptr, map);
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    if (!has_gdi() || planes == 0 || bits_per_pixel == 0)
        return 0;
    HBITMAP h =
        add_bitmap(width, height, static_cast<int>(planes), static_cast<int>(bits_per_pixel));
    if (!h || !bits)
        return h;
    Bitmap* b = gdi::gdi().objects().get<Bitmap>(h);
    // Initial bits are word-aligned rows, top row first; monochrome and 24/32-bit ones are
    // understood, other formats stay black.
    const auto* p = static_cast<const uint8_t*>(bits);
    size_t stride = (static_cast<size_t>(width) * bits_per_pixel * planes + 15) / 16 * 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = p + stride * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x) {
            uint32_t v = 0;
            if (planes == 1 && bits_per_pixel == 1)
                v = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
            else if (planes == 1 && bits_per_pixel == 24)
                v = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
            else if (planes == 1 && bits_per_pixel == 32)
                v = (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x];
            b->surface->set_pixel(x, y, gdi::gdi().colors().nearest(v));
        }
    }
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC dc_handle, int width, int height) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0;
    // A memory DC that still has its first (monochrome) bitmap makes monochrome bitmaps.
    if (target_is_mono(*dc))
        return add_bitmap(width, height, 1, 1);
    return add_bitmap(width, height, screen_planes(), screen_bits());
}

HBITMAP CreateDIBitmap(HDC dc_handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !header)
        return 0;
    DibLayout layout;
    if (!dib_layout(*header, layout))
        return 0;
    HBITMAP h = target_is_mono(*dc)
                    ? add_bitmap(layout.width, layout.height, 1, 1)
                    : add_bitmap(layout.width, layout.height, screen_planes(), screen_bits());
    if (!h || !(init & CBM_INIT))
        return h;
    Bitmap* b = gdi::gdi().objects().get<Bitmap>(h);
    const DisplayColors& colors = gdi::gdi().colors();
    PixelMap to_device = b->monochrome()
                             ? PixelMap(mono_of)
                             : PixelMap([&colors](uint32_t p) { return colors.nearest(p); });
    Surface decoded;
    if (decode_for(dc, bits, info, usage, decoded, to_device))
        *b->surface = std::move(decoded);
    return h;
}

BOOL StretchBlt(HDC dest_handle, int x, int y, int width, int height, HDC source_handle,
                int source_x, int source_y, int source_width, int source_height, DWORD rop) {
    Dc* dest = lookup_dc(dest_handle);
    if (!dest)
        return FALSE;
    unsigned code = (rop >> 16) & 0xFF;
    bool uses_source = ((code >> 2) & 0x33) != (code & 0x33);
    if (!uses_source) {
        transfer(*dest, x, y, width, height, 0, 0, 1, 1, rop,
                 [](int, int, bool, uint32_t, uint32_t) -> uint32_t { return 0; });
        return TRUE;
    }
    Dc* source = lookup_dc(source_handle);
    if (!source)
        return FALSE;
    // Copying within one surface must read the pixels as they were before the copy.
    auto copy = [&] {
        if (!copy_one_to_one(*dest, x, y, width, height, *source, source_x, source_y, source_width,
                             source_height, rop))
            transfer(*dest, x, y, width, height, source_x, source_y, source_width, source_height,
                     rop, dc_source(*source));
    };
    if (source->target == dest->target) {
        Surface before = *source->target;
        Surface* original = source->target;
        source->target = &before;
        copy();
        source->target = original;
        return TRUE;
    }
    copy();
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, source_x, source_y, width, height, rop);
}

int StretchDIBits(HDC dest_handle, int x, int y, int width, int height, int source_x, int source_y,
                  int source_width, int source_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
    Dc* dest = lookup_dc(dest_handle);
    Surface decoded;
    if (!dest || !decode_for(dest, bits, info, usage, decoded))
        return 0;
    // The source origin of a bottom-up picture is its lower-left corner.
    int top = source_y;
    if (info->bmiHeader.biHeight > 0)
        top = decoded.height() - (source_y + source_height);
    transfer(*dest, x, y, width, height, source_x, top, source_width, source_height, rop,
             surface_source(decoded));
    return source_height < 0 ? -source_height : source_height;
}

int SetDIBitsToDevice(HDC dest, int x, int y, int width, int height, int source_x, int source_y,
                      UINT start_scan, UINT scan_lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    // Only whole pictures (bands starting at scan 0 covering it) are drawn.
    if (!info || start_scan != 0)
        return 0;
    int drawn = StretchDIBits(dest, x, y, width, height, source_x, source_y, width, height, bits,
                              info, usage, SRCCOPY);
    return drawn ? static_cast<int>(scan_lines) : 0;
}
