// Measuring, laying out, scrolling and painting an edit control.
#include "user/controls/edit_view.h"

#include <algorithm>
#include <vector>

#include "user/controls/paint_helpers.h"

namespace controls::edit {

namespace {

constexpr int single_line_margin = 2; // pixels between the border and the text
constexpr int multi_line_margin = 2;

// RECT holds 16-bit coordinates here, so the edge of a long line is pinned to the end of the range
// instead of wrapping to the other side.
int16_t clamp16(long v) {
    return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
}

bool wraps(const EditState& s) {
    return is_multiline(s) && (style_of(s) & ES_AUTOHSCROLL) == 0;
}

bool shows_caret(const EditState& s) {
    return !(is_multiline(s) && is_read_only(s));
}

constexpr int default_tab_spacing = 32; // dialog units

// Dialog units are those of the control's font: its horizontal base unit is the average width
// of the letters A to Z and a to z, as the dialog manager measures a dialog's font.
void set_tab_stops(EditState& s) {
    int letters = 0;
    for (int c = 'A'; c <= 'Z'; ++c)
        letters += s.widths.width[static_cast<size_t>(c)] +
                   s.widths.width[static_cast<size_t>(c - 'A' + 'a')];
    // The sum covers 52 letters, and adding 26 rounds the average: 364 gives 390 / 52 = 7. Four
    // horizontal dialog units make one base unit, so the default spacing of 32 becomes 32 * 7 / 4
    // = 56 pixels. The lower bounds of 1 keep the base and the spacing above zero with even the
    // smallest font.
    const int base_x = std::max(1, (letters + 26) / 52);
    auto pixels = [base_x](int units) { return units * base_x / 4; };
    const int spacing =
        s.tab_stops.size() == 1 && s.tab_stops[0] > 0 ? s.tab_stops[0] : default_tab_spacing;
    s.widths.tab_stop = std::max(1, pixels(spacing));
    s.widths.tab_stops.clear();
    if (s.tab_stops.size() > 1) {
        // A stop that does not lie beyond the one before it is left out.
        for (int16_t units : s.tab_stops)
            if (units > 0 &&
                (s.widths.tab_stops.empty() || pixels(units) > s.widths.tab_stops.back()))
                s.widths.tab_stops.push_back(pixels(units));
    }
}

} // namespace

DWORD style_of(const EditState& s) {
    return static_cast<DWORD>(GetWindowLong(s.hwnd, GWL_STYLE));
}

bool is_multiline(const EditState& s) {
    return (style_of(s) & ES_MULTILINE) != 0;
}

bool is_read_only(const EditState& s) {
    return (style_of(s) & ES_READONLY) != 0;
}

void ensure_metrics(EditState& s) {
    if (s.metrics_valid) {
        return;
    }
    const HDC dc = GetDC(s.hwnd);
    const HGDIOBJ old = SelectObject(dc, font_or_system(s.font));
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        s.widths.width[static_cast<size_t>(c)] =
            static_cast<int16_t>(LOWORD(GetTextExtent(dc, &ch, 1)));
    }
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // At least 1, since visible_lines and offset_at_point divide by it.
    s.line_height = std::max<int>(1, tm.tmHeight);
    set_tab_stops(s);
    SelectObject(dc, old);
    ReleaseDC(s.hwnd, dc);
    s.metrics_valid = true;
    // New widths move the wrap points, so a layout made with the old ones cannot stay.
    s.layout_valid = false;
}

RECT text_rect(EditState& s) {
    ensure_metrics(s);
    RECT rc = client_rect(s.hwnd);
    if (is_multiline(s)) {
        rc.left = clamp16(rc.left + multi_line_margin);
        rc.right = clamp16(std::max<int>(rc.left, rc.right - multi_line_margin));
        rc.top = clamp16(rc.top + 1);
    } else {
        rc.left = clamp16(rc.left + single_line_margin);
        rc.right = clamp16(std::max<int>(rc.left, rc.right - single_line_margin));
        // Centres the text vertically: 24 pixels of height and a 16-pixel line leave 8 spare, so
        // the line runs from 4 to 20. A line taller than the control starts at the top.
        const int spare = rc.bottom - rc.top - s.line_height;
        rc.top = clamp16(rc.top + std::max(0, spare / 2));
        rc.bottom = clamp16(rc.top + s.line_height);
    }
    rc.bottom = std::max(rc.bottom, rc.top);
    return rc;
}

