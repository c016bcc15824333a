// The progress dialog with its two text lines and percentage bar, the custom classes "stext"
// and "ALON", and the pump through which a long operation keeps the screen alive.
#include "installer.h"

#include "install_ids.h"

#include <cstdarg>
#include <cstdio>

namespace install {

// The value 1 means the run goes on; with any other value PumpProgress stops dispatching and
// returns 1 to its caller.
WORD RunState = 1;
// OpenProgress calls not yet matched by CloseProgress; the dialog is destroyed when this is back
// at zero.
int16_t ProgressNesting;
HWND ProgressDialog;

namespace {

constexpr int ProgressTextSize = 200;
constexpr int StextTextSize = 128;
// Byte offsets of two 16-bit words in the window's extra bytes, which is why "ALON" is registered
// with 4 of them.
constexpr int AlonRangeWord = 0;
constexpr int AlonPositionWord = 2;

COLORREF BarLight = RGB(255, 255, 255);
COLORREF BarDark = RGB(0, 0, 255);
DLGPROC ProgressProcInstance;

BOOL RegisterOne(const char* name, WNDPROC procedure, int extra) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = extra;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

void PaintBar(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // One pixel is taken off each side so that the bar starts inside the frame just drawn.
    r.left += 1;
    r.top += 1;
    r.right -= 1;
    r.bottom -= 1;

    uint32_t range = GetWindowWord(hwnd, AlonRangeWord);
    uint32_t position = GetWindowWord(hwnd, AlonPositionWord);
    // A range of 0 would divide by zero below, and a position beyond the range would give more
    // than 100%.
    if (range == 0)
        range = 1;
    if (position > range)
        position = range;
    // The added 1 matches the left edge at 1: with r.right 201, range 100 and position 50 the
    // split is 50 * 201 / 100 + 1 = 101. At position 0 it equals r.left, so the filled part is
    // empty.
    const uint32_t split = position * static_cast<uint32_t>(r.right) / range + 1;
    const uint32_t percentage = position * 100u / range;

    char text[16];
    // The clamped percentage makes this exactly four characters, as in "  7%" or "100%"; the calls
    // below rely on that fixed length.
    std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(percentage));
    const DWORD extent = GetTextExtent(dc, text, 4);
    const int x = static_cast<uint16_t>(r.right - LOWORD(extent)) / 2;
    const int y = static_cast<uint16_t>(r.bottom - HIWORD(extent)) / 2;

    RECT filled = r;
    filled.right = static_cast<int16_t>(split);
    RECT empty = r;
    empty.left = static_cast<int16_t>(split);
    // The same text is drawn twice at one place, clipped to either side of the split with the
    // colours swapped, so a digit lying across the split changes colour part-way. ETO_OPAQUE also
    // fills each rectangle, which draws the bar itself.
    SetBkColor(dc, BarDark);
    SetTextColor(dc, BarLight);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, text, 4, nullptr);
    SetBkColor(dc, BarLight);
    SetTextColor(dc, BarDark);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &empty, text, 4, nullptr);
    EndPaint(hwnd, &ps);
}

void Repaint(HWND hwnd) {
    // Nothing is erased first, since the paint code fills the area itself. UpdateWindow paints at
    // once, so the change shows even while a long operation leaves the message queue alone.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

} // namespace

// Must run before RegisterProgressClasses, which chooses BarDark for the display; a later reset
// would bring blue back on a two-colour screen.
void ResetProgressData() {
    RunState = 1;
    ProgressNesting = 0;
    ProgressDialog = 0;
    BarLight = RGB(255, 255, 255);
    BarDark = RGB(0, 0, 255);
    ProgressProcInstance = nullptr;
}

int RegisterProgressClasses() {
    if (!RegisterOne("stext", STEXTPROC, 0) || !RegisterOne("ALON", PROBARPROC, 4))
        return 0;
    HDC screen = GetDC(0);
    const int colors = GetDeviceCaps(screen, NUMCOLORS);
    ReleaseDC(0, screen);
    BarDark = colors == 2 ? RGB(0, 0, 0) : RGB(0, 0, 255);
    return 1;
}

// Nested calls share the first dialog, and their owner and template are then ignored. The count
// rises even when the dialog cannot be created, so each call still needs its CloseProgress.
HWND OpenProgress(HWND owner, int template_number) {
    if (template_number == 0)
        template_number = IDD_PROGRESS + LanguageOffset;
    ++ProgressNesting;
    if (ProgressDialog == 0) {
        // The instance thunk must live as long as the dialog that calls through it; CloseProgress
        // frees it.
        ProgressProcInstance = reinterpret_cast<DLGPROC>(
            MakeProcInstance(reinterpret_cast<FARPROC>(PRODLGPROC), hInstance));
        ProgressDialog =
            CreateDialog(hInstance, MAKEINTRESOURCE(static_cast<WORD>(template_number)), owner,
                         ProgressProcInstance);
        if (ProgressDialog != 0) {
            RECT desktop;
            RECT dialog;
            GetWindowRect(GetDesktopWindow(), &desktop);
            GetWindowRect(ProgressDialog, &dialog);
            const int width = dialog.right - dialog.left;
            const int height = dialog.bottom - dialog.top;
            const int x = ((desktop.right - desktop.left) - width) / 2;
            const int y = ((desktop.bottom - desktop.top) - height) / 2;
            MoveWindow(ProgressDialog, x, y, width, height, FALSE);
            ShowWindow(ProgressDialog, SW_SHOWNORMAL);
            UpdateWindow(ProgressDialog);
        }
    }
    // This also runs for a nested call, so an inner operation starts the shared bar from zero
    // again.
    SetProgressRange(100);
    SetProgressPos(0);
    return ProgressDialog;
}

