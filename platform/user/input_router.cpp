// Input events become messages: the mouse through capture and hit-testing, keys through the
// focus, and presses into double clicks. Nothing here calls a window procedure to act for a
// control.
#include "gdi/rect.h"
#include "kernel/kernel.h"
#include "user/input_state.h"
#include "user/session_end.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

#include <algorithm>
#include <vector>

namespace user {

namespace {

using gdi::contains;

// The key beside 0 on a US keyboard, whose Alt+- opens a child window's system menu.
constexpr int vk_minus = 0xBD;

void set_modifiers(uint8_t modifiers) {
    InputState& input = input_state();
    input.set_key(VK_SHIFT, modifiers & modifier::kShift);
    input.set_key(VK_CONTROL, modifiers & modifier::kControl);
    input.set_key(VK_MENU, modifiers & modifier::kAlt);
}

char derive_character(int vk, uint8_t modifiers) {
    bool shift = modifiers & modifier::kShift;
    bool control = modifiers & modifier::kControl;
    bool alt = modifiers & modifier::kAlt;
    if (vk >= 'A' && vk <= 'Z') {
        if (control)
            return static_cast<char>(vk - 'A' + 1);
        if (alt)
            return static_cast<char>(vk - 'A' + 'a');
        return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    }
    if (control)
        return 0;
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<char>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case vk_minus:
        return shift ? '_' : '-';
    case VK_RETURN:
        return '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.pt = input_state().mouse;
    msg.time = kernel::current_kernel() ? kernel::current_kernel()->clock().now() : 0;
    post_to_window_task(msg);
}

// What a mouse event is once USER knows whether a press makes a double click.
enum class Mouse { Move, Down, Up, Double };

Mouse mouse_of(InputKind kind) {
    switch (kind) {
    case InputKind::MouseDown:
        return Mouse::Down;
    case InputKind::MouseUp:
        return Mouse::Up;
    default:
        return Mouse::Move;
    }
}

UINT client_message(Mouse mouse, MouseButton button) {
    bool right = button == MouseButton::Right;
    switch (mouse) {
    case Mouse::Down:
        return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    case Mouse::Up:
        return right ? WM_RBUTTONUP : WM_LBUTTONUP;
    case Mouse::Double:
        return right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    default:
        return WM_MOUSEMOVE;
    }
}

UINT non_client_message(Mouse mouse) {
    switch (mouse) {
    case Mouse::Down:
        return WM_NCLBUTTONDOWN;
    case Mouse::Up:
        return WM_NCLBUTTONUP;
    case Mouse::Double:
        return WM_NCLBUTTONDBLCLK;
    default:
        return WM_NCMOUSEMOVE;
    }
}

bool takes_double_clicks(const Window& w) {
    return w.cls && (w.cls->style & CS_DBLCLKS);
}

// A press becomes a double click when it pairs with the press before it (double_clicks.h).
// Every press counts, also one that lands on no window, so that nothing pairs across it.
Mouse press_kind(const InputEvent& e, HWND window, bool client, bool takes_double) {
    InputState& input = input_state();
    Press press;
    press.button = e.button == MouseButton::Right ? 1 : 0;
    press.window = window;
    press.client = client;
    press.point = e.point;
    press.time = e.time;
    press.takes_double = takes_double;
    return input.clicks.press(press, input.double_click) ? Mouse::Double : Mouse::Down;
}

LPARAM point_lparam(POINT p) {
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Over no window, or over one that a modal window has disabled, the cursor is the arrow; a
// press on a disabled window beeps, and a double click on the desktop asks for the Task List.
void outside_windows(const InputEvent& e, bool press, HWND disabled) {
    SetCursor(LoadCursor(0, IDC_ARROW));
    if (!press)
        return;
    if (disabled) {
        press_kind(e, 0, true, false);
        MessageBeep(0);
        return;
    }
    if (press_kind(e, window_tree().desktop(), true, true) == Mouse::Double &&
        e.button == MouseButton::Left)
        request_task_list();
}

void route_mouse(const InputEvent& e) {
    InputState& input = input_state();
    input.mouse = e.point;
    Mouse mouse = mouse_of(e.kind);
    bool press = mouse == Mouse::Down;
    if (press)
        input.lone_key = 0;
    if (e.button == MouseButton::Left && e.kind != InputKind::MouseMove)
        input.set_key(VK_LBUTTON, press);
    if (e.button == MouseButton::Right && e.kind != InputKind::MouseMove)
        input.set_key(VK_RBUTTON, press);

    if (input.capture) {
        HWND capture = input.capture;
        Window* w = find_window(capture);
        if (!w)
            return;
        if (press)
            mouse = press_kind(e, capture, true, takes_double_clicks(*w));
        POINT local = e.point;
        ScreenToClient(capture, &local);
        post(capture, client_message(mouse, e.button), mouse_key_flags(), point_lparam(local));
        return;
    }

    Window* top = nullptr;
    for (HWND h : window_tree().z_order()) {
        Window* w = find_window(h);
        if (w && is_visible(*w) && contains(w->rect, e.point)) {
            top = w;
            break;
        }
    }
    if (!top || !top->enabled_flag()) {
        outside_windows(e, press, top ? top->handle : 0);
        return;
    }
    HWND target = top->handle;
    for (;;) {
        Window* cur = find_window(target);
        POINT local = e.point;
        ScreenToClient(target, &local);
        RECT client;
        GetClientRect(target, &client);
        if (!contains(client, local))
            break;
        HWND next = 0;
        for (HWND c : cur->children) {
            Window* child = find_window(c);
            if (!child || !child->visible_flag() || !contains(child->rect, local))
                continue;
            if (SendMessage(c, WM_NCHITTEST, 0, point_lparam(e.point)) == HTTRANSPARENT)
                continue;
            next = c;
            break;
        }
        if (!next)
            break;
        target = next;
    }
    Window* tw = find_window(target);
    if (!tw || !tw->enabled_flag()) {
        outside_windows(e, press, target);
        return;
    }
    if (press && input.active != top->handle)
        activate_window(top->handle, WA_CLICKACTIVE);
    if (!find_window(target))
        return;
    LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, point_lparam(e.point));
    UINT client_msg = client_message(mouse, e.button);
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(hit), client_msg));
    tw = find_window(target);
    if (!tw)
        return;
    const bool client = hit == HTCLIENT;
    // A frame takes double clicks whatever its class; a client area only with CS_DBLCLKS.
    if (press)
        mouse = press_kind(e, target, client, !client || takes_double_clicks(*tw));
    if (client) {
        POINT local = e.point;
        ScreenToClient(target, &local);
        post(target, client_message(mouse, e.button), mouse_key_flags(), point_lparam(local));
    } else if (e.button == MouseButton::Left) {
        post(target, non_client_message(mouse), static_cast<WPARAM>(hit), point_lparam(e.point));
    }
}

