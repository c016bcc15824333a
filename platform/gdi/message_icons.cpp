// The four message-box icons, drawn from shapes rather than stored.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gdi/internal.h"
#include "gdi/style_painter.h"

namespace gdi {

namespace {

constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF blue = RGB(0, 0, 255);
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF yellow = RGB(255, 255, 0);

// Fills a disc (with a black rim) of radius r centred in the 32x32 icon cell at (x, y).
void disc(HDC dc, int x, int y, double r, COLORREF inside) {
    for (int py = 0; py < icon_size; ++py)
        for (int px = 0; px < icon_size; ++px) {
            double dx = px + 0.5 - icon_size / 2.0, dy = py + 0.5 - icon_size / 2.0;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d <= r)
                SetPixel(dc, x + px, y + py, d > r - 1.5 ? black : inside);
        }
}

// A regular octagon of the given half-width, black rim, filled.
void octagon(HDC dc, int x, int y, int half, COLORREF inside) {
    int c = icon_size / 2, cut = half * 5 / 12;
    for (int py = -half; py < half; ++py)
        for (int px = -half; px < half; ++px) {
            int ax = px < 0 ? -px - 1 : px, ay = py < 0 ? -py - 1 : py;
            if (ax + ay >= 2 * half - cut)
                continue;
            bool rim = ax >= half - 1 || ay >= half - 1 || ax + ay >= 2 * half - cut - 2;
            SetPixel(dc, x + c + px, y + c + py, rim ? black : inside);
        }
}

void triangle(HDC dc, int x, int y, COLORREF inside) {
    // Apex at the top centre, base along the bottom row.
    for (int py = 2; py < 30; ++py) {
        double half = (py - 2) * 15.0 / 28.0 + 0.5;
        for (int px = 0; px < icon_size; ++px) {
            double dx = std::fabs(px + 0.5 - 16.0);
            if (dx > half)
                continue;
            bool rim = dx > half - 1.5 || py >= 28;
            SetPixel(dc, x + px, y + py, rim ? black : inside);
        }
    }
}

// A glyph string centred on the icon, in a bold face of the given pixel size.
void mark(HDC dc, int x, int y, const char* text, int pixel_size, COLORREF color, int dy = 0) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(-pixel_size);
    lf.lfWeight = FW_BOLD;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Helv");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    RECT cell = gdi::make_rect(x, y + dy, x + icon_size, y + icon_size + dy);
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF previous = SetTextColor(dc, color);
    DrawText(dc, text, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SetTextColor(dc, previous);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace

void draw_message_icon(HDC dc, int x, int y, MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        disc(dc, x, y, 15.0, white);
        mark(dc, x, y, "i", 26, blue);
        break;
    case MessageIcon::Stop:
        octagon(dc, x, y, 16, red);
        mark(dc, x, y, "STOP", 9, white);
        break;
    case MessageIcon::Exclamation:
        triangle(dc, x, y, yellow);
        mark(dc, x, y, "!", 20, black, 3);
        break;
    case MessageIcon::Question:
        disc(dc, x, y, 15.0, white);
        mark(dc, x, y, "?", 24, blue);
        break;
    }
}

} // namespace gdi
