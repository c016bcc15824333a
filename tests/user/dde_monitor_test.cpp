// The trace of DDE conversations, written by USER for any pair of partners: here a server of
// the test's own, which no trace line of its own could reach.
#include "session_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace user_test {
namespace {

// Answers initiates for "OTHER" (or any name) with its own names, acknowledges a command
// that starts "[ok" and refuses any other, and answers a terminate with its own.
LRESULT partner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_INITIATE: {
        char application[32] = "";
        if (LOWORD(lParam) != 0)
            GlobalGetAtomName(LOWORD(lParam), application, sizeof application);
        if (LOWORD(lParam) == 0 || std::strcmp(application, "OTHER") == 0)
            SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd,
                        MAKELPARAM(GlobalAddAtom("OTHER"), GlobalAddAtom("TOPIC")));
        return 0;
    }
    case WM_DDE_EXECUTE: {
        const HGLOBAL block = HIWORD(lParam);
        const char* text = static_cast<const char*>(GlobalLock(block));
        const bool ok = text && std::strncmp(text, "[ok", 3) == 0;
        GlobalUnlock(block);
        PostMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd,
                    MAKELPARAM(ok ? 0x8000 : 0, block));
        return 0;
    }
    case WM_DDE_TERMINATE:
        PostMessage(static_cast<HWND>(wParam), WM_DDE_TERMINATE, hwnd, 0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class DdeMonitorTest : public SessionTest {
  protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = partner_proc;
        wc.lpszClassName = "Partner";
        RegisterClass(&wc);
        m_server = CreateWindow("Partner", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        m_client = make_recorder("Client", WS_POPUP);
    }

    void initiate(const char* application, const char* topic) {
        const ATOM a = application ? GlobalAddAtom(application) : 0;
        const ATOM t = topic ? GlobalAddAtom(topic) : 0;
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, m_client, MAKELPARAM(a, t));
    }
    // Posts a command and dispatches until its acknowledgement reached the client.
    void execute(const std::string& command) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
        std::memcpy(GlobalLock(block), command.c_str(), command.size() + 1);
        GlobalUnlock(block);
        const int acks = recorder().count(WM_DDE_ACK);
        PostMessage(m_server, WM_DDE_EXECUTE, m_client, MAKELPARAM(0, block));
        pump_while([&] { return recorder().count(WM_DDE_ACK) == acks; });
        GlobalFree(block);
    }
    void terminate() {
        const int terminates = recorder().count(WM_DDE_TERMINATE);
        PostMessage(m_server, WM_DDE_TERMINATE, m_client, 0);
        pump_while([&] { return recorder().count(WM_DDE_TERMINATE) == terminates; });
    }
    template <typename F>
    void pump_while(F waiting) {
        MSG msg;
        for (int guard = 0; waiting() && guard < 20; ++guard)
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
    }

    HWND m_server = 0;
    HWND m_client = 0;
};

TEST_F(DdeMonitorTest, EveryConversationIsTracedWhoeverTheServerIs) {
    initiate("NOBODY", "TOPIC");
    initiate("OTHER", "TOPIC");
    execute("[ok(1)]");
    execute("[no(2)]");
    terminate();
    initiate(nullptr, nullptr);
    execute("[ok(3)]");
    terminate();
    EXPECT_EQ(trace_of("dde"), (std::vector<std::string>{
                                   R"(dde initiate "NOBODY" "TOPIC" -> none)",
                                   R"(dde initiate "OTHER" "TOPIC" -> server)",
                                   R"(dde execute "[ok(1)]" -> ack)",
                                   R"(dde execute "[no(2)]" -> nack)",
                                   "dde terminate",
                                   R"(dde initiate "OTHER" "TOPIC" -> server)",
                                   R"(dde execute "[ok(3)]" -> ack)",
                                   "dde terminate",
                               }));
}

// An acknowledgement is paired with its command by the command block: answers in another
// order than the commands were sent still trace each command's own answer.
TEST_F(DdeMonitorTest, AnAcknowledgementIsPairedWithItsCommandByTheBlock) {
    initiate("OTHER", "TOPIC");
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
    HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
    std::memcpy(GlobalLock(first), "[first]", 8);
    std::memcpy(GlobalLock(second), "[second]", 9);
    PostMessage(m_server, WM_DDE_EXECUTE, m_client, MAKELPARAM(0, first));
    PostMessage(m_server, WM_DDE_EXECUTE, m_client, MAKELPARAM(0, second));
    // The server answers the second first, positively, and the first negatively; the
    // monitor sees the posts without a queue in between.
    PostMessage(m_client, WM_DDE_ACK, m_server, MAKELPARAM(0x8000, second));
    PostMessage(m_client, WM_DDE_ACK, m_server, MAKELPARAM(0, first));
    EXPECT_EQ(trace_of("dde execute"),
              (std::vector<std::string>{R"(dde execute "[second]" -> ack)",
                                        R"(dde execute "[first]" -> nack)"}));
    GlobalFree(first);
    GlobalFree(second);
}

} // namespace
} // namespace user_test
