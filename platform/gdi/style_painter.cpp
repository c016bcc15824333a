// The drawn look of buttons, borders, window frames, scroll bars and list items.
#include "gdi/style_painter.h"

#include <algorithm>
#include <cstring>

#include "gdi/internal.h"

namespace gdi {

namespace {

// Paints controls and window frames out of solid bars, one-pixel frames and bevels, asking for the
// system colours on each call, so a changed colour shows at the next repaint. The painters receive
// the whole state as arguments and keep nothing between calls. The frame_*_rect functions work out
// the geometry, and draw_window_frame places its caption, boxes and buttons with those same
// functions, so that hit-testing and painting agree. Brushes created here are deleted here, and
// text settings changed on the DC are put back. Focus rectangles are inverted over finished
// pixels, so they have to come last.
COLORREF sys(int index) {
    return gdi::gdi().sys_color(index);
}

// A 1-pixel-wide solid run; width and height are in pixels.
void bar(HDC dc, int x, int y, int width, int height, COLORREF color) {
    // FillRect leaves out the right and bottom edges, so x = 5 with width 3 paints columns 5, 6
    // and 7. The brush belongs to this call, and without the delete each bar would leak a GDI
    // object.
    HBRUSH brush = CreateSolidBrush(color);
    RECT r = make_rect(x, y, x + width, y + height);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void fill(HDC dc, const RECT& r, COLORREF color) {
    bar(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, color);
}

// Light on the top and left, dark on the bottom and right, each depth pixels deep.
void bevel(HDC dc, const RECT& r, int light_depth, int dark_depth, COLORREF light, COLORREF dark) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // Ring i lies i pixels further in, so its runs are 2 * i shorter. The dark runs take the full
    // length and so own the bottom-left and top-right corner pixels.
    for (int i = 0; i < dark_depth; ++i) {
        bar(dc, r.left + i, r.bottom - 1 - i, w - 2 * i, 1, dark);
        bar(dc, r.right - 1 - i, r.top + i, 1, h - 2 * i, dark);
    }
    // The light runs stop one pixel short of the dark side: with w = 10 and i = 0 the top run
    // covers columns 0 to 8 and leaves column 9 to the dark edge. Passing a dark_depth of 0 draws
    // only these top and left runs, which is how the pressed looks are made.
    for (int i = 0; i < light_depth; ++i) {
        bar(dc, r.left + i, r.top + i, w - 2 * i - 1, 1, light);
        bar(dc, r.left + i, r.top + i, 1, h - 2 * i - 1, light);
    }
}

// Nothing is clamped: a rectangle 3 pixels wide inset by 2 comes out with width -1, so callers
// must allow for small input.
RECT inset(const RECT& r, int d) {
    return make_rect(r.left + d, r.top + d, r.right - d, r.bottom - d);
}

// The triangle is 4 pixels deep and 7 wide at its base. In a 17 by 17 arrow box at the origin the
// centre is (8, 8), so an up arrow fills rows 6 to 9 and its last row spans columns 5 to 11. Down
// and Right count backwards from the tip at centre + 1, which keeps them on the same 4 rows or
// columns as Up and Left.
void draw_arrow_glyph(HDC dc, const RECT& r, ScrollArrow arrow, COLORREF color) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    constexpr int size = 4; // rows of the triangle
    for (int i = 0; i < size; ++i) {
        int half = i; // row i spans 2*i+1 pixels
        switch (arrow) {
        case ScrollArrow::Up:
            bar(dc, cx - half, cy - 2 + i, 2 * half + 1, 1, color);
            break;
        case ScrollArrow::Down:
            bar(dc, cx - half, cy + 1 - i, 2 * half + 1, 1, color);
            break;
        case ScrollArrow::Left:
            bar(dc, cx - 2 + i, cy - half, 1, 2 * half + 1, color);
            break;
        case ScrollArrow::Right:
            bar(dc, cx + 1 - i, cy - half, 1, 2 * half + 1, color);
            break;
        }
    }
}

// Text with & mnemonics centred in r, in the current font and text colour, transparent.
RECT centred_text(HDC dc, const RECT& r, const char* text, COLORREF color) {
    // DT_CALCRECT only measures and writes the size into the rectangle, hence the copy of r. Text
    // 30 wide in an area from 0 to 60 starts at (0 + 60 - 30) / 2 = 15. Text wider than r sticks
    // out equally on both sides, and DT_NOCLIP lets it show.
    RECT measure = r;
    DrawText(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    int w = measure.right - measure.left, h = measure.bottom - measure.top;
    RECT place = make_rect((r.left + r.right - w) / 2, (r.top + r.bottom - h) / 2, 0, 0);
    place.right = static_cast<int16_t>(place.left + w);
    place.bottom = static_cast<int16_t>(place.top + h);
    // Transparent mode keeps the face already painted behind the letters. Mode and colour are both
    // put back below, because the DC belongs to the caller.
    int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old_color = SetTextColor(dc, color);
    // DrawText gets its own copy, so the returned rectangle is the computed one. The push button
    // places its grey dots and focus rectangle by it.
    RECT draw = place;
    DrawText(dc, text, -1, &draw, DT_SINGLELINE | DT_NOCLIP);
    SetTextColor(dc, old_color);
    SetBkMode(dc, old_mode);
    return place;
}

} // namespace

void draw_push_button(HDC dc, const RECT& rect, const char* text, ButtonLook look) {
    COLORREF black = sys(COLOR_WINDOWFRAME);
    // Below 4 pixels either way nothing at all is drawn, as the borders and the face would run
    // into each other.
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w < 4 || h < 4)
        return;
    // The outer border leaves its corner pixels out, for the rounded look; the default
    // button's border is one pixel thicker all round.
    int border = has(look, ButtonLook::Default) ? 2 : 1;
    bar(dc, rect.left + 1, rect.top, w - 2, 1, black);
    bar(dc, rect.left + 1, rect.bottom - 1, w - 2, 1, black);
    bar(dc, rect.left, rect.top + 1, 1, h - 2, black);
    bar(dc, rect.right - 1, rect.top + 1, 1, h - 2, black);
    if (border == 2) {
        // The second ring, unlike the outer one, has its corners filled. A button 60 wide at x = 0
        // thus has its face from 1 to 59 normally and from 2 to 58 as the default button.
        RECT second = inset(rect, 1);
        HBRUSH frame = CreateSolidBrush(black);
        FrameRect(dc, &second, frame);
        DeleteObject(frame);
    }
    RECT face = inset(rect, border);
    fill(dc, face, sys(COLOR_BTNFACE));
    bool pressed = has(look, ButtonLook::Pressed);
    if (pressed)
        bevel(dc, face, 1, 0, sys(COLOR_BTNSHADOW), sys(COLOR_BTNSHADOW));
    else
        bevel(dc, face, 1, 2, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW));
    RECT text_area = inset(face, 2);
    if (pressed) {
        // The text moves with the face, one pixel down and right.
        text_area.left += 1;
        // All four edges have to move: centring halves the sum of opposite edges, so shifting both
        // by 1 moves the text by exactly 1, while shifting one alone could be lost in the
        // division.
        text_area.top += 1;
        text_area.right += 1;
        text_area.bottom += 1;
    }
    if (!text)
        text = "";
    bool disabled = has(look, ButtonLook::Disabled);
    // Without a solid grey (GetSysColor gives 0), disabled text is greyed by dots.
    bool dither = disabled && sys(COLOR_GRAYTEXT) == 0;
    // When dithering, the text is first drawn in the normal button colour. The loop below then
    // sets the pixels whose x + y is even back to the face colour, which leaves a checkerboard of
    // the letters.
    COLORREF color = disabled && !dither ? sys(COLOR_GRAYTEXT) : sys(COLOR_BTNTEXT);
    RECT placed = centred_text(dc, text_area, text, color);
    if (dither)
        for (int y = placed.top; y < placed.bottom + 1; ++y)
            for (int x = placed.left + ((y + placed.left) & 1); x < placed.right; x += 2)
                SetPixel(dc, x, y, sys(COLOR_BTNFACE));
    // An empty label gets no focus rectangle, since there is no text for it to surround.
    if (has(look, ButtonLook::Focused) && *text) {
        // Outside the text's cell, which holds its descenders and the mnemonic's underline
        // (its last row), so that the dots fall on neither.
        RECT focus =
            make_rect(placed.left - 2, placed.top - 1, placed.right + 2, placed.bottom + 1);
        // A long label could push the rectangle over the bevel and border, so it is cut to one
        // pixel inside the face.
        focus = gdi::intersect(focus, inset(face, 1));
        draw_focus_rect(dc, focus);
    }
}

