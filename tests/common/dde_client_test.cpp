// The DDE client against partners that the test plays: one that answers every command, and a
// silent one that answers the initiate but never a command. The wait for the silent one sleeps
// until its bound, so a headless run ends it at once, after a few looks for input, with the
// same trace every time.
#include "common/dde_client.h"

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/scripted_input.h"
#include "user/session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace dde_test;

bool g_partner_answers = true;

LRESULT client_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DDE_ACK) {
        OnDdeAck(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT partner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_INITIATE:
        SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd,
                    MAKELPARAM(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
        return 0;
    case WM_DDE_EXECUTE:
        if (g_partner_answers)
            PostMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd,
                        MAKELPARAM(0x8000, HIWORD(lParam)));
        return 0;
    case WM_DDE_TERMINATE:
        PostMessage(static_cast<HWND>(wParam), WM_DDE_TERMINATE, hwnd, 0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// One headless session with a partner, from its start to its end.
struct Outcome {
    int result = 0;
    DWORD waited = 0; // on the session's clock
    int looks_for_input = 0;
    std::vector<std::string> trace;
};

Outcome execute_once(bool partner_answers) {
    Outcome outcome;
    kernel::Kernel kernel;
    kernel.set_trace(kernel::TraceSink::to_function(
        [&](std::string_view line) { outcome.trace.emplace_back(line); }));
    gdi::Gdi gdi(640, 480, 16);
    test_support::ScriptedInput input;
    user::HeadlessFrontEnd front_end;
    user::Session session(kernel, gdi, input, front_end);
    g_partner_answers = partner_answers;
    WNDCLASS wc{};
    wc.lpfnWndProc = partner_proc;
    wc.lpszClassName = "Partner";
    RegisterClass(&wc);
    wc.lpfnWndProc = client_proc;
    wc.lpszClassName = "Client";
    RegisterClass(&wc);
    CreateWindow("Partner", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DdeClientWindow = CreateWindow("Client", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DdeState = DdeIdle;
    DdeServer = 0;
    EXPECT_EQ(DdeInitiate(), 0);
    const DWORD start = GetTickCount();
    outcome.result = DdeExecute("[CreateGroup(Quillex)]");
    outcome.waited = GetTickCount() - start;
    outcome.looks_for_input = input.idle_waits() + input.busy_waits() + input.timed_waits();
    DdeTerminate();
    // The partner takes the terminate, as the program's loop would let it.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    return outcome;
}

TEST(DdeClient, AnAnsweredCommandEndsTheWaitWithoutLookingForInput) {
    const Outcome answered = execute_once(true);
    EXPECT_EQ(answered.result, 0);
    EXPECT_EQ(answered.waited, 0u);
    EXPECT_EQ(answered.looks_for_input, 0);
    EXPECT_EQ(answered.trace, (std::vector<std::string>{
                                  R"(dde initiate "PROGMAN" "PROGMAN" -> server)",
                                  R"(dde execute "[CreateGroup(Quillex)]" -> ack)",
                                  "dde terminate",
                              }));
}

TEST(DdeClient, ASilentPartnerEndsTheWaitAtItsBoundAtOnceTheSameWayEveryRun) {
    const Outcome first = execute_once(false);
    EXPECT_EQ(first.result, -1) << "no acknowledgement";
    EXPECT_EQ(first.waited, DdeAckTimeout) << "the clock moved straight to the bound";
    EXPECT_GE(first.looks_for_input, 1);
    EXPECT_LE(first.looks_for_input, 3) << "a wait that sleeps, not one that spins";
    EXPECT_EQ(first.trace, (std::vector<std::string>{
                               R"(dde initiate "PROGMAN" "PROGMAN" -> server)",
                               "dde terminate",
                           }))
        << "the wait gave up and ended the conversation";
    EXPECT_EQ(DdeServer, 0);

    const Outcome again = execute_once(false);
    EXPECT_EQ(again.waited, first.waited);
    EXPECT_EQ(again.looks_for_input, first.looks_for_input);
    EXPECT_EQ(again.trace, first.trace);
}

} // namespace
