#include "common/dde_client.h"

#include <cstring>

namespace QUILLEX_PROGRAM_NAMESPACE {

WORD DdeState = DdeIdle;
HWND DdeServer = 0;
HWND DdeClientWindow = 0;

int DdeInitiate() {
    const ATOM application = GlobalAddAtom("PROGMAN");
    if (application == 0)
        return -1;
    const ATOM topic = GlobalAddAtom("PROGMAN");
    if (topic == 0) {
        GlobalDeleteAtom(application);
        return -1;
    }
    DdeState = DdeInitiating;
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, DdeClientWindow, MAKELPARAM(application, topic));
    GlobalDeleteAtom(application);
    GlobalDeleteAtom(topic);
    return DdeServer != 0 ? 0 : -1;
}

// The wait dispatches every message of the program, as the acknowledgement arrives that way;
// it is bounded so that a partner that never answers cannot hold the program for ever. When
// nothing is there it sleeps in WaitMessage, which the timer wakes at the bound.
int DdeExecute(const char* command) {
    if (DdeServer == 0)
        return -1;
    const size_t length = std::strlen(command);
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<DWORD>(length + 1));
    char* text = block != 0 ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (text == nullptr) {
        if (block != 0)
            GlobalFree(block);
        DdeState = DdeIdle;
        return -1;
    }
    std::memcpy(text, command, length + 1);
    DdeState = DdeExecuting;
    if (!PostMessage(DdeServer, WM_DDE_EXECUTE, DdeClientWindow, MAKELPARAM(0, block))) {
        GlobalUnlock(block);
        GlobalFree(block);
        DdeState = DdeIdle;
        return -1;
    }
    const DWORD start = GetTickCount();
    const UINT timer = SetTimer(0, 0, DdeAckTimeout, nullptr);
    while (DdeState == DdeExecuting) {
        if (GetTickCount() - start >= DdeAckTimeout) {
            // The partner may still read the block, so it is left to it; the conversation
            // ends so that a late answer cannot end the wait of a later command.
            KillTimer(0, timer);
            DdeState = DdeIdle;
            DdeTerminate();
            return -1;
        }
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else if (timer != 0) {
            WaitMessage();
        }
    }
    KillTimer(0, timer);
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
}

int DdeTerminate() {
    if (DdeServer == 0)
        return -1;
    DdeState = DdeTerminating;
    PostMessage(DdeServer, WM_DDE_TERMINATE, DdeClientWindow, 0);
    DdeServer = 0;
    return 0;
}

void OnDdeAck(WPARAM sender) {
    if (DdeState == DdeInitiating)
        DdeServer = sender;
    DdeState = DdeIdle;
}

} // namespace QUILLEX_PROGRAM_NAMESPACE