RECT draw_edit_border(HDC dc, const RECT& rect, BorderLook look) {
    if (look == BorderLook::Flat) {
        HBRUSH frame = CreateSolidBrush(sys(COLOR_WINDOWFRAME));
        FrameRect(dc, &rect, frame);
        DeleteObject(frame);
        return inset(rect, 1);
    }
    // Two one-pixel rings with shadow outside and frame colour inside at the top left make the
    // field look sunken. The result is therefore inset by 2: a 100 by 20 control leaves (2, 2, 98,
    // 18), where the flat border leaves (1, 1, 99, 19).
    bevel(dc, rect, 1, 1, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT));
    RECT inner = inset(rect, 1);
    bevel(dc, inner, 1, 1, sys(COLOR_WINDOWFRAME), sys(COLOR_BTNFACE));
    return inset(rect, 2);
}

// ---- Window frames ----

static int frame_width(FrameKind kind) {
    switch (kind) {
    case FrameKind::None:
        return 0;
    case FrameKind::Thin:
        return frame_thin;
    case FrameKind::Dialog:
        return frame_dialog;
    case FrameKind::Sizing:
        return frame_sizing;
    }
    // Reached only by a value outside the enumeration, which counts as no border.
    return 0;
}

RECT frame_caption_rect(const RECT& window, const FrameLook& look) {
    if (!look.caption)
        return RECT{0, 0, 0, 0};
    RECT inner = inset(window, frame_width(look.kind));
    // One less than caption_height, because the bar's last row is the black line painted at y =
    // caption.bottom. A sizing window (0, 0, 200, 100) has its caption at (4, 4, 196, 23), the
    // line in row 23 and whatever follows from row 24.
    inner.bottom = static_cast<int16_t>(inner.top + caption_height - 1);
    return inner;
}