int visible_lines(EditState& s) {
    const RECT tr = text_rect(s);
    // Counts whole lines only, but at least one, so that paging still moves in a control lower
    // than a line.
    return std::max(1, (tr.bottom - tr.top) / s.line_height);
}

void ensure_layout(EditState& s) {
    ensure_metrics(s);
    const RECT tr = text_rect(s);
    // 0 marks a control that does not wrap, which is why the width of a wrapping one is kept at 1
    // or more.
    const int width = wraps(s) ? std::max(1, tr.right - tr.left) : 0;
    if (s.layout_valid && width == s.layout_width) {
        return;
    }
    if (is_multiline(s)) {
        s.lines = wrap_lines(s.text.text(), s.widths, width);
    } else {
        s.lines.assign(1, LineSpan{0, s.text.size()});
    }
    s.layout_width = width;
    s.layout_valid = true;
    // Fewer lines after an edit or a widening could leave top_line beyond the last allowed one.
    s.top_line = std::min(s.top_line, max_top_line(s));
}

size_t line_count(EditState& s) {
    ensure_layout(s);
    return s.lines.size();
}

// Reads s.lines as it stands, because ensure_layout itself calls this; the other callers lay the
// text out first.
size_t max_top_line(EditState& s) {
    const size_t count = s.lines.size();
    const auto visible = static_cast<size_t>(visible_lines(s));
    return count > visible ? count - visible : 0;
}

// How far a line stands in from the left: multi-line edits centre or right-align each line
// of their text when their style asks for it.
int line_indent(EditState& s, const LineSpan& span) {
    const DWORD align = style_of(s) & (ES_CENTER | ES_RIGHT);
    if (!is_multiline(s) || align == 0)
        return 0;
    const RECT tr = text_rect(s);
    const int spare =
        (tr.right - tr.left) -
        s.widths.measure(std::string_view(s.text.text()).substr(span.start, span.length));
    if (spare <= 0)
        return 0;
    return (align & ES_CENTER) ? spare / 2 : spare;
}

size_t offset_at_point(EditState& s, POINT pt) {
    ensure_layout(s);
    const RECT tr = text_rect(s);
    long line = static_cast<long>(s.top_line);
    const int dy = pt.y - tr.top;
    // Plain division rounds toward zero and would count points just above the text as on the top
    // line. With 16-pixel lines dy from -1 to -16 gives -1 and -17 gives -2, so a drag above the
    // control reaches earlier lines and after_move scrolls to them.
    line += dy >= 0 ? dy / s.line_height : -1 - (-dy - 1) / s.line_height;
    line = std::clamp<long>(line, 0, static_cast<long>(s.lines.size()) - 1);
    const LineSpan& span = s.lines[static_cast<size_t>(line)];
    const std::string_view text(s.text.text());
    return span.start + s.widths.offset_at(text.substr(span.start, span.length),
                                           pt.x - tr.left - line_indent(s, span) + s.x_offset);
}

// Measured from the line's own start, without indent or x_offset; update_caret accounts for those.
// A caret past the end of the span counts as being at its end.
int caret_line_x(EditState& s) {
    ensure_layout(s);
    const size_t caret = s.text.caret();
    const LineSpan& span = s.lines[line_of(s.lines, caret)];
    const std::string_view text(s.text.text());
    return s.widths.measure(
        text.substr(span.start, std::min(caret, span.start + span.length) - span.start));
}

