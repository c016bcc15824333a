// The one Program Manager conversation of a program, over the DDE messages.
#pragma once

#include "win16/win16.h"

// Compiled into each program: QUILLEX_PROGRAM_NAMESPACE names the program's namespace.
namespace QUILLEX_PROGRAM_NAMESPACE {

constexpr WORD DdeIdle = 0;
constexpr WORD DdeInitiating = 1;
constexpr WORD DdeExecuting = 2;
constexpr WORD DdeTerminating = 4;

extern WORD DdeState;
extern HWND DdeServer;
// The program's main window, which must hand WM_DDE_ACK to OnDdeAck; the program sets it.
extern HWND DdeClientWindow;

int DdeInitiate();
int DdeExecute(const char* command);
int DdeTerminate();
void OnDdeAck(WPARAM sender);

// How long DdeExecute waits for an acknowledgement before it gives up, in milliseconds.
constexpr DWORD DdeAckTimeout = 5000;

} // namespace QUILLEX_PROGRAM_NAMESPACE
