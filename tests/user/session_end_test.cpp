// ExitWindows: every top-level window is asked; one refusal keeps the session, agreement ends
// it for every program.
#include "session_fixture.h"
#include "user/session_end.h"

#include <string>
#include <vector>

namespace user_test {
namespace {

// Defaulted equality lets whole vectors be compared, which checks receiver, message, flag and
// order at once.
struct Asked {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    bool operator==(const Asked&) const = default;
};

// EnumWindows passes its LPARAM through unchanged, here the address of the vector to fill.
// Returning TRUE keeps the enumeration going.
BOOL collect_window(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

class ExitWindowsTest : public SessionTest {
  protected:
    // Three windows, and their order as ExitWindows asks them: top first.
    void make_windows() {
        // Each new window is placed above the earlier ones and EnumWindows walks from the top, so
        // m_order[0] is "Top" and m_order[2] is "Bottom".
        for (const char* title : {"Bottom", "Middle", "Top"})
            make_recorder(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        EnumWindows(collect_window, reinterpret_cast<LPARAM>(&m_order));
        ASSERT_EQ(m_order.size(), 3u);
    }
    std::vector<Asked> asked() const {
        std::vector<Asked> out;
        // Only WM_ENDSESSION keeps its wParam, which says whether the session really ends. For the
        // query it is set to 0, so expectations needn't depend on it.
        for (const Recorder::Entry& e : recorder().entries)
            if (e.message == WM_QUERYENDSESSION || e.message == WM_ENDSESSION)
                out.push_back(
                    {e.hwnd, e.message, e.message == WM_ENDSESSION ? e.wParam : WPARAM{0}});
        return out;
    }
    std::vector<HWND> m_order;
};

TEST_F(ExitWindowsTest, ARefusalKeepsTheSessionAndTellsThoseWhoAgreed) {
    struct Case {
        const char* name;
        size_t refuser; // index in the asking order
        std::vector<std::pair<size_t, UINT>> expected;
    };
    // Asking stops at the first refusal. With refuser 1, windows 0 and 1 are asked, window 2 hears
    // nothing, and only window 0 is told that the session goes on. The refuser itself gets no
    // WM_ENDSESSION.
    const std::vector<Case> cases = {
        {"the top window refuses", 0, {{0, WM_QUERYENDSESSION}}},
        {"the middle window refuses",
         1,
         {{0, WM_QUERYENDSESSION}, {1, WM_QUERYENDSESSION}, {0, WM_ENDSESSION}}},
        {"the bottom window refuses",
         2,
         {{0, WM_QUERYENDSESSION},
          {1, WM_QUERYENDSESSION},
          {2, WM_QUERYENDSESSION},
          {0, WM_ENDSESSION},
          {1, WM_ENDSESSION}}},
    };
    make_windows();
    for (const Case& c : cases) {
        recorder().entries.clear();
        const HWND refuser = m_order[c.refuser];
        // Windows other than the refuser fall through to DefWindowProc, which agrees to
        // WM_QUERYENDSESSION.
        recorder().hook = [refuser](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_QUERYENDSESSION && hwnd == refuser)
                return 0;
            return std::nullopt;
        };
        EXPECT_FALSE(ExitWindows(0, 0)) << c.name;
        std::vector<Asked> expected;
        for (auto [index, message] : c.expected)
            expected.push_back({m_order[index], message, 0});
        EXPECT_EQ(asked(), expected) << c.name << ": WM_ENDSESSION(FALSE) to those who agreed";
        EXPECT_FALSE(m_session->ended()) << c.name;
    }
}

TEST_F(ExitWindowsTest, AgreementEndsTheSessionWithoutReturning) {
    make_windows();
    recorder().entries.clear();
    EXPECT_THROW(ExitWindows(0, 0), user::SessionEnded);
    std::vector<Asked> expected;
    // Two separate loops, because every window must have agreed before the first one is told that
    // the session ends.
    for (HWND h : m_order)
        expected.push_back({h, WM_QUERYENDSESSION, 0});
    for (HWND h : m_order)
        expected.push_back({h, WM_ENDSESSION, TRUE});
    EXPECT_EQ(asked(), expected);
    EXPECT_TRUE(m_session->ended());
    EXPECT_TRUE(m_session->ended_by_user());
}

// A program that ends Windows from its own loop unwinds, with no exit code to trace.
TEST_F(ExitWindowsTest, ARunningProgramUnwindsAndLeavesNoEndLine) {
    add_module("ENDER", [](HINSTANCE, HINSTANCE, LPSTR, int) {
        // A message posted to window 0 lands in the task's own queue with no window to dispatch
        // to, so the loop has to recognise it itself. ExitWindows then throws out of the loop, and
        // the return below is never reached.
        PostMessage(0, WM_USER, 0, 0);
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0))
            if (msg.message == WM_USER)
                ExitWindows(0, 0);
        return 1;
    });
    EXPECT_EQ(m_session->run_module("ENDER", "C:\\ENDER.EXE"), std::nullopt);
    EXPECT_TRUE(m_session->ended_by_user());
    EXPECT_EQ(trace_of("start").size(), 1u);
    EXPECT_TRUE(trace_of("end").empty());
}

} // namespace
} // namespace user_test
