#include "utility_session.h"

#include "kestrim.h"
#include "rc/compiled_resources.h"

QUILLEX_RESOURCES(kestrim);

namespace utility_test {

void UtilitySession::SetUp() {
    MachineFixture::SetUp();
    ProgmanCommands().clear();
    ProgmanOnNextCommand() = nullptr;
    m_kernel->modules().add({"KESTRIM", kestrim::KESTRIM_WinMain, quillex_resources_kestrim,
                             quillex_resources_kestrim_size});
    m_session = std::make_unique<user::Session>(*m_kernel, m_gdi, m_script, m_front);
    register_progman_class();
}

void UtilitySession::TearDown() {
    // The session was built on the kernel of the base fixture, so it has to go before that is
    // taken down.
    m_session.reset();
    MachineFixture::TearDown();
}

std::optional<int> UtilitySession::run() {
    auto code = m_session->run_module("KESTRIM", "D:\\KESTRIM.EXE");
    // If the utility ended early, its remaining checks would be skipped and the test would pass
    // unnoticed; the two counts catch that. Both return to 0 so that a test can run the utility
    // again.
    EXPECT_EQ(*m_checks_run, m_checks_given) << "the utility ended before every check ran";
    m_checks_given = 0;
    *m_checks_run = 0;
    return code;
}

void UtilitySession::check(std::function<void(HWND)> action) {
    ++m_checks_given;
    m_script.look(
        [action = std::move(action), ran = m_checks_run]() -> std::optional<user::InputEvent> {
            ++*ran;
            action(user::active_target());
            return std::nullopt;
        });
}

// The control is looked up when the entry is played, as its dialog need not exist when the click
// is queued. The release reuses the point of the press through shared memory, whatever window is
// active by then.
void UtilitySession::click(int control_id) {
    auto point = std::make_shared<POINT>();
    m_script.look([point, control_id]() -> std::optional<user::InputEvent> {
        HWND control = GetDlgItem(user::active_target(), control_id);
        EXPECT_NE(control, 0) << "no control " << control_id;
        *point = user::window_center(control);
        return user::mouse_event(user::InputKind::MouseDown, *point);
    });
    m_script.look([point]() -> std::optional<user::InputEvent> {
        return user::mouse_event(user::InputKind::MouseUp, *point);
    });
}

void UtilitySession::key(int virtual_key) {
    m_script.look([virtual_key]() -> std::optional<user::InputEvent> {
        return user::key_event(user::InputKind::KeyDown, virtual_key);
    });
    m_script.look([virtual_key]() -> std::optional<user::InputEvent> {
        return user::key_event(user::InputKind::KeyUp, virtual_key);
    });
}

void UtilitySession::type(const std::string& text) {
    for (char c : text) {
        // The virtual key of a letter is its upper-case code, so 'a' (97) gives 65, while the
        // character itself travels separately and keeps its case.
        const int vk = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
        m_script.look([vk, c]() -> std::optional<user::InputEvent> {
            return user::key_event(user::InputKind::KeyDown, vk, 0, c);
        });
        m_script.look([vk]() -> std::optional<user::InputEvent> {
            return user::key_event(user::InputKind::KeyUp, vk);
        });
    }
}

void UtilitySession::fill(int control_id, const std::string& text) {
    check([control_id](HWND dialog) {
        SetFocus(GetDlgItem(dialog, control_id));
        // Selects the whole text, so that the first typed character replaces what the field
        // offers.
        SendDlgItemMessage(dialog, control_id, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    });
    type(text);
}

std::string UtilitySession::caption(HWND window) {
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

std::string UtilitySession::item(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The settings are appended right after the [Settings] header, so they must be whole lines with
// their line ends.
void UtilitySession::install(const std::string& settings) {
    put("C/WINDOWS/QLX4.INI", "[SetupInfo]\r\nPrinterFonts=C:\\PSFONTS\r\n[Install1]\r\n"
                              "Working=C:\\QLX4\r\nCDROMDrive=D:\\\r\n[Settings]\r\n" +
                                  settings);
    put("C/QLX4/PURCHASE.FIL", "records");
    put("C/QLX4/PEND/ORDER1.DAT", "order");
    folder("C/QLX4/PREV");
}

namespace {

// Answers the initiate for "PROGMAN" by sending its acknowledgement, and every command by
// posting a positive one, keeping the command's text.
LRESULT ProgmanProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_INITIATE: {
        char application[32] = {};
        GlobalGetAtomName(LOWORD(lParam), application, sizeof application);
        // An initiate for another application gets no answer.
        if (lstrcmpi(application, "PROGMAN") == 0)
            SendMessage(wParam, WM_DDE_ACK, hwnd, lParam);
        return 0;
    }
    case WM_DDE_EXECUTE: {
        const HGLOBAL block = HIWORD(lParam);
        if (const char* text = static_cast<const char*>(GlobalLock(block))) {
            ProgmanCommands().push_back(text);
            GlobalUnlock(block);
        }
        // The hook is taken out and cleared before it is called, so it runs once even if it causes
        // further commands.
        if (auto hook = std::move(ProgmanOnNextCommand())) {
            ProgmanOnNextCommand() = nullptr;
            hook();
        }
        // Posted after the hook, so the sender is still waiting while the hook runs. The block
        // goes back with the answer.
        PostMessage(wParam, WM_DDE_ACK, hwnd, MAKELPARAM(0x8000, block));
        return 0;
    }
    case WM_DDE_TERMINATE:
        PostMessage(wParam, WM_DDE_TERMINATE, hwnd, 0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void UtilitySession::register_progman_class() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ProgmanProc;
    wc.lpszClassName = "ProgmanStandIn";
    RegisterClass(&wc);
}

std::function<void()>& ProgmanOnNextCommand() {
    static std::function<void()> hook;
    return hook;
}

std::vector<std::string>& ProgmanCommands() {
    static std::vector<std::string> commands;
    return commands;
}

// Creates the window from a queued check, so it appears at this point of the script, with the
// utility already running.
void UtilitySession::start_progman_later() {
    check([](HWND) {
        EXPECT_NE(CreateWindow("ProgmanStandIn", "Program Manager", WS_POPUP, 0, 0, 10, 10, 0, 0, 0,
                               nullptr),
                  0);
    });
}

} // namespace utility_test