int CloseProgress() {
    if (ProgressNesting > 0)
        --ProgressNesting;
    if (ProgressDialog != 0 && ProgressNesting == 0) {
        // The dialog may already have gone with its owner when the user stopped the run.
        if (IsWindow(ProgressDialog))
            DestroyWindow(ProgressDialog);
        // The thunk goes only after the window, because destroying the dialog still sends messages
        // through it.
        FreeProcInstance(reinterpret_cast<FARPROC>(ProgressProcInstance));
        ProgressProcInstance = nullptr;
        ProgressDialog = 0;
    }
    return 1;
}

// The formatted text is cut to 199 characters. Without a dialog nothing is done and 0 is returned,
// as in the two setters below.
int SetProgressText(int control, const char* format, ...) {
    if (ProgressDialog == 0)
        return 0;
    char text[ProgressTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SetDlgItemText(ProgressDialog, control, text);
    return 1;
}

int SetProgressRange(int n) {
    if (ProgressDialog == 0)
        return 0;
    SendDlgItemMessage(ProgressDialog, IDC_PROGRESS_BAR, ALON_SETRANGE, static_cast<WPARAM>(n), 0);
    return 1;
}

int SetProgressPos(int n) {
    if (ProgressDialog == 0)
        return 0;
    SendDlgItemMessage(ProgressDialog, IDC_PROGRESS_BAR, ALON_SETPOS, static_cast<WPARAM>(n), 0);
    return 1;
}

void ResetProgress() {
    RunState = 1;
    SetProgressPos(0);
}

// Returns 1 when the caller should stop its operation and 0 when it may go on. It takes only
// messages already waiting, so it does not block.
int PumpProgress(int percentage) {
    SetProgressPos(percentage);
    MSG msg;
    // RunState is tested before each message, so a handler that changes it ends the loop and
    // leaves the remaining messages queued.
    while (RunState == 1 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return RunState != 1 ? 1 : 0;
}

int ReportCopyProgress(int32_t copied) {
    // Wide arithmetic: a file beyond 21 MB would overflow the product in 32 bits.
    int64_t percentage = 100;
    // With DoneBytes 30,000,000, copied 2,000,000 and TotalBytes 40,000,000 this gives 80. A total
    // of zero skips the division and shows 100.
    if (TotalBytes > 0)
        percentage = (static_cast<int64_t>(DoneBytes) + copied) * 100 / TotalBytes;
    return PumpProgress(static_cast<int16_t>(percentage));
}

BOOL PRODLGPROC(HWND, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // A newly created dialog clears an earlier stop; a nested OpenProgress creates none and
        // leaves RunState as it is.
        RunState = 1;
        return TRUE;
    case WM_COMMAND:
        // SendMessage returns only when the main window has handled the command, so that is done
        // before PumpProgress tests RunState again.
        if (wParam == IDOK || wParam == IDCANCEL)
            SendMessage(MainWindow, WM_COMMAND, CMD_CANCEL, MAKELPARAM(MSG_STOP_INSTALLATION, 0));
        return FALSE;
    default:
        return FALSE;
    }
}

LRESULT STEXTPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // The paint below covers the whole client area, so erasing first would only cause flicker.
        return 0;
    case WM_SETTEXT:
        // The default procedure stores the text, and WM_PAINT reads it back with GetWindowText, at
        // most 127 characters of it.
        DefWindowProc(hwnd, message, wParam, lParam);
        Repaint(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rect;
        GetClientRect(hwnd, &rect);
        char text[StextTextSize];
        const int length = GetWindowText(hwnd, text, sizeof text);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        ExtTextOut(dc, 0, 0, ETO_OPAQUE, &rect, text, static_cast<UINT>(length), nullptr);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT PROBARPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Range and position live in the window itself, so each bar has its own and can paint
        // before a message sets them.
        SetWindowWord(hwnd, AlonRangeWord, 100);
        SetWindowWord(hwnd, AlonPositionWord, 0);
        return 0;
    case ALON_SETRANGE:
    case ALON_SETPOS: {
        const int index = message == ALON_SETRANGE ? AlonRangeWord : AlonPositionWord;
        // Frequent copy reports often give the same percentage; skipping those avoids needless
        // repainting.
        if (GetWindowWord(hwnd, index) == wParam)
            return 0;
        SetWindowWord(hwnd, index, wParam);
        Repaint(hwnd);
        return 0;
    }
    case ALON_ADVANCE:
        // The sum is kept in 16 bits and may pass the range; PaintBar limits it when drawing.
        SetWindowWord(hwnd, AlonPositionWord,
                      static_cast<WORD>(GetWindowWord(hwnd, AlonPositionWord) + wParam));
        Repaint(hwnd);
        return 0;
    case WM_PAINT:
        PaintBar(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace install
