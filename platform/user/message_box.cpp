// MessageBox: a modal dialog made in code, sized to its text, with the standard icons and
// button sets, and the owner or the whole task disabled while it is up.
#include "gdi/gdi.h"
#include "gdi/style_painter.h"
#include "kernel/kernel.h"
#include "user/dialog_layout.h"
#include "user/session.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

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

// The text is wrapped at spaces to the box's width; line ends in it (\r\n, \n, \r) break too.
constexpr UINT text_format = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

// No box is wider than this part of the screen; a longer text wraps and the box grows down.
constexpr int max_width_eighths = 5;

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
        RECT text_rect = d->box_text_rect;
        DrawText(dc, d->message_text.c_str(), -1, &text_rect, text_format);
        EndPaint(hwnd, &ps);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The wrapped text's size when it may take up to max_width pixels across.
SIZE measure_text(const std::string& text, int max_width) {
    HDC dc = GetDC(0);
    RECT r{0, 0, static_cast<int16_t>(std::max(max_width, 1)), 0};
    DrawText(dc, text.c_str(), -1, &r, text_format | DT_CALCRECT);
    ReleaseDC(0, dc);
    return SIZE{static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top)};
}

int measure_one(const std::string& text) {
    HDC dc = GetDC(0);
    DWORD extent = GetTextExtent(dc, text.c_str(), static_cast<int>(text.size()));
    ReleaseDC(0, dc);
    return LOWORD(extent);
}

} // namespace

} // namespace user

using namespace user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!Current<WindowTree>::find() || !gdi::has_gdi())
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
    int screen_w = gdi::gdi().screen().width();
    int screen_h = gdi::gdi().screen().height();
    // The frame around the client area, as the dialog window will get it.
    gdi::FrameLook look{gdi::FrameKind::Dialog, true, true, true};
    RECT probe = gdi::frame_client_rect(RECT{0, 0, 400, 300}, look);
    int frame_left = probe.left, frame_w = 400 - (probe.right - probe.left);
    int frame_h = 300 - (probe.bottom - probe.top);
    int max_client_w = screen_w * max_width_eighths / 8 - frame_w;

    bool icon = has_icon(type);
    int icon_size = gdi::icon_size;
    int text_x = margin + (icon ? icon_size + margin : 0);
    SIZE wrapped = measure_text(body, max_client_w - text_x - margin);
    int text_h = wrapped.cy;
    int text_y = margin;
    if (icon && text_h < icon_size)
        text_y += (icon_size - text_h) / 2;
    int content_bottom = std::max(text_y + text_h, icon ? margin + icon_size : 0);
    int buttons_w = static_cast<int>(buttons.size()) * button_w +
                    static_cast<int>(buttons.size() - 1) * button_gap;
    // A caption too long for the widest box is cut off at the box's edge.
    int caption_w = std::min(measure_one(title) + 4 * margin, max_client_w);
    int client_w = std::max({text_x + wrapped.cx + margin, buttons_w + 2 * margin, caption_w});
    int buttons_y = content_bottom + margin;
    int client_h = buttons_y + button_h + margin;

    DialogLayout layout;
    layout.caption = title;
    layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN;
    // Centred on the screen, frame included; a box taller than the screen keeps its caption on it.
    int x = std::max((screen_w - client_w - frame_w) / 2, 0) + frame_left;
    int y = std::max((screen_h - client_h - frame_h) / 2, 0) + probe.top;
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

    // What is disabled while the box is up: the owner, and with MB_TASKMODAL every top-level
    // window of the task, owner or not, so that no page behind the question takes a click.
    std::vector<HWND> disabled;
    Window* owner_top = top_level_of(find_window(owner));
    if (owner_top && IsWindowEnabled(owner_top->handle))
        disabled.push_back(owner_top->handle);
    if (type & MB_TASKMODAL) {
        HINSTANCE task = current_task_instance();
        for (HWND h : window_tree().z_order())
            if (Window* w = find_window(h);
                w && w->task == task && w->enabled_flag() &&
                std::find(disabled.begin(), disabled.end(), h) == disabled.end())
                disabled.push_back(h);
    }
    for (HWND h : disabled)
        EnableWindow(h, FALSE);

    state_holder->message_text = body;
    state_holder->box_style = type;
    state_holder->box_text_rect =
        RECT{static_cast<int16_t>(text_x), static_cast<int16_t>(text_y),
             static_cast<int16_t>(client_w - margin), static_cast<int16_t>(text_y + text_h)};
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
    if (user::Session* session = user::Current<user::Session>::find())
        session->front_end().beep();
}
