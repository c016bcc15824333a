// The controls' test session: a headless session with a top-level parent window at the
// screen's corner; input goes through the session's input routing and the message queue.
#include "controls_fixture.h"

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/scripted_input.h"
#include "user/session.h"
#include "user/window_manager.h"

namespace controls::testing {

namespace {

// The parent's notifications go to the test that runs; one test runs at a time.
std::vector<Notification>* g_notes = nullptr;
// These three point into the running test's Session: SetUp sets them and TearDown clears them
// before the session goes. parent_proc tests the note pointers before use, but feed uses g_pace
// unchecked, so input may only be fed between the two.
std::vector<ScrollNote>* g_scroll_notes = nullptr;
test_support::Pace* g_pace = nullptr;

// Sorts messages by the Win16 packing. WM_COMMAND carries the control's window in the low word of
// lparam and the notification code in the high word, while the scroll messages carry the window in
// the high word and the position in the low one. A zero window means a menu or the window's own
// scroll bar, so such messages go on to DefWindowProc unrecorded.
LRESULT parent_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COMMAND && LOWORD(lparam) != 0 && g_notes != nullptr) {
        g_notes->push_back({static_cast<int>(wparam), HIWORD(lparam)});
        return 0;
    }
    if ((msg == WM_VSCROLL || msg == WM_HSCROLL) && HIWORD(lparam) != 0 &&
        g_scroll_notes != nullptr) {
        // The cast through int16_t keeps the sign of the position: a low word of 0xFFFF is
        // recorded as -1, not 65535.
        g_scroll_notes->push_back({msg, wparam, static_cast<int16_t>(LOWORD(lparam))});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

// Runs until the queue is empty. TranslateMessage posts the character message for a key press, and
// a later pass of the same loop delivers it.
void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Input events carry screen positions, while the tests think in the control's client coordinates.
POINT screen_point(HWND hwnd, int x, int y) {
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(hwnd, &p);
    return p;
}

// Input at a person's pace, so that presses pair into double clicks only when meant to.
void feed(const user::InputEvent& e,
          test_support::Pace::Press press = test_support::Pace::Press::Fresh) {
    // Each event is dispatched completely before the next one is fed, so a test can check the
    // control straight after any input helper.
    user::process_input(g_pace->next(e, press));
    pump();
}

} // namespace

// The order of members matters: session is built from the four objects it is given, so they stand
// before it and outlive it.
struct ControlsTest::Session {
    kernel::Kernel kernel;
    gdi::Gdi gdi{640, 480, 16};
    test_support::ScriptedInput input; // nobody plays: input is fed straight in
    test_support::Pace pace;
    user::HeadlessFrontEnd front_end;
    user::Session session{kernel, gdi, input, front_end};
    std::vector<Notification> notes;
    std::vector<ScrollNote> scroll_notes;
};

// Defined here and not in the header, because destroying the unique_ptr needs the complete Session
// type.
ControlsTest::ControlsTest() = default;
ControlsTest::~ControlsTest() = default;

void ControlsTest::SetUp() {
    m_session = std::make_unique<Session>();
    // Set before the parent window exists, so that parent_proc has somewhere to record from its
    // first message on.
    g_notes = &m_session->notes;
    g_scroll_notes = &m_session->scroll_notes;
    g_pace = &m_session->pace;
    WNDCLASS wc{};
    wc.lpfnWndProc = parent_proc;
    // A class may name a system colour in place of a brush, given as the colour's index plus one
    // so that index 0 differs from no brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "ControlsTestParent";
    ASSERT_NE(RegisterClass(&wc), 0);
    m_parent = CreateWindow("ControlsTestParent", "Controls", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                            0, 0, 0, nullptr);
    ASSERT_NE(m_parent, 0);
    SetActiveWindow(m_parent);
    m_font = gdi::create_point_font("Helv", 8, false);
    pump();
}

// The order is needed: the windows go while the session still runs, the font goes after the
// controls that use it, and the pointers are cleared before the vectors they point to are
// destroyed.
void ControlsTest::TearDown() {
    DestroyWindow(m_parent);
    DeleteObject(m_font);
    g_notes = nullptr;
    g_scroll_notes = nullptr;
    g_pace = nullptr;
    m_session.reset();
}

HWND ControlsTest::make(const char* cls, const char* text, DWORD style, int width, int height,
                        int id) {
    // For a child window the menu argument holds the control's id, which comes back as wparam in
    // its notifications.
    const HWND hwnd = CreateWindow(cls, text, style, 10, 10, width, height, m_parent,
                                   static_cast<HMENU>(id), 0, nullptr);
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that has a
    // result.
    EXPECT_NE(hwnd, 0) << cls;
    SendMessage(hwnd, WM_SETFONT, m_font, MAKELPARAM(FALSE, 0));
    pump();
    return hwnd;
}

std::vector<Notification> ControlsTest::take_notes() {
    // Posted messages are delivered first, so that a notification they cause belongs to this call
    // and not to the next.
    pump();
    std::vector<Notification> out;
    out.swap(m_session->notes);
    return out;
}

std::vector<ScrollNote> ControlsTest::take_scroll_notes() {
    pump();
    std::vector<ScrollNote> out;
    out.swap(m_session->scroll_notes);
    return out;
}

// Takes all waiting notes, not just those with this code. A test that wants two codes from one
// action must call take_notes once and look through the result, as a second count would find
// nothing.
int ControlsTest::count(UINT code) {
    int n = 0;
    for (const Notification& note : take_notes()) {
        n += note.code == code ? 1 : 0;
    }
    return n;
}

void ControlsTest::type(HWND hwnd, const std::string& chars) {
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    for (char c : chars) {
        // Only Backspace and Enter get a virtual key; other characters go with key 0 and are
        // carried by the event's character alone.
        const int vk = c == '\b' ? VK_BACK : c == '\r' ? VK_RETURN : 0;
        feed(user::key_event(user::InputKind::KeyDown, vk, 0, c));
        feed(user::key_event(user::InputKind::KeyUp, vk, 0, c));
    }
}

void ControlsTest::key(HWND hwnd, int vk) {
    key_with(0, hwnd, vk);
}

void ControlsTest::key_with(int modifier, HWND hwnd, int vk) {
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    // The modifier travels as a flag on the key's own events; no separate press of Shift or Ctrl
    // is fed. Any other value, such as the 0 that key passes, means no modifier.
    const uint8_t mods = modifier == VK_SHIFT     ? user::modifier::kShift
                         : modifier == VK_CONTROL ? user::modifier::kControl
                                                  : 0;
    // Keys that make no character of their own (arrows, Delete, Home...) carry none.
    feed(user::key_event(user::InputKind::KeyDown, vk, mods, 0));
    feed(user::key_event(user::InputKind::KeyUp, vk, mods, 0));
}

void ControlsTest::press(HWND hwnd, int x, int y) {
    feed(user::mouse_event(user::InputKind::MouseDown, screen_point(hwnd, x, y)));
}

void ControlsTest::move(HWND hwnd, int x, int y) {
    feed(user::mouse_event(user::InputKind::MouseMove, screen_point(hwnd, x, y)));
}

void ControlsTest::release(HWND hwnd, int x, int y) {
    feed(user::mouse_event(user::InputKind::MouseUp, screen_point(hwnd, x, y)));
}

void ControlsTest::double_click(HWND hwnd, int x, int y) {
    press(hwnd, x, y);
    release(hwnd, x, y);
    // Only this press is marked as Second. The one before it is Fresh, so it cannot pair with an
    // earlier click of the test.
    feed(user::mouse_event(user::InputKind::MouseDown, screen_point(hwnd, x, y)),
         test_support::Pace::Press::Second);
    release(hwnd, x, y);
}

std::string ControlsTest::text_of(HWND hwnd) {
    // One byte more than the text, for the terminator GetWindowText writes: "abc" needs 4 bytes,
    // and the result is then cut back to the 3 reported.
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    const int n = GetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return text;
}

std::pair<int, int> ControlsTest::selection(HWND hwnd) {
    // The result packs the start in the low word and the end in the high word, so a selection from
    // 1 to 4 arrives as 0x00040001.
    const LRESULT sel = SendMessage(hwnd, EM_GETSEL, 0, 0);
    return {LOWORD(sel), HIWORD(sel)};
}

} // namespace controls::testing
