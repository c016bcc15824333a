// Texts by number in the chosen language, the message table and the installer's boxes.
#include "installer.h"

#include "install_ids.h"

#include <cstdarg>
#include <cstdio>

namespace install {

namespace {

// The getters return pointers into these shared buffers, so a result lasts until the next call of
// the same getter. Separate buffers let a text, a caption and a message be used together.
char TextBufferA[TextBufferSize];
char TextBufferB[TextBufferSize];
char MessageBuffer[MessageBufferSize];

constexpr int LastMessageNumber = MSG_RESERVED_WORKING; // ours, after the documented ones

const UINT MessageKindIcons[] = {MB_ICONINFORMATION, MB_ICONSTOP, MB_ICONEXCLAMATION};

// Kinds 0, 1 and 2 index the table above; any other kind gets the question mark.
UINT IconOfKind(int kind) {
    if (kind >= 0 && kind < 3)
        return MessageKindIcons[kind];
    return MB_ICONQUESTION;
}

} // namespace

// A number without a string gives an empty text, not a null pointer.
char* GetText(int number) {
    TextBufferA[0] = '\0';
    LoadString(hInstance, static_cast<UINT>(number + LanguageOffset), TextBufferA, TextBufferSize);
    return TextBufferA;
}

char* GetCaptionText(int number) {
    TextBufferB[0] = '\0';
    LoadString(hInstance, static_cast<UINT>(number + LanguageOffset), TextBufferB, TextBufferSize);
    return TextBufferB;
}

// Messages lie ten string numbers apart, with the language added inside each step: message 7 at
// offset 2 is IDS_MESSAGES + 72. An offset of 10 or more would reach the next message.
char* GetMessageText(int n) {
    int loaded = 0;
    if (n >= 0 && n <= LastMessageNumber)
        loaded = LoadString(hInstance, static_cast<UINT>(IDS_MESSAGES + 10 * n + LanguageOffset),
                            MessageBuffer, MessageBufferSize);
    // A number out of range or without a string still yields something to show, such as "Message
    // 7".
    if (loaded <= 0)
        std::snprintf(MessageBuffer, sizeof MessageBuffer, "Message %d", n);
    MessageBuffer[MessageBufferSize - 1] = '\0';
    return MessageBuffer;
}

// The format follows printf, so the arguments must match its placeholders, also when it comes from
// GetMessageText. Text beyond the buffer is cut off.
void ShowMessage(HWND owner, int kind, const char* format, ...) {
    char text[FormatBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBox(owner, text, InstallStrings[WindowCaption], MB_OK | IconOfKind(kind));
}

// Returns the identifier of the button pressed, such as IDCANCEL, for the caller to compare.
int AskQuestion(HWND owner, UINT buttons, const char* format, ...) {
    char text[FormatBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return MessageBox(owner, text, InstallStrings[WindowCaption],
                      buttons | MB_ICONQUESTION | MB_TASKMODAL);
}

void CenterDialog(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // An arithmetic shift, so that a window wider than the screen goes to a negative x.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) >> 1;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) >> 1;
    MoveWindow(window, x, y, width, height, TRUE);
}

} // namespace install
