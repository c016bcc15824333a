// The installer's entry: refuses a second instance, makes the hidden main window, reads
// install.ini and posts the wizard's first command, then runs the only message loop.
#include "installer.h"

#include "common/paths.h"
#include "install_ids.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace install {

const char* InstallStrings[InstallStringCount] = {
    "Install",
    "Korvu Systems Inc.",
    "Korvu Systems Incorporated",
    "Korvu",
    "Install",
    "Install Korvu CD",
    "QLX4.INI",
    "QLX.EXE",
    "C:\\QLX4\\",
    "Korvu",
    "Korvu Purchaser",
    "Quillex",
};

namespace {

// What every run starts from again: the texts the program was built with.
const auto BuiltInStrings = std::to_array(InstallStrings);

} // namespace

HINSTANCE hInstance;
HWND MainWindow;
HWND CurrentPage;
int16_t LanguageOffset;
HACCEL MainAcc;
HCURSOR HourglassCursor;

namespace {

constexpr int ModuleDirectorySize = 256;
constexpr int LineBufferSize = 256;
// The size given to the line reader, which takes at most 253 characters with the line end.
constexpr int LineReadLimit = 254;

BOOL RegisterMainClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_NOCLOSE;
    wc.lpfnWndProc = WIZARDWNDPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "CDhIcon");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszMenuName = "MainMenu";
    wc.lpszClassName = "TESSALY_INST";
    return RegisterClass(&wc) != 0;
}

// Each line keeps storage of its own in moveable global memory for the installer's whole
// run; the handles are never freed.
const char* KeepLine(const char* text) {
    const size_t length = std::strlen(text);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length + 1));
    if (memory == 0)
        return "";
    char* copy = static_cast<char*>(GlobalLock(memory));
    if (copy == nullptr)
        return "";
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

WPARAM FirstCommandFor(int detection, WORD* message) {
    *message = 0;
    switch (detection) {
    case 580:
    case 610:
        return static_cast<WPARAM>(detection);
    case -2:
        *message = MSG_INCOMPLETE_INSTALLATION;
        return CMD_ERROR_EXIT;
    case -3:
        *message = MSG_CD_FILE_NOT_FOUND;
        return CMD_ERROR_EXIT;
    case -4:
        *message = MSG_OTHER_APPLICATION;
        return CMD_ERROR_EXIT;
    default:
        break;
    }
    if (detection < 0) {
        *message = MSG_NO_WINDOWS_DIRECTORY;
        return CMD_ERROR_EXIT;
    }
    return static_cast<WPARAM>(detection);
}

// Lines are taken strictly by position. The last character of what a read yields is dropped,
// normally the line end; a line that does not end in one therefore loses a real character.
// Entries that a short file does not reach keep their built-in defaults. A file whose reading
// fails gives none of its lines: every entry is built-in again, as when there is no file.
int ReadInstallStrings(dos::FILE* file) {
    int read = 0;
    for (int item = 0; item < InstallStringCount; ++item) {
        char line[LineBufferSize];
        if (dos::fgets(line, LineReadLimit, file) == nullptr)
            break;
        const size_t length = std::strlen(line);
        if (length > 0)
            line[length - 1] = '\0';
        InstallStrings[item] = KeepLine(line);
        ++read;
    }
    if (dos::ferror(file)) {
        std::copy(std::begin(BuiltInStrings), std::end(BuiltInStrings), InstallStrings);
        return -1;
    }
    return read;
}

void ResetStartupData() {
    std::copy(std::begin(BuiltInStrings), std::end(BuiltInStrings), InstallStrings);
    hInstance = 0;
    MainWindow = 0;
    CurrentPage = 0;
    LanguageOffset = 0;
    MainAcc = 0;
    HourglassCursor = 0;
}

int INSTALL_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
    if (previous != 0) {
        MessageBox(0, "Already running", "", MB_OK);
        return 0;
    }
    ResetStartupData();
    ResetControllerData();
    ResetPageData();
    ResetConfigData();
    ResetRunData();
    ResetProgressData();
    hInstance = instance;
    if (!RegisterMainClass(instance) || !RegisterProgressClasses())
        return 0;
    MainAcc = LoadAccelerators(instance, "MainAcc");
    HourglassCursor = LoadCursor(0, IDC_WAIT);
    MainWindow = CreateWindow("TESSALY_INST", InstallStrings[WindowCaption],
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                  WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
                              0, 0, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
    if (MainWindow == 0)
        return 0;
    LanguageOffset = 0;

    char path[ModuleDirectorySize];
    if (!GetModuleDirectory(hInstance, path, sizeof path))
        return 0;
    AppendBounded(path, "install.ini", sizeof path);

    WORD message = MSG_CD_FILE_NOT_FOUND;
    WPARAM command = CMD_ERROR_EXIT;
    if (dos::FILE* file = dos::fopen(path, "rt")) {
        const int read = ReadInstallStrings(file);
        dos::fclose(file);
        if (read >= 0)
            command = FirstCommandFor(DetectInstallation(), &message);
    }
    PostMessage(MainWindow, WM_COMMAND, command, MAKELPARAM(message, 0));

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (TranslateAccelerator(MainWindow, MainAcc, &msg))
            continue;
        if (CurrentPage != 0 && IsDialogMessage(CurrentPage, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace install