RECT frame_system_menu_rect(const RECT& window, const FrameLook& look) {
    RECT caption = frame_caption_rect(window, look);
    if (!look.caption || !look.system_menu)
        return RECT{0, 0, 0, 0};
    // A square as wide as the caption is high, 19 pixels. In the window above it spans columns 4
    // to 22, and draw_window_frame puts a black divider in column 23.
    caption.right = static_cast<int16_t>(caption.left + (caption.bottom - caption.top));
    return caption;
}

// The caption's buttons are squares at its right end, the maximise button rightmost.
RECT frame_maximize_button_rect(const RECT& window, const FrameLook& look) {
    RECT caption = frame_caption_rect(window, look);
    if (!look.caption || !look.maximize_box)
        return RECT{0, 0, 0, 0};
    // With the caption ending at 196 the button spans 177 to 196.
    caption.left = static_cast<int16_t>(caption.right - (caption.bottom - caption.top));
    return caption;
}

RECT frame_minimize_button_rect(const RECT& window, const FrameLook& look) {
    RECT caption = frame_caption_rect(window, look);
    if (!look.caption || !look.minimize_box)
        return RECT{0, 0, 0, 0};
    const int side = caption.bottom - caption.top;
    // The minimise button moves one square left only if there is a maximise button: 158 to 177
    // beside it, 177 to 196 alone.
    if (look.maximize_box)
        caption.right = static_cast<int16_t>(caption.right - side);
    caption.left = static_cast<int16_t>(caption.right - side);
    return caption;
}

RECT frame_menu_bar_rect(const RECT& window, const FrameLook& look) {
    if (look.menu_height <= 0)
        return RECT{0, 0, 0, 0};
    RECT inner = inset(window, frame_width(look.kind));
    if (look.caption)
        inner.top = static_cast<int16_t>(inner.top + caption_height);
    // In a window too low for its menu the bar ends at the frame's inner edge. A caption adds the
    // full caption_height here, so the bar starts below the black line.
    inner.bottom = static_cast<int16_t>(std::min<int>(inner.top + look.menu_height, inner.bottom));
    return inner;
}

