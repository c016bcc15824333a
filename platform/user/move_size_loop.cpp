// Moving and sizing a window, and a caption button held down: modal loops with the mouse
// captured, as DefWindowProc runs them. A move or a size shows an outline where the window
// will go (the window stays where it is until the end, as Windows 3.1 drew it):
//
//   mouse      the outline follows; the release puts the window there
//   keyboard   (Move or Size from the system menu) the arrows move the outline 8 pixels,
//              Size's first arrow picks the edge and a second one across it the corner;
//              Enter or a click puts the window there
//   Escape     leaves the window where it was
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/input_state.h"
#include "user/message_queues.h"
#include "user/system_commands.h"
#include "user/tracking.h"
#include "user/window_manager.h"
#include "user/window_states.h"

#include <algorithm>

namespace user {

namespace {

constexpr int key_step = 8;

// The edges a size moves, numbered as SC_SIZE's low bits (the hit-test code less
// HTSIZEFIRST - 1).
struct Edges {
    bool left = false, right = false, top = false, bottom = false;

    // Code 4 sets left and top, the top left corner. Code 0 sets nothing, which is how a size by
    // the keyboard begins.
    static Edges of(int code) {
        Edges e;
        e.left = code == 1 || code == 4 || code == 7;
        e.right = code == 2 || code == 5 || code == 8;
        e.top = code == 3 || code == 4 || code == 5;
        e.bottom = code == 6 || code == 7 || code == 8;
        return e;
    }
    bool any() const { return left || right || top || bottom; }
    // Meant for a choice that has at least one edge; with none it answers HTRIGHT.
    int hit() const {
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        return left ? HTLEFT : HTRIGHT;
    }
};

POINT message_point(const MSG& msg) {
    // The words are read as signed, so a point left of or above the origin stays negative: 0xFFFE
    // is -2, not 65534.
    POINT p{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
    // Client mouse messages, numbered from WM_MOUSEFIRST, carry client coordinates and are
    // converted. The non-client ones have lower numbers and are already in screen coordinates.
    if (msg.message >= WM_MOUSEFIRST)
        ClientToScreen(msg.hwnd, &p);
    return p;
}

// The right and bottom edges lie outside the rectangle: with 0 to 640, an x of 700 becomes 639.
// The inner max keeps the upper bound from falling below the lower one for an empty rectangle,
// which std::clamp does not allow.
POINT clamp_to(const RECT& r, POINT p) {
    return POINT{
        static_cast<int16_t>(std::clamp<int>(p.x, r.left, std::max<int>(r.left, r.right - 1))),
        static_cast<int16_t>(std::clamp<int>(p.y, r.top, std::max<int>(r.top, r.bottom - 1)))};
}

// Whatever a loop leaves when it ends, by its own end or by the session's.
struct LoopState {
    // Takes the capture that next_captured_message checks for, so this object must exist before
    // the loop's first step.
    explicit LoopState(HWND hwnd) : m_hwnd(hwnd) { input_state().capture = hwnd; }
    // Uses find rather than get throughout, because the session's end can unwind the loop by an
    // exception when these objects may no longer be there.
    ~LoopState() {
        if (Tracking* t = Current<Tracking>::find()) {
            t->outline_shown = false;
            if (t->pressed_window == m_hwnd) {
                t->pressed_window = 0;
                t->pressed = gdi::CaptionButton::None;
            }
        }
        if (InputState* input = Current<InputState>::find()) {
            // A procedure dispatched from the loop may have given the capture to another window,
            // which then keeps it.
            if (input->capture == m_hwnd)
                input->capture = 0;
            input->cursor = LoadCursor(0, IDC_ARROW);
        }
        // Looked up by handle, since the window may have been destroyed during the loop. The frame
        // is redrawn to show the button up again.
        if (Window* w = find_window(m_hwnd))
            w->frame_dirty = true;
    }
    // A copy's destructor would release the capture while the loop still runs.
    LoopState(const LoopState&) = delete;
    LoopState& operator=(const LoopState&) = delete;

  private:
    HWND m_hwnd;
};

class MoveSize {
  public:
    MoveSize(Window& w, bool sizing, int edge_code, const MINMAXINFO& limits)
        : m_hwnd(w.handle), m_sizing(sizing), m_edges(Edges::of(edge_code)), m_limits(limits),
          m_base(w.rect), m_outline(w.rect) {
        // A child's rectangle is relative to its parent's client area, so m_origin holds what
        // turns it into screen coordinates, and the clip is the visible part of that client area
        // on the screen. For other windows the rectangle is already in screen coordinates,
        // m_origin stays 0 and the clip is the whole screen.
        if (w.is_child()) {
            if (Window* parent = find_window(w.parent)) {
                m_origin = client_origin_screen(*parent);
                Window* top = top_level_of(parent);
                m_clip = gdi::offset(visible_client_in_top(*parent), top->rect.left, top->rect.top);
            }
        } else {
            m_clip =
                gdi::make_rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        }
    }

    RECT outline() const { return m_outline; }
    RECT original() const { return m_original; }
    const RECT& clip() const { return m_clip; }
    bool edges_chosen() const { return !m_sizing || m_edges.any(); }

    // Makes the present outline the base and p the point that movement is measured from. Calling
    // it again in the middle of a loop therefore does not make the outline jump.
    void start_at(POINT p) {
        m_start = clamp_to(m_clip, p);
        m_base = m_outline;
    }
    // The mouse is at p: the outline follows it from where it started.
    void follow(POINT p) {
        p = clamp_to(m_clip, p);
        // Measured from the start each time, not from the last position. A mouse that went far
        // past a size limit must come back to that limit before the edge moves again.
        const int dx = p.x - m_start.x, dy = p.y - m_start.y;
        if (!m_sizing) {
            m_outline = gdi::offset(m_base, dx, dy);
            return;
        }
        RECT r = m_base;
        // Each edge is moved by clamping the width or height, with the opposite edge fixed. With
        // left 100, right 300, a minimum width of 100 and dx 150, the width would be 50, is raised
        // to 100, and left becomes 200. Where the maximum is smaller than the minimum, the minimum
        // wins.
        const POINT low = m_limits.ptMinTrackSize, high = m_limits.ptMaxTrackSize;
        if (m_edges.left)
            r.left = static_cast<int16_t>(
                r.right - std::clamp<int>(r.right - (r.left + dx), low.x, std::max(low.x, high.x)));
        if (m_edges.right)
            r.right = static_cast<int16_t>(
                r.left + std::clamp<int>(r.right + dx - r.left, low.x, std::max(low.x, high.x)));
        if (m_edges.top)
            r.top = static_cast<int16_t>(r.bottom - std::clamp<int>(r.bottom - (r.top + dy), low.y,
                                                                    std::max(low.y, high.y)));
        if (m_edges.bottom)
            r.bottom = static_cast<int16_t>(
                r.top + std::clamp<int>(r.bottom + dy - r.top, low.y, std::max(low.y, high.y)));
        m_outline = r;
    }
    // Size by the keyboard: the first arrow picks the edge it points at, one across it the
    // corner; answers whether the key did that rather than move an edge.
    bool choose_edge(WPARAM key) {
        const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
        // True when no edge on this key's own axis has been picked. After Left, Up is across and
        // adds the top for a corner; Right is not, so it answers false and the caller moves the
        // left edge instead.
        const bool across =
            horizontal ? !(m_edges.left || m_edges.right) : !(m_edges.top || m_edges.bottom);
        if (m_edges.any() && !across)
            return false;
        if (m_edges.any() && m_edges.left + m_edges.right + m_edges.top + m_edges.bottom > 1)
            return false;
        (key == VK_LEFT    ? m_edges.left
         : key == VK_RIGHT ? m_edges.right
         : key == VK_UP    ? m_edges.top
                           : m_edges.bottom) = true;
        return true;
    }
    int hit() const { return m_edges.hit(); }
    // The point on the outline that stands for the edges being moved.
    POINT edge_point() const {
        const RECT r = screen_outline();
        // Starts from the middle and replaces the coordinate of each chosen edge. For 100 to 300
        // by 50 to 150, the right edge gives (299, 100), the last pixel inside.
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if (m_edges.left)
            x = r.left;
        if (m_edges.right)
            x = r.right - 1;
        if (m_edges.top)
            y = r.top;
        if (m_edges.bottom)
            y = r.bottom - 1;
        return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    RECT screen_outline() const { return gdi::offset(m_outline, m_origin.x, m_origin.y); }

  private:
    HWND m_hwnd;
    bool m_sizing;
    Edges m_edges;
    MINMAXINFO m_limits;
    RECT m_base;
    RECT m_outline;
    // Must be declared after m_base, whose first value it copies. start_at changes m_base later,
    // while this keeps the rectangle the window had when the loop began.
    RECT m_original = m_base;
    RECT m_clip{};
    POINT m_origin{};
    POINT m_start{};
};

HCURSOR system_cursor(LPCSTR name) {
    return LoadCursor(0, name);
}

} // namespace

// A press still in the queue is newer than the one being handled, so key_down(VK_LBUTTON) may
// speak of that later press. Both loops then decline to start.
bool press_already_queued() {
    for (const QueuedMessage& queued : message_queues().of(current_task_instance()).posted)
        switch (queued.msg.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            return true;
        default:
            break;
        }
    return false;
}

bool track_move_size(HWND hwnd, UINT command, POINT start, bool by_mouse) {
    Window* w = find_window(hwnd);
    if (!w || (by_mouse && press_already_queued()))
        return false;
    // The low four bits carry the edge code and are masked off to recognise the command: SC_SIZE +
    // 3 is still a size, and 3 picks the top edge.
    const bool sizing = (command & 0xFFF0) == SC_SIZE;
    MINMAXINFO limits{};
    if (sizing) {
        limits = min_max_info(*w);
        // Asking for the limits can run the window's own procedure, which may destroy the window,
        // so the pointer is fetched again.
        if (!(w = find_window(hwnd)))
            return false;
    }
    // By keyboard no edge is passed, and the first arrow chooses one.
    MoveSize track(*w, sizing, by_mouse ? command & 0x000F : 0, limits);
    LoopState state(hwnd);
    InputState& input = input_state();
    Tracking& shown = tracking();
    // Publishes the outline in the shared tracking state, in screen coordinates. LoopState hides
    // it again when the function is left.
    auto show = [&] {
        shown.outline_shown = true;
        shown.outline = track.screen_outline();
        shown.outline_clip = track.clip();
    };
    POINT mouse = start;
    if (by_mouse) {
        input.cursor = system_cursor(sizing ? cursor_for_hit(track.hit()) : IDC_ARROW);
    } else {
        // The keys work from the middle of the caption (of the window, for a size or an icon).
        const RECT frame = window_rect_screen(*w);
        mouse = POINT{static_cast<int16_t>((frame.left + frame.right) / 2),
                      static_cast<int16_t>(sizing || w->minimized
                                               ? (frame.top + frame.bottom) / 2
                                               : frame.top + GetSystemMetrics(SM_CYCAPTION) / 2)};
        SetCursorPos(mouse.x, mouse.y);
        input.cursor = system_cursor(IDC_SIZE);
        show();
    }
    track.start_at(mouse);
    bool accepted = false;
    // If the button is already up, the loop is skipped with nothing accepted, and the window stays
    // where it is.
    bool done = by_mouse && !input.key_down(VK_LBUTTON);
    MSG msg;
    while (!done) {
        // Leaving here keeps accepted false, so a lost capture or a quit cancels the move.
        if (!next_captured_message(hwnd, msg))
            break;
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            // In a size by the keyboard, mouse movement is ignored until an arrow has picked an
            // edge.
            if (track.edges_chosen()) {
                track.follow(message_point(msg));
                show();
            }
            break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            // True for a release when the mouse drives the loop, and for a press when the keyboard
            // does. A release during a keyboard move is therefore ignored, such as that of the
            // click that chose the menu item.
            if (by_mouse == (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP)) {
                accepted = true;
                done = true;
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (msg.wParam == VK_RETURN) {
                accepted = true;
                done = true;
            } else if (msg.wParam == VK_ESCAPE) {
                done = true;
            } else if (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT || msg.wParam == VK_UP ||
                       msg.wParam == VK_DOWN) {
                if (sizing && !by_mouse && track.choose_edge(msg.wParam)) {
                    // The pointer jumps to the chosen edge and the measuring restarts from there,
                    // so the next arrow moves that edge by exactly one step.
                    mouse = track.edge_point();
                    track.start_at(mouse);
                    input.cursor = system_cursor(cursor_for_hit(track.hit()));
                } else {
                    // An arrow acts as a mouse movement: from x 200, Right gives 208, and follow
                    // sees a dx 8 larger.
                    mouse.x = static_cast<int16_t>(mouse.x + (msg.wParam == VK_LEFT    ? -key_step
                                                              : msg.wParam == VK_RIGHT ? key_step
                                                                                       : 0));
                    mouse.y = static_cast<int16_t>(mouse.y + (msg.wParam == VK_UP     ? -key_step
                                                              : msg.wParam == VK_DOWN ? key_step
                                                                                      : 0));
                    track.follow(mouse);
                }
                // Follow clamps only its own copy. Without this, further arrows at the border
                // would pile up distance that the opposite arrow had to undo first.
                mouse = clamp_to(track.clip(), mouse);
                SetCursorPos(mouse.x, mouse.y);
                show();
            }
            break;
        // Swallowed, so that the window does not receive the tail of keys the loop has used.
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            break;
        default:
            // Other messages still reach their windows, so painting and timers go on. Their
            // procedures may destroy this window, which is why it is checked again afterwards.
            DispatchMessage(&msg);
            break;
        }
        // A release that came before the loop took the mouse ends it as well.
        if (by_mouse && !done && !input_state().key_down(VK_LBUTTON)) {
            accepted = true;
            done = true;
        }
    }
    const RECT to = track.outline();
    const RECT from = track.original();
    // An outline that ends where it began counts as no move, so SetWindowPos is not called and the
    // answer is false.
    if (!accepted || !IsWindow(hwnd) ||
        (to.left == from.left && to.top == from.top && to.right == from.right &&
         to.bottom == from.bottom))
        return false;
    // The outline is in the same coordinates as the window's rectangle, relative to the parent for
    // a child, so it is passed on unconverted.
    SetWindowPos(hwnd, 0, to.left, to.top, to.right - to.left, to.bottom - to.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (sizing ? 0 : SWP_NOSIZE));
    return true;
}

void track_caption_button(HWND hwnd, int hit) {
    Window* w = find_window(hwnd);
    if (!w || press_already_queued())
        return;
    // Any hit other than HTMINBUTTON is treated as the maximize button.
    const gdi::CaptionButton kind =
        hit == HTMINBUTTON ? gdi::CaptionButton::Minimize : gdi::CaptionButton::Maximize;
    // The button is found in a frame placed at 0, 0 and then moved by the window's screen
    // position, because message_point gives screen coordinates.
    const RECT whole{0, 0, static_cast<int16_t>(w->width()), static_cast<int16_t>(w->height())};
    const RECT frame = window_rect_screen(*w);
    const gdi::FrameLook look = frame_look(*w);
    const RECT button = gdi::offset(kind == gdi::CaptionButton::Minimize
                                        ? gdi::frame_minimize_button_rect(whole, look)
                                        : gdi::frame_maximize_button_rect(whole, look),
                                    frame.left, frame.top);
    LoopState state(hwnd);
    Tracking& shown = tracking();
    // Records whether the button looks pressed and asks for the frame to be redrawn; the window is
    // looked up each time, since it may have gone.
    auto press = [&](bool down) {
        shown.pressed_window = hwnd;
        shown.pressed = down ? kind : gdi::CaptionButton::None;
        if (Window* again = find_window(hwnd))
            again->frame_dirty = true;
    };
    bool inside = true;
    press(true);
    // A click so short that the button is already up skips the loop with inside still true, so the
    // command is sent all the same.
    bool done = !input_state().key_down(VK_LBUTTON);
    MSG msg;
    while (!done) {
        if (!next_captured_message(hwnd, msg))
            return;
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            // The button rises while the mouse is off it and sinks again when the mouse returns.
            inside = gdi::contains(button, message_point(msg));
            press(inside);
            break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            // The point of release decides, even if no movement to it was reported before.
            inside = gdi::contains(button, message_point(msg));
            done = true;
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                inside = false;
                done = true;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            break;
        default:
            DispatchMessage(&msg);
            break;
        }
        // A release that never came as a message ends the loop too, and the last known inside then
        // decides.
        if (!done && !input_state().key_down(VK_LBUTTON))
            done = true;
    }
    press(false);
    if (!inside || !IsWindow(hwnd))
        return;
    // Read now rather than at the start, because messages dispatched in the loop may have changed
    // the window's state: a window that is maximized by now is restored.
    const Window* again = find_window(hwnd);
    const UINT command = kind == gdi::CaptionButton::Minimize ? SC_MINIMIZE
                         : again->maximized                   ? SC_RESTORE
                                                              : SC_MAXIMIZE;
    SendMessage(hwnd, WM_SYSCOMMAND, command,
                MAKELPARAM(static_cast<WORD>(input_state().mouse.x),
                           static_cast<WORD>(input_state().mouse.y)));
}

} // namespace user