// The window a top-level window is switched to by: itself, or the visible window that owns
// it, and so on (a program's main window may stay hidden and own its visible pages).
HWND root_owner(HWND hwnd) {
    Window* w = top_level_of(find_window(hwnd));
    while (w && w->owner) {
        Window* owner = find_window(w->owner);
        if (!owner || !owner->visible_flag())
            break;
        w = owner;
    }
    return w ? w->handle : 0;
}

// Alt+Tab and Alt+Esc, which the system keeps for itself: the next program's window comes to
// the front and is activated (the dialog it is busy with, when it has one); Alt+Esc also
// sends the window left to the back. So no window can stay hidden behind another for good.
void switch_program_window(bool send_back) {
    const WindowTree& tree = window_tree();
    std::vector<HWND> roots;
    for (HWND h : tree.z_order())
        if (Window* w = find_window(h);
            w && w->visible_flag() && !w->destroying && root_owner(h) == h)
            roots.push_back(h);
    const HWND current = root_owner(input_state().active);
    HWND next = 0;
    for (size_t i = 0; i < roots.size() && !next; ++i)
        if (roots[i] == current)
            next = i + 1 < roots.size() ? roots[i + 1] : 0;
    if (!next)
        for (HWND h : roots)
            if (h != current) {
                next = h;
                break;
            }
    if (!next)
        return;
    // Alt+Tab brings a program back as it was before it became an icon.
    if (Window* w = find_window(next); w && w->minimized && !send_back && w->enabled_flag()) {
        ShowWindow(next, SW_RESTORE);
        return;
    }
    // A program busy with a modal dialog is met in that dialog.
    HWND target = next;
    for (HWND h : tree.z_order())
        if (Window* w = find_window(h); w && root_owner(h) == next && w->visible_flag() &&
                                        w->enabled_flag() && !w->destroying) {
            target = h;
            break;
        }
    if (!IsWindowEnabled(target))
        return;
    if (send_back && current) {
        std::vector<HWND> moved;
        for (HWND h : tree.z_order())
            if (root_owner(h) == current)
                moved.push_back(h);
        window_tree().lower(moved);
        for (HWND h : moved)
            InvalidateRect(h, nullptr, TRUE);
    }
    activate_window(target, WA_ACTIVE);
}

