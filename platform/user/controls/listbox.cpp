// The "listbox" class: a single-selection list of strings with keyboard, mouse, scroll bar and
// the LBS_NOTIFY notifications.
//
//   what changed the selection            LBN_SELCHANGE (with LBS_NOTIFY)
//   a click, a drag, a key, a letter      yes, when the selection moved
//   LB_SETCURSEL, LB_SELECTSTRING         no
//   double click on an item               LBN_DBLCLK after the selection
#include <algorithm>
#include <cstring>

#include <win16/user.h>

#include "gdi/style_painter.h"
#include "user/controls/control_procs.h"
#include "user/controls/list_items.h"
#include "user/controls/paint_helpers.h"
#include "user/controls/scroll_codes.h"
#include "user/controls/stateful_proc.h"
#include "user/controls/thumb_drag.h"

namespace controls {

namespace {

// Runs the list box around a state record that the message handler changes and the painter reads.
// User input (keys, letters, clicks, drags) ends in select_by_user, which clamps the index and may
// notify the parent; LB_ messages that select go through set_selection and stay silent. Both
// scroll through show_item and set_top, which bounds the first visible row and refreshes the
// scroll bar. Code that changes the item count, row height or client height has to bring the
// scroll bar, and top where it may be out of bounds, up to date. A notification may destroy the
// list, so state is settled first.
struct ListState {
    HWND hwnd = 0;
    ListItems items;
    // -1 while nothing is selected; otherwise a valid item index.
    long selection = -1;
    // Stays where it was when LB_SETCURSEL clears the selection, so the arrow keys have a place to
    // resume from.
    long caret = 0; // the item with the focus rectangle
    long top = 0;
    HFONT font = 0;
    // 0 means not measured yet; item_height() fills it on first use.
    int item_height = 0;
    bool focused = false;
    bool tracking = false;
    ThumbDrag thumb;
    int asked_height = -1;  // the client height the list was made or moved to
    int fitted_height = -1; // the client height it gave itself
};

DWORD style_of(const ListState& s) {
    return static_cast<DWORD>(GetWindowLong(s.hwnd, GWL_STYLE));
}

bool notifies(const ListState& s) {
    return (style_of(s) & LBS_NOTIFY) != 0;
}

long count_of(const ListState& s) {
    return static_cast<long>(s.items.count());
}

int item_height(ListState& s) {
    if (s.item_height == 0) {
        const HDC dc = GetDC(s.hwnd);
        const HGDIOBJ old = SelectObject(dc, font_or_system(s.font));
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(s.hwnd, dc);
        // Measured from the font once and cached; at least 1, because other code divides by it.
        s.item_height = std::max<int>(1, tm.tmHeight);
    }
    return s.item_height;
}

RECT items_rect(ListState& s) {
    return client_rect(s.hwnd);
}

long visible_items(ListState& s) {
    const RECT rc = items_rect(s);
    return std::max<long>(1, (rc.bottom - rc.top) / item_height(s));
}

long max_top(ListState& s) {
    return std::max<long>(0, count_of(s) - visible_items(s));
}

RECT item_rect(ListState& s, long index) {
    const RECT rc = items_rect(s);
    const int h = item_height(s);
    const long y = rc.top + (index - s.top) * h;
    // RECT holds 16-bit coordinates, so a far row is clamped rather than wrapped: at 16 pixels a
    // row, row 3000 with top 0 starts at 48000 and becomes 32767.
    return RECT{rc.left, static_cast<int16_t>(std::clamp<long>(y, -32768, 32767)), rc.right,
                static_cast<int16_t>(std::clamp<long>(y + h, -32768, 32767))};
}

// Without LBS_NOINTEGRALHEIGHT the list shrinks to whole items, so that no item is cut.
void fit_integral_height(ListState& s) {
    if ((style_of(s) & LBS_NOINTEGRALHEIGHT) != 0) {
        return;
    }
    const int height = client_rect(s.hwnd).bottom;
    if (s.asked_height < 0) {
        s.asked_height = height;
    }
    // From the height asked for, so that a change of font does not shrink it twice.
    const int h = item_height(s);
    // With 100 pixels asked for and 16-pixel rows this gives 6 * 16 = 96; a later 20-pixel font
    // gives 100 again, where starting from 96 would give 80. One row is the minimum.
    const int fitted = std::max(h, s.asked_height / h * h);
    // Recorded before SetWindowPos, whose WM_SIZE arrives during the call and is recognised by
    // this height.
    s.fitted_height = fitted;
    if (fitted == height) {
        return;
    }
    RECT window{};
    GetWindowRect(s.hwnd, &window);
    // Only the difference in client height is applied, so borders keep their thickness: fitting
    // 100 to 96 takes 4 pixels off the window.
    SetWindowPos(s.hwnd, 0, 0, 0, window.right - window.left,
                 window.bottom - window.top + (fitted - height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void update_scroll_bar(ListState& s) {
    if ((style_of(s) & WS_VSCROLL) == 0) {
        return;
    }
    SetScrollRange(s.hwnd, SB_VERT, 0, static_cast<int>(max_top(s)), FALSE);
    SetScrollPos(s.hwnd, SB_VERT, static_cast<int>(s.top), TRUE);
}

void set_top(ListState& s, long top) {
    top = std::clamp<long>(top, 0, max_top(s));
    if (top != s.top) {
        s.top = top;
        InvalidateRect(s.hwnd, nullptr, FALSE);
    }
    // Done even when top stays put: callers pass the current top after a change in count or size
    // to clamp it again, and the range may differ.
    update_scroll_bar(s);
}

void show_item(ListState& s, long index) {
    if (index < 0) {
        return;
    }
    if (index < s.top) {
        set_top(s, index);
    } else if (index >= s.top + visible_items(s)) {
        // Makes the item the last whole row: item 12 with 5 visible rows gives top 8, showing 8 to
        // 12.
        set_top(s, index - visible_items(s) + 1);
    }
}

// Selection by the program: no notification.
void set_selection(ListState& s, long index) {
    s.selection = index;
    if (index >= 0) {
        s.caret = index;
    }
    show_item(s, index);
    InvalidateRect(s.hwnd, nullptr, FALSE);
}

// Selection by the user; the notification comes last, since the parent may destroy the list.
void select_by_user(ListState& s, long index) {
    if (count_of(s) == 0) {
        return;
    }
    // Lets callers pass targets beyond either end, such as -1 from Up on item 0 or a page past the
    // last item.
    index = std::clamp<long>(index, 0, count_of(s) - 1);
    const bool changed = index != s.selection;
    set_selection(s, index);
    if (changed && notifies(s)) {
        notify_parent(s.hwnd, LBN_SELCHANGE);
    }
}

// The item under a client y, or -1 below the last item.
long item_at(ListState& s, int y) {
    const RECT rc = items_rect(s);
    const long index = s.top + (y - rc.top) / item_height(s);
    // The y test is needed because the division rounds toward zero: 5 pixels above the top would
    // otherwise count as the first visible row.
    return y >= rc.top && index < count_of(s) ? index : -1;
}

void key(ListState& s, int vk) {
    // One row less than fits, so paging from the top row lands on the last visible one: 5 rows
    // give a step of 4.
    const long page = std::max<long>(1, visible_items(s) - 1);
    const long current = s.selection >= 0 ? s.selection : -1;
    long target = current;
    switch (vk) {
    case VK_UP:
        // Without a selection, Up and Down select the caret item instead of stepping from it.
        target = current < 0 ? s.caret : current - 1;
        break;
    case VK_DOWN:
        target = current < 0 ? s.caret : current + 1;
        break;
    case VK_PRIOR:
        target = current - page;
        break;
    case VK_NEXT:
        target = current + page;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count_of(s) - 1;
        break;
    default:
        return;
    }
    select_by_user(s, target);
}

void character(ListState& s, unsigned char c) {
    if (c < 0x20) {
        return;
    }
    const char prefix[1] = {static_cast<char>(c)};
    // Searching from behind the selection makes a repeated letter step through the items that
    // begin with it and wrap round.
    const auto found = s.items.find_prefix(std::string_view(prefix, 1), s.selection);
    if (found) {
        select_by_user(s, static_cast<long>(*found));
    }
}

void paint(ListState& s, HDC dc) {
    const HGDIOBJ old_font = SelectObject(dc, font_or_system(s.font));
    const HBRUSH brush = control_colors(s.hwnd, dc, CTLCOLOR_LISTBOX);
    const RECT rc = client_rect(s.hwnd);
    FillRect(dc, &rc, brush);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    // One more than the whole rows, for a partly visible row at the bottom.
    const long last = std::min(count_of(s), s.top + visible_items(s) + 1);
    for (long i = s.top; i < last; ++i) {
        const RECT r = item_rect(s, i);
        gdi::draw_list_item(dc, r, s.items.at(static_cast<size_t>(i)).c_str(), i == s.selection,
                            s.focused && i == s.caret);
    }
    if (s.focused && count_of(s) == 0) {
        const RECT r = item_rect(s, 0);
        gdi::draw_focus_rect(dc, r);
    }
    RestoreDC(dc, saved);
    SelectObject(dc, old_font);
}

LRESULT copy_text(const ListState& s, WPARAM index, LPARAM lparam) {
    auto* buffer = reinterpret_cast<char*>(lparam);
    if (index >= s.items.count() || buffer == nullptr) {
        return LB_ERR;
    }
    const std::string& text = s.items.at(index);
    // Copies the terminating zero too, so the caller's buffer needs one byte more than
    // LB_GETTEXTLEN reports.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

LRESULT find(const ListState& s, WPARAM start, LPARAM lparam, bool exact) {
    const auto* text = reinterpret_cast<const char*>(lparam);
    if (text == nullptr) {
        return LB_ERR;
    }
    const long n = count_of(s);
    const long from = static_cast<int16_t>(start);
    for (long k = 1; k <= n; ++k) {
        // Starts behind `from` and comes to it last: with 4 items and `from` 2 the order is 3, 0,
        // 1, 2. An out-of-range start counts as -1, which begins at item 0.
        const long i = ((from < 0 || from >= n ? -1 : from) + k) % n;
        const std::string& item = s.items.at(static_cast<size_t>(i));
        const size_t len = std::strlen(text);
        const bool match =
            exact ? compare_no_case(item, text) == 0
                  : item.size() >= len &&
                        compare_no_case(std::string_view(item).substr(0, len), text) == 0;
        if (match) {
            return i;
        }
    }
    return LB_ERR;
}

void item_added(ListState& s, long index) {
    // Keeps the same item selected: with item 2 selected, an insertion at 1 makes it 3. A
    // selection of -1 is below any index and stays.
    if (s.selection >= index) {
        ++s.selection;
    }
    if (s.caret > index) {
        ++s.caret;
    }
    update_scroll_bar(s);
    InvalidateRect(s.hwnd, nullptr, FALSE);
}

LRESULT listbox_message(ListState& s, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
    case WM_CREATE:
        fit_integral_height(s);
        update_scroll_bar(s);
        return 0;
    case WM_GETDLGCODE:
        // Makes a dialog leave arrow keys and characters to the list instead of using them to move
        // between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        s.font = static_cast<HFONT>(wparam);
        // Forces a new measurement, which also discards a height set by LB_SETITEMHEIGHT. It has
        // to precede the fitting, which reads the row height.
        s.item_height = 0;
        fit_integral_height(s);
        set_top(s, s.top);
        if (LOWORD(lparam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return s.font;
    case WM_SIZE:
        // A size from outside is a new height asked for; its own fitting is not.
        if (HIWORD(lparam) != s.fitted_height) {
            s.asked_height = HIWORD(lparam);
            fit_integral_height(s);
        }
        set_top(s, s.top);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        s.focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (notifies(s)) {
            notify_parent(hwnd, LBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        if (s.tracking) {
            s.tracking = false;
            ReleaseCapture();
        }
        s.thumb.end();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (notifies(s)) {
            notify_parent(hwnd, LBN_KILLFOCUS);
        }
        return 0;
    case WM_KEYDOWN:
        key(s, wparam);
        return 0;
    case WM_CHAR:
        character(s, static_cast<unsigned char>(wparam));
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
        }
        // Starts even on the blank area below the last item, so a drag from there can move onto an
        // item; the capture keeps the moves coming outside the window.
        s.tracking = true;
        SetCapture(hwnd);
        const long index = item_at(s, point_from(lparam).y);
        if (index >= 0) {
            select_by_user(s, index);
        }
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (s.thumb.begin(hwnd, wparam, lparam)) {
            return 0;
        }
        return DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_MOUSEMOVE:
        if (s.thumb.active()) {
            set_top(s, s.thumb.position(hwnd, lparam));
        } else if (s.tracking && count_of(s) > 0) {
            // Dragging past the top or bottom edge scrolls one item at a time.
            const int y = point_from(lparam).y;
            const RECT rc = items_rect(s);
            long index = 0;
            // Above the top, select_by_user clamps at the first item. Below the bottom, 5 rows
            // with top 3 give item 8, and showing it makes the new top 4.
            if (y < rc.top) {
                index = s.top - 1;
            } else if (y >= rc.bottom) {
                index = s.top + visible_items(s);
            } else {
                index = item_at(s, y);
                if (index < 0) {
                    index = count_of(s) - 1;
                }
            }
            select_by_user(s, index);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.thumb.active()) {
            set_top(s, s.thumb.position(hwnd, lparam));
            s.thumb.end();
        } else if (s.tracking) {
            s.tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const long index = item_at(s, point_from(lparam).y);
        if (index < 0) {
            return 0;
        }
        s.tracking = false;
        select_by_user(s, index);
        // The parent may have destroyed the list while handling LBN_SELCHANGE, so the window is
        // checked before the state is read again.
        if (IsWindow(hwnd) && notifies(s)) {
            notify_parent(hwnd, LBN_DBLCLK);
        }
        return 0;
    }
    case WM_VSCROLL: {
        const long page = std::max<long>(1, visible_items(s) - 1);
        const auto target = scroll_target(wparam, static_cast<int16_t>(LOWORD(lparam)), s.top, page,
                                          [&] { return count_of(s); });
        if (target) {
            set_top(s, *target);
        }
        return 0;
    }
    case LB_ADDSTRING: {
        const auto* text = reinterpret_cast<const char*>(lparam);
        const auto sorted = (style_of(s) & LBS_SORT) != 0 ? Sorted::Yes : Sorted::No;
        const auto index = static_cast<long>(s.items.add(text != nullptr ? text : "", sorted));
        item_added(s, index);
        return index;
    }
    case LB_INSERTSTRING: {
        const auto* text = reinterpret_cast<const char*>(lparam);
        // The 16-bit cast turns 0xFFFF into -1, which appends. LBS_SORT plays no part here.
        const auto index =
            s.items.insert(static_cast<int16_t>(wparam), text != nullptr ? text : "");
        if (!index) {
            return LB_ERR;
        }
        item_added(s, static_cast<long>(*index));
        return static_cast<LRESULT>(*index);
    }
    case LB_DELETESTRING: {
        const long index = static_cast<int16_t>(wparam);
        if (index < 0 || !s.items.erase(static_cast<size_t>(index))) {
            return LB_ERR;
        }
        // The selection is lost with its item, and moves down by one when an earlier item goes: 4
        // becomes 3 after deleting 2.
        if (s.selection == index) {
            s.selection = -1;
        } else if (s.selection > index) {
            --s.selection;
        }
        // Follows its item in the same way, but falls back to the last item, or 0 in an empty
        // list, when nothing is left at its index.
        s.caret = std::clamp<long>(s.caret > index ? s.caret - 1 : s.caret, 0,
                                   std::max<long>(0, count_of(s) - 1));
        // Fewer items may leave top beyond the new maximum, which this clamps.
        set_top(s, s.top);
        InvalidateRect(hwnd, nullptr, FALSE);
        return count_of(s);
    }
    case LB_RESETCONTENT:
        s.items.clear();
        s.selection = -1;
        s.caret = 0;
        s.top = 0;
        update_scroll_bar(s);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case LB_SETCURSEL: {
        const long index = static_cast<int16_t>(wparam);
        if (index < -1 || index >= count_of(s)) {
            return LB_ERR;
        }
        set_selection(s, index);
        // Clearing with -1 also answers LB_ERR, although the selection was changed.
        return index < 0 ? LB_ERR : index;
    }
    case LB_GETCURSEL:
        return s.selection >= 0 ? s.selection : LB_ERR;
    case LB_GETSEL: {
        const long index = static_cast<int16_t>(wparam);
        if (index < 0 || index >= count_of(s)) {
            return LB_ERR;
        }
        return index == s.selection ? 1 : 0;
    }
    case LB_SETSEL:
        return LB_ERR; // only for lists with multiple selection
    case LB_GETTEXT:
        return copy_text(s, wparam, lparam);
    case LB_GETTEXTLEN:
        return wparam < s.items.count() ? static_cast<LRESULT>(s.items.at(wparam).size()) : LB_ERR;
    case LB_GETCOUNT:
        return count_of(s);
    case LB_GETITEMDATA:
        return wparam < s.items.count() ? static_cast<LRESULT>(s.items.data(wparam)) : LB_ERR;
    case LB_SETITEMDATA:
        if (wparam >= s.items.count()) {
            return LB_ERR;
        }
        s.items.set_data(wparam, static_cast<std::int64_t>(lparam));
        return 0;
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX: {
        const long index = static_cast<int16_t>(wparam);
        // Index 0 is accepted in an empty list. set_top may stop earlier than asked: 10 items with
        // 4 visible turn 9 into 6.
        if (index < 0 || index >= std::max<long>(1, count_of(s))) {
            return LB_ERR;
        }
        set_top(s, index);
        return LB_OKAY;
    }
    case LB_FINDSTRING:
        return find(s, wparam, lparam, false);
    case LB_FINDSTRINGEXACT:
        return find(s, wparam, lparam, true);
    case LB_SELECTSTRING: {
        const LRESULT index = find(s, wparam, lparam, false);
        if (index != LB_ERR) {
            set_selection(s, static_cast<long>(index));
        }
        return index;
    }
    case LB_GETCARETINDEX:
        return s.caret;
    case LB_SETCARETINDEX: {
        const long index = static_cast<int16_t>(wparam);
        if (index < 0 || index >= count_of(s)) {
            return LB_ERR;
        }
        // Moves the focus rectangle only; the selection stays.
        s.caret = index;
        show_item(s, index);
        InvalidateRect(hwnd, nullptr, FALSE);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
        return item_height(s);
    case LB_SETITEMHEIGHT:
        s.item_height = std::max<int>(1, static_cast<int16_t>(LOWORD(lparam)));
        set_top(s, s.top);
        InvalidateRect(hwnd, nullptr, FALSE);
        return LB_OKAY;
    case LB_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lparam);
        if (rect == nullptr || wparam >= s.items.count()) {
            return LB_ERR;
        }
        *rect = item_rect(s, static_cast<long>(wparam));
        return LB_OKAY;
    }
    default:
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

} // namespace

WNDPROC listbox_window_proc() {
    // Painting is handed over separately, so listbox_message has no WM_PAINT case.
    return stateful_proc<ListState, paint, listbox_message>;
}

} // namespace controls