RECT frame_client_rect(const RECT& window, const FrameLook& look) {
    RECT inner = inset(window, frame_width(look.kind));
    if (look.caption)
        inner.top = static_cast<int16_t>(inner.top + caption_height);
    // A negative menu height counts as none, as in frame_menu_bar_rect. With an 18-pixel menu the
    // sizing window (0, 0, 200, 100) has its client area at (4, 42, 196, 96).
    inner.top = static_cast<int16_t>(inner.top + std::max(look.menu_height, 0));
    // A window smaller than its frame, caption and menu would give a negative size, so the client
    // area collapses to an empty rectangle instead.
    if (inner.right < inner.left)
        inner.right = inner.left;
    if (inner.bottom < inner.top)
        inner.bottom = inner.top;
    return inner;
}

namespace {

// A caption button: a raised face edged in black on its inner side, with its arrows. Held
// down, the face is sunken and the arrows move with it.
void caption_button(HDC dc, RECT box, bool left_edge, CaptionButton kind, bool maximized,
                    bool pressed) {
    COLORREF black = sys(COLOR_WINDOWFRAME);
    // The divider takes the box's first column, so the face and the centre of the arrows are
    // worked out from what remains. The box is a by-value copy, and the caller's rectangle keeps
    // its full width.
    if (left_edge) {
        bar(dc, box.left, box.top, 1, box.bottom - box.top, black);
        box.left = static_cast<int16_t>(box.left + 1);
    }
    fill(dc, box, sys(COLOR_BTNFACE));
    if (pressed)
        bevel(dc, box, 1, 0, sys(COLOR_BTNSHADOW), sys(COLOR_BTNSHADOW));
    else
        bevel(dc, box, 1, 2, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW));
    const int shift = pressed ? 1 : 0;
    // The - 1 makes this the middle of the last pixel actually painted and the first: a face from
    // 178 to 196 covers columns 178 to 195 and gives 186.
    const int cx = (box.left + box.right - 1) / 2 + shift;
    const int cy = (box.top + box.bottom - 1) / 2 + shift;
    COLORREF glyph = sys(COLOR_BTNTEXT);
    // Rows of a triangle 7 pixels wide at its base.
    auto triangle = [&](int apex_y, int direction) {
        for (int row = 0; row < 4; ++row)
            bar(dc, cx - row, apex_y + direction * row, 2 * row + 1, 1, glyph);
    };
    // The apex row comes first and direction says which way the triangle widens: -1 grows upwards
    // and so points down. This kind is tested before maximized, which therefore affects only the
    // other button.
    if (kind == CaptionButton::Minimize) {
        triangle(cy + 2, -1);
    } else if (maximized) {
        // The restore look is an up arrow on rows cy - 5 to cy - 2 and a down arrow on cy + 2 to
        // cy + 5, with three free rows between them.
        triangle(cy - 5, 1);
        triangle(cy + 5, -1);
    } else {
        triangle(cy - 2, 1);
    }
}

// The system-menu box's face and its bar: white with a dark shadow; a child's is shorter.
void system_box(HDC dc, const RECT& box, bool child) {
    fill(dc, box, sys(COLOR_BTNFACE));
    // Integer arithmetic sets the bar's length: in a 19-pixel box it is 19 * 3 / 5 = 11, starting
    // 4 pixels in, and for a child 19 * 2 / 5 = 7, starting 6 pixels in.
    const int bw = (box.right - box.left) * (child ? 2 : 3) / 5,
              bx = box.left + (box.right - box.left - bw) / 2;
    const int by = box.top + (box.bottom - box.top) / 2 - 1;
    bar(dc, bx + 1, by + 1, bw, 3, sys(COLOR_BTNSHADOW));
    bar(dc, bx, by, bw, 3, sys(COLOR_BTNHIGHLIGHT));
    HBRUSH frame = CreateSolidBrush(sys(COLOR_WINDOWFRAME));
    RECT outline = make_rect(bx - 1, by - 1, bx + bw + 1, by + 4);
    FrameRect(dc, &outline, frame);
    DeleteObject(frame);
}

