// The window, the reading of the document and the message loop of Write and Notepad.
#include "document_viewer.h"

#include "document_viewer_ids.h"
#include "win16/dos.h"
#include "win16/resource.h"

#include <string>
#include <string_view>

namespace standins {

namespace {

constexpr int edit_id = 1;
constexpr int word_font = 0; // the window's font, 0 for the system font
// The face each viewer class shows its documents in, kept for the window being made.
const char* g_face = nullptr;
// The most an edit control holds: its text and the NUL after it fill one 64 KB segment.
constexpr size_t max_document_size = 0xFFFF - 1;

std::string load_text(HINSTANCE instance, UINT id) {
    char text[256] = {};
    LoadString(instance, id, text, sizeof text);
    return text;
}

// A text resource with one %s, filled.
std::string format_text(HINSTANCE instance, UINT id, const std::string& value) {
    const std::string format = load_text(instance, id);
    char text[1100] = {};
    wsprintf(text, format.c_str(), value.c_str());
    return text;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The name a caption shows: the path's last part, in capitals as DOS keeps names.
std::string file_part(std::string_view path) {
    const size_t cut = path.find_last_of("\\/:");
    std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
    AnsiUpper(name.data());
    return name;
}

// The document's text as the edit shows it: a line that ends in a bare LF ends in CR LF, and
// a NUL, which would end the edit's text, is a blank. False when it cannot be read; *cut when
// it holds more than an edit does, of which the start is kept.
bool read_document(const std::string& path, std::string* text, bool* cut) {
    const int handle = dos::open(path.c_str(), dos::OPEN_READ | dos::OPEN_BINARY);
    if (handle < 0)
        return false;
    std::string bytes;
    char chunk[4096];
    int n = 0;
    while ((n = dos::read(handle, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(n));
    dos::close(handle);
    if (n < 0)
        return false;
    text->clear();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            *text += '\r';
        *text += c == '\0' ? ' ' : c;
    }
    *cut = text->size() > max_document_size;
    if (*cut)
        text->resize(max_document_size);
    return true;
}

LRESULT viewer_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const auto instance = static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
        const HWND edit = CreateWindow(
            "edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, 0, 0,
            hwnd, static_cast<HMENU>(edit_id), instance, nullptr);
        if (!edit)
            return -1;
        if (g_face) {
            const HFONT font =
                CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, g_face);
            SetWindowWord(hwnd, word_font, font);
            SendMessage(edit, WM_SETFONT, font, MAKELPARAM(FALSE, 0));
        }
        return 0;
    }
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            MoveWindow(GetDlgItem(hwnd, edit_id), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(GetDlgItem(hwnd, edit_id));
        return 0;
    case WM_COMMAND:
        if (wParam == IDM_EXIT) {
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_DESTROY:
        if (const HFONT font = GetWindowWord(hwnd, word_font))
            DeleteObject(font);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

int run_document_viewer(const DocumentViewer& viewer, HINSTANCE instance, LPSTR command_line,
                        int show) {
    WNDCLASS wc{};
    wc.lpfnWndProc = viewer_proc;
    wc.cbWndExtra = 2;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "ViewerIcon");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = "ViewerMenu";
    wc.lpszClassName = viewer.class_name;
    // Another copy of the program may have registered the class already.
    WNDCLASS existing{};
    if (!RegisterClass(&wc) && !GetClassInfo(instance, viewer.class_name, &existing))
        return 1;

    const std::string program = load_text(instance, IDS_PROGRAM);
    std::string path(trimmed(command_line ? command_line : ""));
    std::string text;
    bool cut = false;
    if (!path.empty() && !read_document(path, &text, &cut)) {
        MessageBox(0, format_text(instance, IDS_CANNOT_OPEN, path).c_str(), program.c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
        path.clear();
    }
    const std::string caption =
        program + " - " + (path.empty() ? load_text(instance, IDS_UNTITLED) : file_part(path));
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    g_face = viewer.face;
    const HWND hwnd =
        CreateWindow(viewer.class_name, caption.c_str(), WS_OVERLAPPEDWINDOW, width / 8,
                     height / 10, width * 3 / 4, height * 3 / 4, 0, 0, instance, nullptr);
    if (!hwnd)
        return 1;
    SetDlgItemText(hwnd, edit_id, text.c_str());
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    if (cut)
        MessageBox(hwnd, format_text(instance, IDS_TOO_LARGE, file_part(path)).c_str(),
                   program.c_str(), MB_OK | MB_ICONINFORMATION);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace standins
