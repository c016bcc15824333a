// MessageBox: a modal dialog made in code, sized to its text, with the standard icons and
// button sets, and the owner or the whole task disabled while it is up.
#include "gdi/gdi.h"
#include "gdi/style_painter.h"
#include "kernel/kernel.h"
#include "user/dialog_layout.h"
#include "user/window_manager.h"

#include <algorithm>

namespace user {

namespace {

struct ButtonSpec {
    int id;
    const char* text;
};

std::vector<ButtonSpec> buttons_of(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

bool has_icon(UINT style) {
    UINT icon = style & MB_ICONMASK;
    return icon == MB_ICONSTOP || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ||
           icon == MB_ICONINFORMATION;
}

gdi::MessageIcon icon_of(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP:
        return gdi::MessageIcon::Stop;
    case MB_ICONQUESTION:
        return gdi::MessageIcon::Question;
    case MB_ICONEXCLAMATION:
        return gdi::MessageIcon::Exclamation;
    default:
        return gdi::MessageIcon::Information;
    }
}

// Lines end at \r\n, \n or \r.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

BOOL message_box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    DialogState* d = dialog_of(hwnd);
    if (!d)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG: {
        UINT def = (d->box_style & MB_DEFMASK) >> 8;
        if (def >= d->box_buttons.size())
            def = 0;
        focus_dialog_control(GetDlgItem(hwnd, d->box_buttons[def]));
        return FALSE;
    }
    case WM_COMMAND: {
        int id = static_cast<int>(wParam);
        if (std::find(d->box_buttons.begin(), d->box_buttons.end(), id) != d->box_buttons.end())
            EndDialog(hwnd, id);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (has_icon(d->box_style))
            gdi::draw_message_icon(dc, d->box_icon_at.x, d->box_icon_at.y, icon_of(d->box_style));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        int y = d->box_text_at.y;
        for (const std::string& line : d->box_lines) {
            TextOut(dc, d->box_text_at.x, y, line.c_str(), static_cast<int>(line.size()));
            y += d->box_line_height;
        }
        EndPaint(hwnd, &ps);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

struct Measured {
    int width = 0;
    int line_height = 0;
};

Measured measure(const std::vector<std::string>& lines) {
    Measured m;
    HDC dc = GetDC(0);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    m.line_height = tm.tmHeight + tm.tmExternalLeading;
    for (const std::string& line : lines) {
        DWORD extent = GetTextExtent(dc, line.c_str(), static_cast<int>(line.size()));
        m.width = std::max(m.width, static_cast<int>(LOWORD(extent)));
    }
    ReleaseDC(0, dc);
    return m;
}

int measure_one(const std::string& text) {
    return measure({text}).width;
}

} // namespace

} // namespace user

using namespace user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!has_state() || !gdi::has_gdi())
        return 0;
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    std::vector<ButtonSpec> buttons = buttons_of(type);

    gdi::BaseUnits base = gdi::system_base_units();
    int margin = base.x * 2;
    int button_w = std::max(10 * base.x, 0);
    int button_h = 14 * base.y / 8;
    int button_gap = base.x * 2;
    for (const ButtonSpec& b : buttons)
        button_w = std::max(button_w, measure_one(strip_mnemonic(b.text)) + 2 * base.x);

    auto state_holder = std::make_shared<DialogState>();
    std::vector<std::string> lines = split_lines(body);
    Measured m = measure(lines);
    int text_h = m.line_height * static_cast<int>(lines.size());
    bool icon = has_icon(type);
    int icon_size = gdi::icon_size;
    int text_x = margin + (icon ? icon_size + margin : 0);
    int text_y = margin;
    if (icon && text_h < icon_size)
        text_y += (icon_size - text_h) / 2;
    int content_bottom = std::max(text_y + text_h, icon ? margin + icon_size : 0);
    int buttons_w = static_cast<int>(buttons.size()) * button_w +
                    static_cast<int>(buttons.size() - 1) * button_gap;
    int client_w = std::max(
        {text_x + m.width + margin, buttons_w + 2 * margin, measure_one(title) + 4 * margin});
    int buttons_y = content_bottom + margin;
    int client_h = buttons_y + button_h + margin;

    DialogLayout layout;
    layout.caption = title;
    layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN;
    int screen_w = gdi::gdi().screen().width();
    int screen_h = gdi::gdi().screen().height();
    int x = (screen_w - client_w) / 2;
    int y = (screen_h - client_h) / 2;
    layout.client = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y),
                         static_cast<int16_t>(x + client_w), static_cast<int16_t>(y + client_h)};
    layout.base_x = base.x;
    layout.base_y = base.y;
    UINT def = (type & MB_DEFMASK) >> 8;
    if (def >= buttons.size())
        def = 0;
    int bx = (client_w - buttons_w) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DialogLayout::Control c;
        c.class_name = "button";
        c.text = buttons[i].text;
        c.id = static_cast<UINT>(buttons[i].id);
        c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        c.rect =
            RECT{static_cast<int16_t>(bx), static_cast<int16_t>(buttons_y),
                 static_cast<int16_t>(bx + button_w), static_cast<int16_t>(buttons_y + button_h)};
        bx += button_w + button_gap;
        layout.controls.push_back(c);
    }

    // What is disabled while the box is up: the owner, or with MB_TASKMODAL and no owner
    // every top-level window of the task.
    std::vector<HWND> disabled;
    Window* owner_top = top_level_of(find_window(owner));
    if (owner_top) {
        if (IsWindowEnabled(owner_top->handle))
            disabled.push_back(owner_top->handle);
    } else if (type & MB_TASKMODAL) {
        HINSTANCE task = current_task_instance();
        for (HWND h : state().top_levels)
            if (Window* w = find_window(h); w && w->task == task && w->enabled_flag())
                disabled.push_back(h);
    }
    for (HWND h : disabled)
        EnableWindow(h, FALSE);

    state_holder->message_text = body;
    state_holder->box_style = type;
    state_holder->box_lines = lines;
    state_holder->box_text_at = POINT{static_cast<int16_t>(text_x), static_cast<int16_t>(text_y)};
    state_holder->box_line_height = m.line_height;
    state_holder->box_icon_at = POINT{static_cast<int16_t>(margin), static_cast<int16_t>(margin)};
    for (const ButtonSpec& b : buttons)
        state_holder->box_buttons.push_back(b.id);
    HWND box = create_dialog_window(0, layout, 0, nullptr, owner_top ? owner_top->handle : 0,
                                    message_box_proc, 0, DialogKind::MessageBox, state_holder);
    int answer = 0;
    if (box) {
        answer = run_modal_loop(box);
    }
    for (HWND h : disabled)
        EnableWindow(h, TRUE);
    if (box && IsWindow(box))
        DestroyWindow(box);
    kernel::trace::msgbox(title, body, type, answer);
    return answer;
}

void MessageBeep(UINT) {
    kernel::trace::beep();
}