// The notches across a sizing frame where its corners end.
void sizing_notches(HDC dc, const RECT& window) {
    COLORREF black = sys(COLOR_WINDOWFRAME);
    const int w = window.right - window.left, h = window.bottom - window.top;
    // Each corner reaches sizing_corner = 24 pixels, so below 48 the two corners on one edge would
    // overlap and the notches are left out.
    if (w < 2 * sizing_corner || h < 2 * sizing_corner)
        return;
    // The extra - 1 makes both sides alike: in a window 200 wide the notches fall in columns 24
    // and 175, each with 24 pixels between it and the window's edge.
    for (int x : {window.left + sizing_corner, window.right - 1 - sizing_corner}) {
        bar(dc, x, window.top, 1, frame_sizing, black);
        bar(dc, x, window.bottom - frame_sizing, 1, frame_sizing, black);
    }
    for (int y : {window.top + sizing_corner, window.bottom - 1 - sizing_corner}) {
        bar(dc, window.left, y, frame_sizing, 1, black);
        bar(dc, window.right - frame_sizing, y, frame_sizing, 1, black);
    }
}

} // namespace

void draw_window_frame(HDC dc, const RECT& window, const FrameLook& look, const char* title) {
    COLORREF black = sys(COLOR_WINDOWFRAME);
    // This brush also serves the inner line of a sizing frame, so it lives until the end of the
    // function.
    HBRUSH frame = CreateSolidBrush(black);
    int border = frame_width(look.kind);
    if (border > 0)
        FrameRect(dc, &window, frame);
    if (look.kind == FrameKind::Dialog) {
        // The thick dialog border takes the caption's colour.
        COLORREF band = sys(look.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        // FrameRect draws a line one pixel thick, so the band is built from nested rings: one
        // black and three coloured make up frame_dialog.
        RECT r = inset(window, 1);
        for (int i = 0; i < frame_dialog - 1; ++i) {
            HBRUSH b = CreateSolidBrush(band);
            FrameRect(dc, &r, b);
            DeleteObject(b);
            r = inset(r, 1);
        }
    } else if (look.kind == FrameKind::Sizing) {
        COLORREF band = sys(look.active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        // Two coloured rings lie between two black lines, 1 + 2 + 1 = frame_sizing. The notches
        // cross all four and must be painted after them.
        RECT r = inset(window, 1);
        for (int i = 0; i < frame_sizing - 2; ++i) {
            HBRUSH b = CreateSolidBrush(band);
            FrameRect(dc, &r, b);
            DeleteObject(b);
            r = inset(r, 1);
        }
        FrameRect(dc, &r, frame);
        sizing_notches(dc, window);
    }
    if (look.caption) {
        RECT caption = frame_caption_rect(window, look);
        fill(dc, caption, sys(look.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        bar(dc, caption.left, caption.bottom, caption.right - caption.left, 1, black);
        // Starts as the whole caption and shrinks with each box drawn, so the title is centred in
        // the space left over, not in the window.
        RECT text_area = caption;
        if (look.system_menu) {
            RECT box = frame_system_menu_rect(window, look);
            system_box(dc, box, look.child);
            bar(dc, box.right, box.top, 1, box.bottom - box.top, black);
            text_area.left = static_cast<int16_t>(box.right + 1);
        }
        if (look.minimize_box) {
            RECT box = frame_minimize_button_rect(window, look);
            caption_button(dc, box, true, CaptionButton::Minimize, false,
                           look.pressed == CaptionButton::Minimize);
            text_area.right = std::min(text_area.right, box.left);
        }
        if (look.maximize_box) {
            RECT box = frame_maximize_button_rect(window, look);
            caption_button(dc, box, true, CaptionButton::Maximize, look.maximized,
                           look.pressed == CaptionButton::Maximize);
            // The maximise button lies to the right of the minimise button, so a plain assignment
            // would widen the title's area over the minimise button again. With both present, min
            // keeps 158 rather than 177.
            text_area.right = std::min(text_area.right, box.left);
        }
        if (title && *title) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            int old_mode = SetBkMode(dc, TRANSPARENT);
            COLORREF old_color =
                SetTextColor(dc, sys(look.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            // DT_NOPREFIX shows an & in a title as it is instead of underlining the next letter.
            // Without DT_NOCLIP a long title is cut at the text area and stays off the buttons.
            DrawText(dc, title, -1, &text_area,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SetTextColor(dc, old_color);
            SetBkMode(dc, old_mode);
            SelectObject(dc, old);
        }
    }
    DeleteObject(frame);
}

void draw_bar_system_box(HDC dc, const RECT& box, bool selected) {
    // The box is fully repainted before any inversion, so drawing the selected state twice gives
    // the same picture instead of cancelling out.
    system_box(dc, box, true);
    // Chosen, the box shows inverted, as a chosen bar item does.
    if (selected)
        InvertRect(dc, &box);
}

void draw_bar_restore_button(HDC dc, const RECT& box, bool pressed) {
    // Without the left divider the face fills the whole box, and passing maximized as true selects
    // the pair of restore arrows.
    caption_button(dc, box, false, CaptionButton::Maximize, true, pressed);
}

// ---- Scroll bars ----

void draw_scroll_arrow(HDC dc, const RECT& rect, ScrollArrow arrow, bool pressed, bool disabled) {
    HBRUSH frame = CreateSolidBrush(sys(COLOR_WINDOWFRAME));
    FrameRect(dc, &rect, frame);
    DeleteObject(frame);
    RECT face = inset(rect, 1);
    fill(dc, face, sys(COLOR_BTNFACE));
    if (pressed)
        bevel(dc, face, 1, 0, sys(COLOR_BTNSHADOW), sys(COLOR_BTNSHADOW));
    else
        bevel(dc, face, 1, 2, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW));
    // Only the arrow's rectangle moves when pressed. As with the button text, all four edges shift
    // so that the centre moves by exactly one pixel.
    RECT glyph = face;
    if (pressed) {
        glyph.left += 1;
        glyph.top += 1;
        glyph.right += 1;
        glyph.bottom += 1;
    }
    draw_arrow_glyph(dc, glyph, arrow, sys(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
}

void draw_scroll_thumb(HDC dc, const RECT& rect) {
    HBRUSH frame = CreateSolidBrush(sys(COLOR_WINDOWFRAME));
    FrameRect(dc, &rect, frame);
    DeleteObject(frame);
    RECT face = inset(rect, 1);
    fill(dc, face, sys(COLOR_BTNFACE));
    // The dark edge is one pixel deep here, against two on the arrow boxes.
    bevel(dc, face, 1, 1, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW));
}

void draw_scroll_track(HDC dc, const RECT& rect, bool pressed) {
    fill(dc, rect, pressed ? sys(COLOR_WINDOWFRAME) : sys(COLOR_SCROLLBAR));
}

// ---- List boxes ----

void draw_list_item(HDC dc, const RECT& rect, const char* text, bool selected, bool focused) {
    COLORREF back = sys(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF fore = sys(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    // Both colours must be set before ExtTextOut, which fills the row with the background colour
    // and draws the letters in the text colour.
    COLORREF old_back = SetBkColor(dc, back);
    COLORREF old_fore = SetTextColor(dc, fore);
    const char* t = text ? text : "";
    // ETO_OPAQUE paints the whole row even when the text is empty, so no separate fill is needed,
    // and ETO_CLIPPED cuts long text at the row's edge. An & is drawn as a plain character.
    ExtTextOut(dc, rect.left + 2, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, t,
               static_cast<UINT>(std::strlen(t)), nullptr);
    SetBkColor(dc, old_back);
    SetTextColor(dc, old_fore);
    if (focused)
        draw_focus_rect(dc, rect);
}

// Inverting the same rectangle a second time removes it again, which is why the callers above
// repaint what lies beneath first.
void draw_focus_rect(HDC dc, const RECT& rect) {
    DrawFocusRect(dc, &rect);
}

} // namespace gdi