void update_scroll_bar(EditState& s) {
    if (!is_multiline(s) || (style_of(s) & WS_VSCROLL) == 0) {
        return;
    }
    ensure_layout(s);
    // The range ends at the last allowed top line, so it is empty when all lines fit. Redrawing is
    // left to SetScrollPos.
    SetScrollRange(s.hwnd, SB_VERT, 0, static_cast<int>(max_top_line(s)), FALSE);
    SetScrollPos(s.hwnd, SB_VERT, static_cast<int>(s.top_line), TRUE);
    // Showing or hiding the bar changes the width the text wraps to.
    ensure_layout(s);
}

bool scroll_to_line(EditState& s, long line) {
    ensure_layout(s);
    const auto top =
        static_cast<size_t>(std::clamp<long>(line, 0, static_cast<long>(max_top_line(s))));
    if (top == s.top_line) {
        return false;
    }
    s.top_line = top;
    update_scroll_bar(s);
    update_caret(s);
    InvalidateRect(s.hwnd, nullptr, FALSE);
    return true;
}

void scroll_caret_into_view(EditState& s) {
    ensure_layout(s);
    const RECT tr = text_rect(s);
    const int width = std::max(1, tr.right - tr.left);
    if (!wraps(s)) {
        const int x = caret_line_x(s);
        const size_t line = line_of(s.lines, s.text.caret());
        const LineSpan& span = s.lines[line];
        const int total =
            s.widths.measure(std::string_view(s.text.text()).substr(span.start, span.length));
        const int before = s.x_offset;
        // With a width of 90, offset 0 and the caret at x 100 in a 300-pixel line, the offset
        // becomes 100 - 60 = 40, which puts the caret two thirds across. Going left it lands at
        // most one third across, so the view does not have to shift at every key.
        if (x - s.x_offset >= width) {
            s.x_offset = x - width * 2 / 3;
        } else if (x < s.x_offset) {
            s.x_offset = std::max(0, x - width / 3);
        }
        // Text deleted at the end pulls the rest back into view.
        if (s.x_offset > 0 && total - s.x_offset < width - 1) {
            // With a total of 100, a width of 90 and an offset of 40, the offset drops to 11: the
            // line's end lands on pixel 89, the last column, which leaves room for the caret.
            s.x_offset = std::max(0, total - width + 1);
        }
        if (s.x_offset != before) {
            InvalidateRect(s.hwnd, nullptr, FALSE);
        }
    }
    if (is_multiline(s)) {
        const size_t line = line_of(s.lines, s.text.caret());
        const auto visible = static_cast<size_t>(visible_lines(s));
        if (line < s.top_line) {
            scroll_to_line(s, static_cast<long>(line));
        } else if (line >= s.top_line + visible) {
            scroll_to_line(s, static_cast<long>(line - visible + 1));
        }
    }
    // Needed even when nothing scrolled, since an edit can change the number of lines and with it
    // the range.
    update_scroll_bar(s);
    update_caret(s);
}

void update_caret(EditState& s) {
    if (!s.focused || !shows_caret(s)) {
        return;
    }
    ensure_layout(s);
    const RECT tr = text_rect(s);
    const size_t line = line_of(s.lines, s.text.caret());
    const int x = tr.left + line_indent(s, s.lines[line]) + caret_line_x(s) - s.x_offset;
    int y = tr.top + (static_cast<int>(line) - static_cast<int>(s.top_line)) * s.line_height;
    if (line < s.top_line || line >= s.top_line + static_cast<size_t>(visible_lines(s))) {
        y = -2 * s.line_height; // scrolled out of view
    }
    SetCaretPos(x, y);
}

