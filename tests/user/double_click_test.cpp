// Double clicks, decided in USER from the presses alone: which press pairs with the one
// before it, and the messages a window gets for a run of presses.
#include "session_fixture.h"

#include "user/double_clicks.h"
#include "user/window_manager.h"

namespace user_test {
namespace {

using Messages = std::vector<UINT>;

// Checks double clicks at two levels. First DoubleClicks alone is given presses with chosen times,
// places and windows, and answers whether each one completes a pair. Then whole mouse events go
// through process_input to real windows, and the recorded messages show whether a press arrived as
// a plain or a double click. Times are passed in explicitly, so no test has to wait.
user::Press press_at(DWORD time, int x = 100, int y = 100) {
    user::Press p;
    p.window = 0x0200;
    p.point = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    p.time = time;
    return p;
}

TEST(DoubleClicks, TheSecondPressPairsOnlyCloseInTimePlaceAndKind) {
    // Starts from a press that would pair, 200 ms later on the same spot, and alters one thing, so
    // a refusal can only be due to that change.
    auto changed = [](auto change) {
        user::Press p = press_at(1200);
        change(p);
        return p;
    };
    struct Case {
        const char* what;
        user::Press first;
        user::Press second;
        bool pairs;
    };
    // The limits themselves still pair: 1500 - 1000 is exactly 500 ms, and two pixels off is close
    // enough where three is not. Times are compared by their unsigned difference: 0x40 -
    // 0xFFFFFF00 wraps to 0x140, or 320 ms, and pairs, while 900 - 1000 wraps to a huge value and
    // does not.
    const Case cases[] = {
        {"quick, on the spot", press_at(1000), press_at(1200), true},
        {"at the double-click time", press_at(1000), press_at(1500), true},
        {"a moment after it", press_at(1000), press_at(1501), false},
        {"two pixels away each way", press_at(1000), press_at(1200, 102, 98), true},
        {"three pixels right", press_at(1000), press_at(1200, 103, 100), false},
        {"three pixels up", press_at(1000), press_at(1200, 100, 97), false},
        {"the other button", press_at(1000), changed([](user::Press& p) { p.button = 1; }), false},
        {"another window", press_at(1000), changed([](user::Press& p) { p.window = 0x0202; }),
         false},
        {"on the frame after the client area", press_at(1000),
         changed([](user::Press& p) { p.client = false; }), false},
        {"a window without double clicks", press_at(1000),
         changed([](user::Press& p) { p.takes_double = false; }), false},
        {"across the clock's wrap", press_at(0xFFFFFF00u), press_at(0x40), true},
        {"earlier than the first", press_at(1000), press_at(900), false},
    };
    for (const Case& c : cases) {
        // A new object for each case, so the first press has nothing before it to pair with.
        user::DoubleClicks clicks;
        EXPECT_FALSE(clicks.press(c.first, {})) << c.what;
        EXPECT_EQ(clicks.press(c.second, {}), c.pairs) << c.what;
    }
}

TEST(DoubleClicks, ADoubleClickUsesBothPressesUp) {
    user::DoubleClicks clicks;
    std::vector<bool> paired;
    for (DWORD t : {0u, 100u, 200u, 300u, 400u, 500u})
        paired.push_back(clicks.press(press_at(t), {}));
    // The press at 200 comes only 100 ms after the one before it, but that one already completed a
    // pair, so it starts a new one.
    EXPECT_EQ(paired, (std::vector<bool>{false, true, false, true, false, true}));
}

TEST(DoubleClicks, TheSettingsSetTheTimeAndTheRectangle) {
    user::DoubleClicks clicks;
    const user::DoubleClickSettings slow{900, 10, 10};
    EXPECT_FALSE(clicks.press(press_at(0), slow));
    // 800 ms later and five pixels off each way: the default settings would refuse this on time
    // and on place, so both settings must have been used.
    EXPECT_TRUE(clicks.press(press_at(800, 105, 95), slow));
}

// Four quick presses on a window whose class takes double clicks, and the same on one whose
// class does not: the first gets two double clicks, the second only presses.
TEST_F(SessionTest, FourQuickPressesAreTwoDoubleClicksWhereTheClassTakesThem) {
    // No CS_DBLCLKS in the style, so windows of this class get plain presses however quick they
    // are.
    WNDCLASS plain{};
    plain.lpfnWndProc = DefWindowProc;
    plain.lpszClassName = "Plain";
    RegisterClass(&plain);
    HWND with = make_recorder("With", WS_POPUP | WS_VISIBLE, 0, 20, 20, 100, 60);
    HWND without =
        CreateWindow("Plain", "Without", WS_POPUP | WS_VISIBLE, 200, 20, 100, 60, 0, 0, 0, nullptr);
    // Its procedure records too, through a subclass of the recorder's.
    SetWindowLong(without, GWL_WNDPROC, GetClassLong(with, -24));
    // Leaves out the messages from creating and showing the windows.
    recorder().entries.clear();
    for (HWND target : {with, without}) {
        const POINT p = center_of(target);
        // Presses 120 ms apart are well within the default time, so only the class can make the
        // difference between the two windows.
        for (DWORD t : {0u, 120u, 240u, 360u}) {
            user::process_input(user::mouse_event(user::InputKind::MouseDown, p, 0, t + 5000));
            user::process_input(user::mouse_event(user::InputKind::MouseUp, p, 0, t + 5060));
        }
    }
    m_input.quit();
    run_loop();
    const std::initializer_list<UINT> presses = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    // A double click replaces the second press instead of following it, so four presses still give
    // four messages.
    EXPECT_EQ(recorder().messages_of(with, presses),
              (Messages{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
    EXPECT_EQ(recorder().messages_of(without, presses),
              (Messages{WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

// A frame takes double clicks whatever its class; SetDoubleClickTime sets how quick they are.
TEST_F(SessionTest, TheFrameTakesDoubleClicksAndTheTimeIsTheSystemsSetting) {
    HWND top = make_recorder("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 20, 20, 200, 120);
    RECT r;
    GetWindowRect(top, &r);
    // A point in the middle of the caption bar, so that the presses hit the frame and arrive as
    // non-client messages.
    const POINT caption{static_cast<int16_t>((r.left + r.right) / 2),
                        static_cast<int16_t>(r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2)};
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    SetDoubleClickTime(100);
    EXPECT_EQ(GetDoubleClickTime(), 100u);
    recorder().entries.clear();
    // With the time at 100 ms, the press at 150 is 150 ms after the first and stays single. The
    // one at 1000 starts afresh, and 1090 is 90 ms later and makes the double click.
    for (DWORD t : {0u, 150u, 1000u, 1090u}) // too slow for 100 ms, then quick enough
        user::process_input(user::mouse_event(user::InputKind::MouseDown, caption, 0, t));
    m_input.quit();
    run_loop();
    EXPECT_EQ(recorder().messages_of(top, {WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}),
              (Messages{WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}));
    SetDoubleClickTime(0);
    EXPECT_EQ(GetDoubleClickTime(), 500u) << "0 is the default again";
}

} // namespace
} // namespace user_test
