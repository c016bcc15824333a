// The drawn look of menu bars and popup menus.
#include "gdi/menu_painter.h"

#include "gdi/internal.h"

namespace gdi {

namespace {

// Paints menus with the ordinary drawing calls, reading the system colours anew on each draw, so a
// changed colour shows the next time a menu is drawn. Every part starts by filling its background,
// and marks and transparent text go on top, so that order has to stay. Rectangles and the
// accelerator column come from the caller. The text helper puts back the DC's font, background
// mode and text colour.
COLORREF sys(int index) {
    return gdi::gdi().sys_color(index);
}

void fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Text in the system font, its & mnemonic underlined, transparent over what is there. Grey
// text without a solid grey (a monochrome screen) is drawn and then thinned with dots of the
// background, as the push buttons grey theirs.
void menu_text(HDC dc, RECT area, const char* text, UINT format, COLORREF color, bool grayed,
               COLORREF back) {
    if (!text || !*text)
        return;
    // Zero is what the monochrome scheme stores for grey text. The text is then drawn in its
    // normal colour first and thinned afterwards.
    const bool dither = grayed && sys(COLOR_GRAYTEXT) == 0;
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old_color = SetTextColor(dc, grayed && !dither ? sys(COLOR_GRAYTEXT) : color);
    DrawText(dc, text, -1, &area, format | DT_SINGLELINE | DT_VCENTER);
    if (dither) {
        // DT_CALCRECT changes the rectangle instead of drawing, so it works on a copy; area is
        // still needed to find where the text was placed.
        RECT measure = area;
        DrawText(dc, text, -1, &measure, format | DT_SINGLELINE | DT_CALCRECT);
        const int width = measure.right - measure.left;
        // Repeats the placement DrawText made from the format, so that the dots fall on the text.
        const int left = (format & DT_CENTER) ? (area.left + area.right - width) / 2 : area.left;
        const int top = (area.top + area.bottom - (measure.bottom - measure.top)) / 2;
        // The start is shifted so that x + y is always even: with left = 10, row 5 starts at 11
        // and row 6 at 10. This gives a checkerboard.
        for (int y = top; y <= top + (measure.bottom - measure.top); ++y)
            for (int x = left + ((y + left) & 1); x < left + width; x += 2)
                SetPixel(dc, x, y, back);
    }
    SetTextColor(dc, old_color);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

// The check mark: a tick seven pixels wide, centred on y.
void check_mark(HDC dc, int x, int y, COLORREF color) {
    static constexpr const char* tick[] = {
        "      #", "     ##", "#   ###", "## ### ", "#####  ", " ###   ", "  #    ",
    };
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (tick[row][col] == '#')
                SetPixel(dc, x + col, y - 3 + row, color);
}

// The arrow of an item that opens a popup of its own: pointing right, centred on y.
void submenu_arrow(HDC dc, int x, int y, COLORREF color) {
    // The columns shrink from seven pixels to five, three and one, so the tip is at x + 3.
    for (int col = 0; col < 4; ++col)
        for (int row = -3 + col; row <= 3 - col; ++row)
            SetPixel(dc, x + col, y + row, color);
}

} // namespace

void draw_menu_bar(HDC dc, const RECT& bar) {
    if (bar.bottom <= bar.top)
        return;
    RECT inside = bar;
    // The bar's last row is kept for the line: a bar from 0 to 20 is filled on rows 0 to 18 and
    // has its line on row 19.
    inside.bottom = static_cast<int16_t>(bar.bottom - 1);
    fill(dc, inside, sys(COLOR_MENU));
    RECT line = bar;
    line.top = inside.bottom;
    fill(dc, line, sys(COLOR_WINDOWFRAME));
}

void draw_menu_bar_item(HDC dc, const RECT& item, const MenuItemLook& look) {
    const COLORREF back = sys(look.highlighted ? COLOR_HIGHLIGHT : COLOR_MENU);
    fill(dc, item, back);
    // The dots of dithered text must match what lies behind it, so the same back colour goes to
    // both the fill and the text.
    menu_text(dc, item, look.label, DT_CENTER,
              sys(look.highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), look.grayed, back);
}

void draw_popup_frame(HDC dc, const RECT& popup) {
    fill(dc, popup, sys(COLOR_MENU));
    HBRUSH black = CreateSolidBrush(sys(COLOR_WINDOWFRAME));
    // The frame comes after the fill because it lies inside the same rectangle and would be
    // painted over.
    FrameRect(dc, &popup, black);
    DeleteObject(black);
}

void draw_popup_item(HDC dc, const RECT& item, const MenuItemLook& look, int accelerator_x) {
    if (look.separator) {
        fill(dc, item, sys(COLOR_MENU));
        // The line is one pixel high: an item from 20 to 28 has it on row 24.
        RECT line = make_rect(item.left, (item.top + item.bottom) / 2, item.right,
                              (item.top + item.bottom) / 2 + 1);
        fill(dc, line, sys(COLOR_MENUTEXT));
        return;
    }
    const COLORREF back = sys(look.highlighted ? COLOR_HIGHLIGHT : COLOR_MENU);
    const COLORREF fore = sys(look.highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    fill(dc, item, back);
    const int middle = (item.top + item.bottom) / 2;
    if (look.checked)
        check_mark(dc, item.left + (menu_text_indent - 7) / 2, middle, fore);
    RECT label = item;
    // The indent applies whether or not the item is checked, so the labels line up.
    label.left = static_cast<int16_t>(item.left + menu_text_indent);
    menu_text(dc, label, look.label, DT_LEFT, fore, look.grayed, back);
    if (look.accelerator && *look.accelerator) {
        RECT accelerator = item;
        // accelerator_x is a position in the DC's coordinates, not an offset from the item's left
        // edge.
        accelerator.left = static_cast<int16_t>(accelerator_x);
        // With DT_NOPREFIX an & in the accelerator is shown as it is and underlines nothing.
        menu_text(dc, accelerator, look.accelerator, DT_LEFT | DT_NOPREFIX, fore, look.grayed,
                  back);
    }
    if (look.submenu)
        submenu_arrow(dc, item.right - menu_right_margin / 2 - 2, middle, fore);
}

} // namespace gdi