void route_key(const InputEvent& e) {
    InputState& s = input_state();
    bool up = e.kind == InputKind::KeyUp;
    const bool menu_key = e.virtual_key == VK_MENU || e.virtual_key == VK_F10;
    // Whether Alt or F10 comes up with nothing pressed since it went down.
    const bool alone = up && menu_key && s.lone_key == e.virtual_key;
    // A menu key going down starts afresh even when the key state holds it already: the
    // modifiers the event came with say Alt is down, and a key repeats only while it is last.
    if (!up && !menu_key)
        s.lone_key = 0;
    else if (!up)
        s.lone_key = e.virtual_key;
    else if (up && s.lone_key == e.virtual_key)
        s.lone_key = 0;
    s.set_key(e.virtual_key, !up);
    if ((e.modifiers & modifier::kAlt) && !(e.modifiers & modifier::kControl) &&
        (e.virtual_key == VK_TAB || e.virtual_key == VK_ESCAPE)) {
        if (!up)
            switch_program_window(e.virtual_key == VK_ESCAPE);
        return;
    }
    if ((e.modifiers & modifier::kControl) && !(e.modifiers & modifier::kAlt) &&
        e.virtual_key == VK_ESCAPE) {
        if (!up)
            request_task_list();
        return;
    }
    HWND target = s.focus ? s.focus : s.active;
    if (!target)
        return;
    bool alt = (e.modifiers & modifier::kAlt) != 0;
    bool system = alt || menu_key || !s.focus;
    UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    LPARAM lParam = 1;
    if (alt)
        lParam |= KF_ALTDOWN_BIT;
    if (up)
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
    if (alone)
        lParam |= key_alone;
    else {
        char ch = e.character ? e.character : derive_character(e.virtual_key, e.modifiers);
        if (ch)
            lParam |= key_char_present |
                      (static_cast<LPARAM>(static_cast<uint8_t>(ch)) << key_char_shift);
    }
    post(target, message, static_cast<WPARAM>(e.virtual_key), lParam);
}

} // namespace

void request_task_list() {
    char program[80] = {};
    GetPrivateProfileString("boot", "taskman.exe", "TASKMAN.EXE", program, sizeof program,
                            "SYSTEM.INI");
    WinExec(program, SW_SHOWNORMAL);
}

UINT mouse_key_flags() {
    const InputState& s = input_state();
    UINT flags = 0;
    if (s.key_down(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (s.key_down(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (s.key_down(VK_SHIFT))
        flags |= MK_SHIFT;
    if (s.key_down(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

void process_input(const InputEvent& e) {
    switch (e.kind) {
    case InputKind::MouseMove:
    case InputKind::MouseDown:
    case InputKind::MouseUp:
        set_modifiers(e.modifiers);
        route_mouse(e);
        break;
    case InputKind::KeyDown:
    case InputKind::KeyUp:
        set_modifiers(e.modifiers);
        route_key(e);
        break;
    case InputKind::StartProgram:
        WinExec(e.command_line.c_str(), SW_SHOWNORMAL);
        break;
    case InputKind::SystemClose:
    case InputKind::CloseDisplay:
        if (HWND active = input_state().active)
            PostMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case InputKind::EndSession:
        session_end().ending = true;
        break;
    }
}

} // namespace user

using namespace user;

int GetKeyState(int virtual_key) {
    InputState* input = Current<InputState>::find();
    if (!input || virtual_key < 0 || virtual_key > 255)
        return 0;
    uint8_t key = input->keys[static_cast<size_t>(virtual_key)];
    return static_cast<int16_t>(((key & 0x80) ? 0x8000 : 0) | (key & 1));
}

int GetAsyncKeyState(int virtual_key) {
    return GetKeyState(virtual_key) & ~1;
}
