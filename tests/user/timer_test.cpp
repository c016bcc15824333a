// Timers on the session's clock: WM_TIMER at each interval, a task's timer and its procedure,
// and how a wait with a timer running is a wait for a moment, not for the user.
#include "session_fixture.h"

#include <vector>

namespace user_test {
namespace {

// In a headless session the clock is virtual: it moves only to the moments waits end at.
TEST_F(SessionTest, AWindowTimerTicksEachIntervalAndAPlainStepWaitsForItsEnd) {
    HWND w = make_recorder("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    std::vector<DWORD> ticks;
    const DWORD start = GetTickCount();
    recorder().hook = [&](HWND hwnd, UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_TIMER)
            return std::nullopt;
        EXPECT_EQ(wParam, 7u);
        ticks.push_back(GetTickCount() - start);
        if (ticks.size() == 3) {
            EXPECT_TRUE(KillTimer(hwnd, 7));
        }
        return 0;
    };
    ASSERT_EQ(SetTimer(w, 7, 300, nullptr), 7u);
    bool timer_over = false;
    m_input.then([&] { timer_over = ticks.size() == 3; });
    m_input.quit();
    run_loop();
    EXPECT_EQ(ticks, (std::vector<DWORD>{300, 600, 900}));
    EXPECT_TRUE(timer_over) << "the plain step waited until no timer ran";
    EXPECT_EQ(m_input.timed_waits(), 3);
    EXPECT_FALSE(KillTimer(w, 7)) << "killed already";
}

UINT g_ticked = 0;

void count_tick(HWND hwnd, UINT message, UINT id, DWORD) {
    EXPECT_EQ(hwnd, 0);
    EXPECT_EQ(message, WM_TIMER);
    g_ticked = id;
    KillTimer(0, id);
}

// A timer without a window belongs to the task: its message has no window, and with a
// procedure DispatchMessage calls that.
TEST_F(SessionTest, ATaskTimerHasNoWindowAndItsProcedureIsCalled) {
    g_ticked = 0;
    const UINT id = SetTimer(0, 0, 50, count_tick);
    ASSERT_NE(id, 0u);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.hwnd, 0);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, id);
    DispatchMessage(&msg);
    EXPECT_EQ(g_ticked, id);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) << "the procedure killed it";
}

TEST_F(SessionTest, ATimerGoesWithItsWindow) {
    HWND w = make_recorder("Main", WS_OVERLAPPEDWINDOW);
    ASSERT_NE(SetTimer(w, 1, 100, nullptr), 0u);
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 1));
    m_input.quit();
    run_loop();
    EXPECT_EQ(m_input.timed_waits(), 0) << "nothing left to wait for but the user";
    EXPECT_EQ(GetTickCount(), 0u) << "the virtual clock stood still";
}

} // namespace
} // namespace user_test
