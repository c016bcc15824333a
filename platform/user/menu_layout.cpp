// Menu bars and popups laid out in the system font.
#include "user/menu_layout.h"

#include "gdi/gdi.h"
#include "gdi/menu_painter.h"
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/child_controls.h"
#include "user/window_manager.h"

#include <algorithm>

namespace user {

namespace {

// Text widths in the system font, & mnemonics taken out as DrawText takes them out.
class TextMeasure {
  public:
    TextMeasure() {
        if (!gdi::has_gdi())
            return;
        m_dc = GetDC(0);
        m_old = SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
    }
    ~TextMeasure() {
        if (!m_dc)
            return;
        SelectObject(m_dc, m_old);
        ReleaseDC(0, m_dc);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    int width(const std::string& text, bool prefix = true) const {
        if (text.empty())
            return 0;
        if (!m_dc)
            return static_cast<int>(text.size()) * 8;
        RECT r{0, 0, 0, 0};
        DrawText(m_dc, text.c_str(), -1, &r,
                 DT_CALCRECT | DT_SINGLELINE | (prefix ? 0u : static_cast<UINT>(DT_NOPREFIX)));
        return r.right - r.left;
    }

  private:
    HDC m_dc = 0;
    HGDIOBJ m_old = 0;
};

bool is_separator(const Menu::Item& item) {
    return (item.flags & MF_SEPARATOR) != 0;
}

bool breaks(const Menu::Item& item) {
    return (item.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) != 0;
}

} // namespace

ItemTexts item_texts(const Menu::Item& item) {
    ItemTexts out;
    const size_t tab = item.text.find('\t');
    out.label = item.text.substr(0, tab);
    if (tab != std::string::npos) {
        out.accelerator = item.text.substr(tab + 1);
        // "\a" asks for the accelerator set flush right; a column of its own is near enough.
        if (!out.accelerator.empty() && out.accelerator[0] == '\a')
            out.accelerator.erase(0, 1);
    }
    return out;
}

// Items go left to right and wrap to a new row when the next one does not fit (or when it
// says so); an MF_HELP item and those after it stand at the right end of their row.
MenuBarLayout lay_out_menu_bar(const Menu& menu, int width, int lead, int trail) {
    MenuBarLayout out;
    out.items.assign(menu.items.size(), RECT{0, 0, 0, 0});
    TextMeasure measure;
    int x = lead, row = 0;
    size_t row_start = 0, help = menu.items.size();
    auto row_end = [&] { return row == 0 ? width - trail : width; };
    auto finish_row = [&](size_t end) {
        if (help >= end || help < row_start)
            return;
        const int shift = std::max(0, row_end() - x);
        for (size_t i = help; i < end; ++i)
            out.items[i] = gdi::offset(out.items[i], shift, 0);
    };
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const Menu::Item& item = menu.items[i];
        if (is_separator(item))
            continue;
        const int item_width = measure.width(item_texts(item).label) + 2 * gdi::menu_bar_padding;
        if (x > (row == 0 ? lead : 0) && (x + item_width > row_end() || breaks(item))) {
            finish_row(i);
            ++row;
            x = 0;
            row_start = i;
            help = menu.items.size();
        }
        if ((item.flags & MF_HELP) && help == menu.items.size())
            help = i;
        const int top = row * gdi::menu_bar_row;
        out.items[i] = gdi::make_rect(x, top, x + item_width, top + gdi::menu_bar_row);
        x += item_width;
    }
    finish_row(menu.items.size());
    out.height = (row + 1) * gdi::menu_bar_row + 1;
    return out;
}

// Items stack in a column; a break starts the next column to the right. Each column is as wide
// as its widest label plus its widest accelerator, so the accelerators line up.
PopupLayout lay_out_popup(const Menu& menu) {
    PopupLayout out;
    const size_t n = menu.items.size();
    out.items.assign(n, RECT{0, 0, 0, 0});
    out.accelerator_x.assign(n, 0);
    TextMeasure measure;
    const int border = gdi::menu_popup_border;
    int column_left = border, tallest = border;
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && !breaks(menu.items[end]))
            ++end;
        int label_width = 0, accelerator_width = 0, y = border;
        for (size_t i = start; i < end; ++i) {
            const ItemTexts texts = item_texts(menu.items[i]);
            label_width = std::max(label_width, measure.width(texts.label));
            accelerator_width =
                std::max(accelerator_width, measure.width(texts.accelerator, false));
        }
        const int accelerator_gap = accelerator_width > 0 ? gdi::menu_accelerator_gap : 0;
        const int width = gdi::menu_text_indent + label_width + accelerator_gap +
                          accelerator_width + gdi::menu_right_margin;
        for (size_t i = start; i < end; ++i) {
            const int height =
                is_separator(menu.items[i]) ? gdi::menu_separator_height : gdi::menu_item_height;
            out.items[i] = gdi::make_rect(column_left, y, column_left + width, y + height);
            out.accelerator_x[i] =
                column_left + gdi::menu_text_indent + label_width + accelerator_gap;
            y += height;
        }
        tallest = std::max(tallest, y);
        column_left += width;
        start = end;
    }
    out.width = column_left + border;
    out.height = tallest + border;
    return out;
}

bool update_menu_height(Window& window) {
    const int before = window.menu_height;
    const Menu* menu = window.is_child() ? nullptr : find_menu(window.menu);
    if (!menu || window.minimized) {
        window.menu_height = 0;
    } else {
        // The bar spans the window inside its frame, whatever height it then takes.
        const RECT whole{0, 0, static_cast<int16_t>(window.width()),
                         static_cast<int16_t>(window.height())};
        const RECT inside = gdi::frame_client_rect(whole, frame_look(window));
        window.menu_height = lay_out_menu_bar(*menu, inside.right - inside.left).height;
    }
    return window.menu_height != before;
}

MenuBarLayout lay_out_window_bar(const Window& window, const Menu& menu) {
    const RECT bar = menu_bar_rect_in_window(window);
    const std::optional<ChildControls> controls = child_controls(window);
    const int lead = controls ? controls->box.right - bar.left : 0;
    const int trail = controls ? bar.right - controls->restore.left : 0;
    return lay_out_menu_bar(menu, bar.right - bar.left, lead, trail);
}

RECT menu_bar_rect_in_window(const Window& window) {
    const RECT whole{0, 0, static_cast<int16_t>(window.width()),
                     static_cast<int16_t>(window.height())};
    return gdi::frame_menu_bar_rect(whole, frame_look(window));
}

} // namespace user
