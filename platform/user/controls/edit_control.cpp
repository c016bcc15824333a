// The "edit" class: the messages of single-line and multi-line edit controls, keyboard and
// mouse input, and the notifications to the parent.
#include <algorithm>
#include <cstring>
#include <string>

#include <win16/user.h>

#include "user/controls/control_procs.h"
#include "user/controls/edit_clipboard.h"
#include "user/controls/edit_state.h"
#include "user/controls/edit_view.h"
#include "user/controls/list_items.h"
#include "user/controls/paint_helpers.h"
#include "user/controls/scroll_codes.h"
#include "user/controls/stateful_proc.h"

namespace controls {

namespace {

using namespace controls::edit;

bool key_down(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

// Keeps the window's own text equal to the control's, for callers that read it directly.
void sync_window_text(EditState& s) {
    // The default procedure is called directly: a WM_SETTEXT sent to the control would reach its
    // own handler, whose set_text resets the caret, the selection and the modified flag.
    DefWindowProc(s.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.text().c_str()));
}

// Follows a caret move that is not vertical. Dropping the goal makes the next Up or Down aim from
// the caret's new x; move_lines does its own scrolling and repainting because it must keep the
// goal.
void after_move(EditState& s) {
    s.caret_goal_x = -1;
    scroll_caret_into_view(s);
    InvalidateRect(s.hwnd, nullptr, FALSE);
}

// A change made by the user or by EM_REPLACESEL.
void after_change(EditState& s) {
    notify_parent(s.hwnd, EN_UPDATE);
    s.modified = true;
    // Goes before after_move, which looks up the caret's line in the layout and would otherwise
    // use the spans of the old text.
    invalidate_layout(s);
    // The window text is brought up to date before EN_CHANGE, so a parent that reads it then gets
    // the new text.
    sync_window_text(s);
    after_move(s);
    notify_parent(s.hwnd, EN_CHANGE);
}

// Inserts text typed or pasted by the user, within the limit, the width of a single-line
// control without horizontal scrolling, and the case the style asks for.
bool insert_text(EditState& s, std::string insert) {
    const DWORD style = style_of(s);
    if ((style & (ES_UPPERCASE | ES_LOWERCASE)) != 0) {
        for (char& c : insert) {
            c = static_cast<char>((style & ES_UPPERCASE) != 0
                                      ? ansi_upper(static_cast<unsigned char>(c))
                                      : (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
        }
    }
    // Kept to take the whole edit back, selection and caret included, if the result proves too
    // wide.
    const EditText before = s.text;
    // Must be worked out before the replacement, which ends the selection. With a limit of 10, 9
    // bytes of text, 2 of them selected, and 5 to insert, 9 - 2 + 5 = 12 exceeds 10, so
    // replace_selection takes just 3 bytes and EN_MAXTEXT follows.
    const bool cut =
        s.text.size() - (s.text.sel_end() - s.text.sel_start()) + insert.size() > s.text.limit();
    const bool changed = s.text.replace_selection(insert);
    if (!is_multiline(s) && (style & ES_AUTOHSCROLL) == 0) {
        // text_rect also brings the metrics up to date, so it has to run before measure uses the
        // widths.
        const RECT tr = text_rect(s);
        if (s.widths.measure(s.text.text()) > tr.right - tr.left) {
            s.text = before;
            MessageBeep(0);
            return false;
        }
    }
    if (cut) {
        notify_parent(s.hwnd, EN_MAXTEXT);
    }
    if (changed) {
        after_change(s);
    }
    return changed;
}

// The clipboard's messages; a read-only control only copies.
std::string_view selected_text(const EditState& s) {
    return std::string_view(s.text.text())
        .substr(s.text.sel_start(), s.text.sel_end() - s.text.sel_start());
}

void copy(EditState& s) {
    if (s.text.has_selection()) {
        copy_to_clipboard(s.hwnd, selected_text(s));
    }
}

void clear(EditState& s) {
    if (!is_read_only(s) && s.text.has_selection() &&
        s.text.replace_selection({}, EditText::Limit::Ignore)) {
        after_change(s);
    }
}

void cut(EditState& s) {
    if (is_read_only(s) || !s.text.has_selection()) {
        return;
    }
    // The text goes only once it is on the clipboard.
    if (copy_to_clipboard(s.hwnd, selected_text(s))) {
        clear(s);
    }
}

void paste(EditState& s) {
    if (is_read_only(s)) {
        return;
    }
    if (const std::optional<std::string> text = clipboard_text(s.hwnd)) {
        // Goes through insert_text, so a paste obeys the same limit, width and case rules as
        // typing.
        insert_text(s, text_to_paste(*text, is_multiline(s)));
    }
}

// The clipboard's keys, as the messages they send (0 for any other key):
//   Ctrl+C, Ctrl+Insert   WM_COPY
//   Ctrl+X, Shift+Delete  WM_CUT
//   Ctrl+V, Shift+Insert  WM_PASTE
UINT clipboard_command(int vk) {
    const bool shift = key_down(VK_SHIFT);
    const bool ctrl = key_down(VK_CONTROL);
    // Past this test exactly one of Ctrl and Shift is down and Alt is not; shift == ctrl rules out
    // both together as well as neither.
    if (key_down(VK_MENU) || shift == ctrl) {
        return 0;
    }
    if (ctrl) {
        switch (vk) {
        case 'C':
        case VK_INSERT:
            return WM_COPY;
        case 'X':
            return WM_CUT;
        case 'V':
            return WM_PASTE;
        default:
            return 0;
        }
    }
    return vk == VK_DELETE ? WM_CUT : vk == VK_INSERT ? WM_PASTE : 0;
}

void move_to(EditState& s, size_t pos, bool extend) {
    s.text.move_caret(pos, extend ? Extend::Yes : Extend::No);
}

// Up and Down in a multi-line control keep aiming at the column they started from.
void move_lines(EditState& s, long delta, bool extend) {
    ensure_layout(s);
    const size_t line = line_of(s.lines, s.text.caret());
    // The goal is measured from the line's own start, without its indent. If it is 50 and the next
    // line is 20 pixels long, the caret stops at that line's end but the goal stays 50, so the
    // line after is aimed at 50 again.
    const int goal = s.caret_goal_x >= 0 ? s.caret_goal_x : caret_line_x(s);
    const long target =
        std::clamp<long>(static_cast<long>(line) + delta, 0, static_cast<long>(s.lines.size()) - 1);
    const LineSpan& span = s.lines[static_cast<size_t>(target)];
    const std::string_view text(s.text.text());
    move_to(s, span.start + s.widths.offset_at(text.substr(span.start, span.length), goal), extend);
    scroll_caret_into_view(s);
    // Set here in place of a call to after_move, which would reset it to -1.
    s.caret_goal_x = goal;
    InvalidateRect(s.hwnd, nullptr, FALSE);
}

// A read-only multi-line control has no caret: its keys move the view.
void scroll_key(EditState& s, int vk) {
    const long top = static_cast<long>(s.top_line);
    const long page = visible_lines(s);
    switch (vk) {
    case VK_UP:
        scroll_to_line(s, top - 1);
        break;
    case VK_DOWN:
        scroll_to_line(s, top + 1);
        break;
    case VK_PRIOR:
        scroll_to_line(s, top - page);
        break;
    case VK_NEXT:
        scroll_to_line(s, top + page);
        break;
    case VK_HOME:
        scroll_to_line(s, 0);
        break;
    case VK_END:
        // One past the last line will do: scroll_to_line clamps it to the last allowed top line.
        scroll_to_line(s, static_cast<long>(line_count(s)));
        break;
    default:
        break;
    }
}

void key(EditState& s, int vk) {
    // Tested before anything else, so that Shift+Delete cuts instead of reaching the VK_DELETE
    // case below and a read-only multi-line control can still copy.
    if (const UINT command = clipboard_command(vk)) {
        // Sent, not done here, so that a program that subclasses the control sees them.
        SendMessage(s.hwnd, command, 0, 0);
        return;
    }
    if (is_multiline(s) && is_read_only(s)) {
        scroll_key(s, vk);
        return;
    }
    const bool shift = key_down(VK_SHIFT);
    const bool ctrl = key_down(VK_CONTROL);
    const EditText& t = s.text;
    ensure_layout(s);
    // A reference into s.lines, which holds only until the text is laid out again; Home and End
    // read it before they call after_move.
    const LineSpan& line = s.lines[line_of(s.lines, t.caret())];
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = vk == VK_LEFT;
        size_t pos = 0;
        // Without Shift a selection collapses to its edge instead of stepping: with 3 to 7
        // selected, Left goes to 3 and Right to 7, even with Ctrl down.
        if (t.has_selection() && !shift) {
            pos = left ? t.sel_start() : t.sel_end();
        } else if (ctrl) {
            pos = left ? t.word_left(t.caret()) : t.word_right(t.caret());
        } else {
            pos = left ? t.step_left(t.caret()) : t.step_right(t.caret());
        }
        move_to(s, pos, shift);
        after_move(s);
        break;
    }
    case VK_HOME:
        move_to(s, ctrl || !is_multiline(s) ? 0 : line.start, shift);
        after_move(s);
        break;
    case VK_END:
        move_to(s, ctrl || !is_multiline(s) ? t.size() : line.start + line.length, shift);
        after_move(s);
        break;
    case VK_UP:
    case VK_DOWN:
        if (is_multiline(s)) {
            move_lines(s, vk == VK_UP ? -1 : 1, shift);
        } else {
            // In a single-line control Up and Down act as Left and Right; the modifier keys are
            // read again there, so Shift and Ctrl keep their meaning.
            key(s, vk == VK_UP ? VK_LEFT : VK_RIGHT);
        }
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (is_multiline(s)) {
            move_lines(s, vk == VK_PRIOR ? -visible_lines(s) : visible_lines(s), shift);
        }
        break;
    case VK_DELETE:
        if (!is_read_only(s) && s.text.erase_forward()) {
            after_change(s);
        }
        break;
    default:
        break;
    }
}

void character(EditState& s, unsigned char c) {
    if (is_read_only(s)) {
        return;
    }
    if (c == '\b') {
        if (s.text.erase_backward()) {
            after_change(s);
        }
        return;
    }
    if (c == '\r' || c == '\n') {
        if (is_multiline(s)) {
            // The break is stored as a CR LF pair, which EditText steps over and erases as one.
            insert_text(s, "\r\n");
        }
        return;
    }
    if (c < 0x20 || c == 0x7F) {
        return; // control characters, Tab included, belong to the dialog
    }
    insert_text(s, std::string(1, static_cast<char>(c)));
}

void mouse_down(EditState& s, LPARAM lparam, bool word) {
    // SetFocus delivers WM_SETFOCUS before it returns, so the caret already exists when after_move
    // places it.
    if (GetFocus() != s.hwnd) {
        SetFocus(s.hwnd);
    }
    // A read-only control selects too, for a copy, though it shows no caret.
    const size_t pos = offset_at_point(s, point_from(lparam));
    if (word) {
        // step_right comes first so that a press right at a word's start finds that word and not
        // the one before. In "ab cd" a press at 3 steps to 4, from where word_left gives 3, and
        // word_right gives 5, selecting "cd". Blanks after a word are taken with it.
        s.text.set_selection(s.text.word_left(s.text.step_right(pos)), s.text.word_right(pos));
    } else {
        move_to(s, pos, key_down(VK_SHIFT));
        s.mouse_selecting = true;
        // The capture keeps mouse moves coming when the pointer leaves the control; WM_LBUTTONUP
        // or WM_KILLFOCUS ends it along with mouse_selecting.
        SetCapture(s.hwnd);
    }
    after_move(s);
}

void vscroll(EditState& s, UINT code, int pos) {
    const long top = static_cast<long>(s.top_line);
    const long page = visible_lines(s);
    const auto target =
        scroll_target(code, pos, top, page, [&] { return static_cast<long>(line_count(s)); });
    // scroll_to_line returns false when the top line stays put, so EN_VSCROLL goes out from here
    // for real movement only.
    if (target && scroll_to_line(s, *target)) {
        notify_parent(s.hwnd, EN_VSCROLL);
    }
}

// Takes the program's own text: null counts as empty, the limit is not applied, and the view and
// the modified flag start afresh. No notification is sent from here; the WM_SETTEXT case does that
// itself.
void set_text(EditState& s, const char* text) {
    s.text.set_text(text != nullptr ? text : "");
    s.top_line = 0;
    s.x_offset = 0;
    s.modified = false;
    invalidate_layout(s);
    update_scroll_bar(s);
    update_caret(s);
    InvalidateRect(s.hwnd, nullptr, FALSE);
}

// EM_SETSEL's words: start -1 removes the selection, end -1 (or past the end) runs to the end.
void set_selection(EditState& s, LPARAM lparam) {
    // Read as signed words, so 0xFFFF counts as -1. Start 0 with end -1 selects the whole text and
    // leaves the caret at its end.
    const auto start = static_cast<int16_t>(LOWORD(lparam));
    const auto end = static_cast<int16_t>(HIWORD(lparam));
    if (start < 0) {
        s.text.move_caret(s.text.caret(), Extend::No);
    } else {
        const size_t last = end < 0 ? s.text.size() : static_cast<size_t>(end);
        s.text.set_selection(static_cast<size_t>(start), last);
    }
    after_move(s);
}

long line_index(EditState& s, WPARAM wparam) {
    ensure_layout(s);
    const auto line = static_cast<int16_t>(wparam);
    if (line < 0) {
        return static_cast<long>(s.lines[line_of(s.lines, s.text.caret())].start);
    }
    if (static_cast<size_t>(line) >= s.lines.size()) {
        return -1;
    }
    return static_cast<long>(s.lines[static_cast<size_t>(line)].start);
}

size_t line_from_char(EditState& s, WPARAM wparam) {
    ensure_layout(s);
    const auto pos = static_cast<int16_t>(wparam);
    return line_of(s.lines, pos < 0 ? s.text.caret() : static_cast<size_t>(pos));
}

LRESULT get_line(EditState& s, WPARAM wparam, LPARAM lparam) {
    ensure_layout(s);
    auto* buffer = reinterpret_cast<char*>(lparam);
    if (buffer == nullptr || wparam >= s.lines.size()) {
        return 0;
    }
    WORD size = 0;
    // The first word of the caller's buffer gives its size and has to be read before the text
    // overwrites it. With size 10 and a line of 4, 4 bytes are copied; no NUL is added, so the
    // caller relies on the returned count.
    std::memcpy(&size, buffer, sizeof size);
    const LineSpan& span = s.lines[wparam];
    const size_t n = std::min<size_t>(size, span.length);
    std::memcpy(buffer, s.text.text().data() + span.start, n);
    return static_cast<LRESULT>(n);
}

// wparam stops at lparam, 16-bit each in dialog units; 0 for the default. As on Windows the
// control is not repainted: the new stops show from its next painting on.
LRESULT set_tab_stops(EditState& s, WPARAM wparam, LPARAM lparam) {
    const auto* stops = reinterpret_cast<const int16_t*>(lparam);
    if (!is_multiline(s) || (wparam > 0 && stops == nullptr)) {
        return FALSE;
    }
    s.tab_stops.assign(stops, stops + (wparam > 0 ? wparam : 0));
    // Stops turn into pixels inside ensure_metrics, so the metrics must be taken again although
    // the font is the same.
    s.metrics_valid = false;
    invalidate_layout(s);
    return TRUE;
}

LRESULT edit_message(EditState& s, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
        set_text(s, cs != nullptr ? cs->lpszName : nullptr);
        return 0;
    }
    case WM_GETDLGCODE: {
        if (is_multiline(s)) {
            UINT code = DLGC_WANTARROWS;
            // A read-only multi-line control asks the dialog for the arrows alone, since its keys
            // scroll the view and typed characters are dropped.
            if (!is_read_only(s)) {
                code |= DLGC_WANTCHARS | DLGC_HASSETSEL;
                if ((style_of(s) & ES_WANTRETURN) != 0) {
                    code |= DLGC_WANTALLKEYS;
                }
            }
            return code;
        }
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    }
    case WM_SETTEXT:
        DefWindowProc(hwnd, msg, wparam, lparam);
        set_text(s, reinterpret_cast<const char*>(lparam));
        if (!is_multiline(s)) {
            notify_parent(hwnd, EN_CHANGE);
        }
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lparam);
        if (buffer == nullptr || wparam == 0) {
            return 0;
        }
        // wparam counts the closing NUL: with 5, at most 4 bytes are copied and the NUL makes the
        // fifth. The zero test above keeps the subtraction from wrapping.
        const size_t n = std::min<size_t>(wparam - 1u, s.text.size());
        std::memcpy(buffer, s.text.text().data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s.text.size());
    case WM_SETFONT:
        s.font = static_cast<HFONT>(wparam);
        s.metrics_valid = false;
        invalidate_layout(s);
        if (s.focused && !(is_multiline(s) && is_read_only(s))) {
            // The caret takes the new font's height.
            ensure_metrics(s);
            // A caret's size is fixed when it is created, so a new height takes a new caret;
            // ensure_metrics has to come first to supply it.
            DestroyCaret();
            CreateCaret(hwnd, 0, 1, s.line_height);
            update_caret(s);
            ShowCaret(hwnd);
        }
        update_scroll_bar(s);
        if (LOWORD(lparam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return s.font;
    case WM_SIZE:
        invalidate_layout(s);
        update_scroll_bar(s);
        update_caret(s);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        if (!s.focused) {
            // Set before update_caret, which does nothing while the control is not focused.
            s.focused = true;
            ensure_metrics(s);
            if (!(is_multiline(s) && is_read_only(s))) {
                CreateCaret(hwnd, 0, 1, s.line_height);
                update_caret(s);
                ShowCaret(hwnd);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            notify_parent(hwnd, EN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (s.focused) {
            s.focused = false;
            if (s.mouse_selecting) {
                s.mouse_selecting = false;
                ReleaseCapture();
            }
            s.thumb.end();
            if (!(is_multiline(s) && is_read_only(s))) {
                DestroyCaret();
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            notify_parent(hwnd, EN_KILLFOCUS);
        }
        return 0;
    case WM_KEYDOWN:
        key(s, wparam);
        return 0;
    case WM_CHAR:
        character(s, static_cast<unsigned char>(wparam));
        return 0;
    case WM_LBUTTONDOWN:
        mouse_down(s, lparam, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        mouse_down(s, lparam, true);
        return 0;
    case WM_NCLBUTTONDOWN:
        // When begin returns true the control follows the drag itself, through WM_MOUSEMOVE and
        // WM_LBUTTONUP, until thumb.end. Other presses outside the client area get the default
        // handling.
        if (is_multiline(s) && s.thumb.begin(hwnd, wparam, lparam)) {
            return 0;
        }
        return DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_MOUSEMOVE:
        if (s.thumb.active()) {
            vscroll(s, SB_THUMBTRACK, s.thumb.position(hwnd, lparam));
        } else if (s.mouse_selecting) {
            move_to(s, offset_at_point(s, point_from(lparam)), true);
            after_move(s);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.thumb.active()) {
            // The position is taken while the drag is still active, then passed on as the final
            // SB_THUMBPOSITION.
            const int pos = s.thumb.position(hwnd, lparam);
            s.thumb.end();
            vscroll(s, SB_THUMBPOSITION, pos);
        } else if (s.mouse_selecting) {
            s.mouse_selecting = false;
            ReleaseCapture();
        }
        return 0;
    case WM_VSCROLL:
        vscroll(s, wparam, static_cast<int16_t>(LOWORD(lparam)));
        return 0;
    case EM_GETSEL:
        return MAKELONG(static_cast<WORD>(s.text.sel_start()), static_cast<WORD>(s.text.sel_end()));
    case EM_SETSEL:
        set_selection(s, lparam);
        return 0;
    case EM_REPLACESEL: {
        const auto* text = reinterpret_cast<const char*>(lparam);
        // Unlike insert_text this changes no case, checks no width, sends no EN_MAXTEXT and works
        // in a read-only control too. The default Limit::Apply still cuts the text to the room
        // left.
        if (text != nullptr && s.text.replace_selection(text)) {
            after_change(s);
        }
        return 0;
    }
    case WM_COPY:
        copy(s);
        return 0;
    case WM_CUT:
        cut(s);
        return 0;
    case WM_PASTE:
        paste(s);
        return 0;
    case WM_CLEAR:
        clear(s);
        return 0;
    case EM_LIMITTEXT:
        // 0 asks for the largest 16-bit limit. Text already longer than a new limit is kept; only
        // later insertions are cut.
        s.text.set_limit(wparam == 0 ? 0xFFFFu : wparam);
        return 0;
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wparam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(line_count(s));
    case EM_GETFIRSTVISIBLELINE:
        // Laying out can lower top_line when fewer lines remain, so it has to come before the
        // read.
        ensure_layout(s);
        return static_cast<LRESULT>(s.top_line);
    case EM_LINESCROLL:
        if (is_multiline(s)) {
            scroll_to_line(s, static_cast<long>(s.top_line) + static_cast<int16_t>(LOWORD(lparam)));
        }
        return TRUE;
    case EM_SCROLL:
        vscroll(s, wparam, 0);
        return TRUE;
    case EM_LINEINDEX:
        return line_index(s, wparam);
    case EM_LINEFROMCHAR:
        return static_cast<LRESULT>(line_from_char(s, wparam));
    case EM_LINELENGTH:
        ensure_layout(s);
        return static_cast<LRESULT>(s.lines[line_from_char(s, wparam)].length);
    case EM_GETLINE:
        return get_line(s, wparam, lparam);
    case EM_GETRECT: {
        auto* rect = reinterpret_cast<RECT*>(lparam);
        if (rect != nullptr) {
            *rect = text_rect(s);
        }
        return 0;
    }
    case EM_SETREADONLY: {
        // The read-only state lives in the window style, not in EditState; is_read_only reads it
        // afresh at each call, so the next key already sees the change.
        const DWORD style = style_of(s);
        SetWindowLong(hwnd, GWL_STYLE,
                      static_cast<LONG>(wparam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case EM_SETTABSTOPS:
        return set_tab_stops(s, wparam, lparam);
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_FMTLINES:
        return FALSE;
    case EM_EMPTYUNDOBUFFER:
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

} // namespace

WNDPROC edit_window_proc() {
    return stateful_proc<EditState, paint, edit_message>;
}

} // namespace controls
