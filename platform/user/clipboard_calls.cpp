// The program-facing clipboard calls, on the session's clipboard (clipboard.h has their rules).
#include "user/clipboard.h"
#include "user/window_manager.h"

using namespace user;

namespace {

// The result can be null, so each call below tests it and then answers FALSE or 0.
Clipboard* board() {
    return Current<Clipboard>::find();
}

} // namespace

BOOL OpenClipboard(HWND hwnd) {
    Clipboard* c = board();
    // A zero window is let through; EmptyClipboard then leaves the clipboard without an owner, and
    // no window is told when the data is later discarded.
    if (!c || (hwnd != 0 && !find_window(hwnd)))
        return FALSE;
    return c->open(hwnd, current_task_instance()) ? TRUE : FALSE;
}

// Only the task is compared, so a task can close what it opened with any of its windows.
BOOL CloseClipboard() {
    Clipboard* c = board();
    return c && c->close(current_task_instance()) ? TRUE : FALSE;
}

BOOL EmptyClipboard() {
    Clipboard* c = board();
    return c && c->empty(current_task_instance()) ? TRUE : FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard* c = board();
    return c ? c->set(format, data, current_task_instance()) : 0;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard* c = board();
    return c ? c->get(format, current_task_instance()) : 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Clipboard* c = board();
    return c && c->has(format) ? TRUE : FALSE;
}

// The count is 0 or 1, as only CF_TEXT is ever stored.
int CountClipboardFormats() {
    Clipboard* c = board();
    return c ? c->count() : 0;
}

UINT EnumClipboardFormats(UINT format) {
    Clipboard* c = board();
    return c ? c->next_format(format, current_task_instance()) : 0;
}

HWND GetClipboardOwner() {
    Clipboard* c = board();
    return c ? c->owner() : 0;
}

// Zero means either that the clipboard is closed or that it was opened without a window.
HWND GetOpenClipboardWindow() {
    Clipboard* c = board();
    return c ? c->open_window() : 0;
}