namespace {

struct LineColors {
    COLORREF text;
    COLORREF back;
    COLORREF sel_text;
    COLORREF sel_back;
};

// Draws one line from x0 (where the line's x 0 falls), split where the selection starts and
// ends and at tabs, so that each piece is placed by the same widths that measured it.
void draw_line(HDC dc, EditState& s, const LineSpan& span, int x0, int y, const RECT& clip,
               size_t sel_a, size_t sel_b, const LineColors& colors) {
    const std::string& text = s.text.text();
    const size_t end = span.start + span.length;
    std::vector<int16_t> dx;
    int x = 0;
    size_t i = span.start;
    while (i < end && x0 + x < clip.right) {
        const bool selected = i >= sel_a && i < sel_b;
        size_t j = i;
        if (text[i] == '\t') {
            j = i + 1;
        } else {
            // A run ends where the selection starts or ends: with 2 to 5 selected, a line of 8
            // bytes without tabs is drawn as 0-2, 2-5 and 5-8.
            const size_t limit =
                selected ? std::min(end, sel_b) : (i < sel_a ? std::min(end, sel_a) : end);
            while (j < limit && text[j] != '\t') {
                ++j;
            }
        }
        int x_end = x;
        dx.clear();
        for (size_t k = i; k < j; ++k) {
            // advance takes the running x because a tab's width depends on where it starts. The
            // differences become ExtTextOut's spacing, so characters land where the caret and the
            // mouse expect them.
            const int next = s.widths.advance(static_cast<unsigned char>(text[k]), x_end);
            dx.push_back(static_cast<int16_t>(next - x_end));
            x_end = next;
        }
        // A piece left of the clip is not drawn but still counts in x, which places everything
        // after it.
        if (x0 + x_end > clip.left) {
            const RECT cell{clamp16(x0 + x), clamp16(y), clamp16(x0 + x_end),
                            clamp16(y + s.line_height)};
            SetTextColor(dc, selected ? colors.sel_text : colors.text);
            SetBkColor(dc, selected ? colors.sel_back : colors.back);
            if (text[i] == '\t') {
                ExtTextOut(dc, cell.left, y, ETO_OPAQUE, &cell, "", 0, nullptr);
            } else {
                ExtTextOut(dc, cell.left, y, ETO_OPAQUE | ETO_CLIPPED, &cell, text.data() + i,
                           static_cast<UINT>(j - i), dx.data());
            }
        }
        x = x_end;
        i = j;
    }
}

} // namespace

void paint(EditState& s, HDC dc) {
    ensure_layout(s);
    const HGDIOBJ old_font = SelectObject(dc, font_or_system(s.font));
    const HBRUSH brush = control_colors(s.hwnd, dc, CTLCOLOR_EDIT);
    // Read from the DC only after control_colors has run, so that colours set there are the ones
    // used.
    LineColors colors{GetTextColor(dc), GetBkColor(dc), GetSysColor(COLOR_HIGHLIGHTTEXT),
                      GetSysColor(COLOR_HIGHLIGHT)};
    if (!IsWindowEnabled(s.hwnd)) {
        colors.text = GetSysColor(COLOR_GRAYTEXT);
    }
    // USER draws the border (WS_BORDER) and the scroll bar outside the client area.
    const RECT inner = client_rect(s.hwnd);
    FillRect(dc, &inner, brush);

    RECT clip = text_rect(s);
    clip.bottom = std::max(clip.bottom, inner.bottom);
    const int saved = SaveDC(dc);
    // The sides keep to the text rectangle, so scrolled text stays out of the margins; top and
    // bottom are the client area's, so a last line that only partly fits is still drawn.
    IntersectClipRect(dc, clip.left, inner.top, clip.right, inner.bottom);

    const bool show_selection = s.focused || (style_of(s) & ES_NOHIDESEL) != 0;
    // With both ends 0 no byte tests as selected, so a hidden selection paints as plain text.
    const size_t sel_a = show_selection ? s.text.sel_start() : 0;
    const size_t sel_b = show_selection ? s.text.sel_end() : 0;
    const RECT tr = text_rect(s);
    int y = tr.top;
    for (size_t line = s.top_line; line < s.lines.size() && y < inner.bottom; ++line) {
        draw_line(dc, s, s.lines[line], tr.left + line_indent(s, s.lines[line]) - s.x_offset, y,
                  clip, sel_a, sel_b, colors);
        y += s.line_height;
    }
    // Undoes the clipping. The control's font was already selected at SaveDC, so the old one still
    // has to be put back afterwards.
    RestoreDC(dc, saved);
    SelectObject(dc, old_font);
}

} // namespace controls::edit
