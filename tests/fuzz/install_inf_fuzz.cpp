// Any bytes as the CD's INSTALL.INF, read by both programs that make the Program Manager
// group from it: the installer after an installation, the utility after a restore. They run
// as a task in a headless session and talk to a stand-in partner that checks every command:
// it must fit the program's command buffer, parse as exactly one command (no line of the
// file can add another), and add only items beneath the CD folder. No DDE block is left.
#include "fuzz_machine.h"

#include "dos/file_system.h"
#include "gdi/gdi.h"
#include "installer.h"
#include "kernel/kernel.h"
#include "kestrim.h"
#include "program_group.h"
#include "shell/command_parser.h"
#include "support/scripted_input.h"
#include "user/session.h"
#include "win16/win16.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

// Both programs' conversations are compiled into them, each in its own namespace.
namespace install {
void OnDdeAck(WPARAM sender);
extern HWND DdeClientWindow;
} // namespace install
namespace kestrim {
void OnDdeAck(WPARAM sender);
extern HWND DdeClientWindow;
} // namespace kestrim

namespace {

struct World {
    fuzz::FuzzMachine machine;
    kernel::Kernel kernel{machine.config()};
    gdi::Gdi gdi{640, 480, 16};
    test_support::ScriptedInput input; // nobody plays: no steps
    user::HeadlessFrontEnd front_end;
    user::Session session{kernel, gdi, input, front_end};

    World();
};

World& world() {
    static World instance;
    return instance;
}

// Where the CD's files are: its root, a folder, and a folder so deep that the installer's
// path to the list no longer fits.
const char* const CdFolders[] = {
    "D:\\",
    "D:\\QLXCD",
    ("D:\\LONGPATH\\LONGPATH\\LONGPATH\\LONGPATH\\LONGPATH\\LONGPATH\\LONGPATH\\LONGPATH"
     "\\LONGPATH\\LONGPATH\\LONGPATH\\LONGPATH\\LONGPATH"),
};

enum class Speaker { Installer, Utility };

struct Conversation {
    Speaker speaker = Speaker::Installer;
    std::string cd_folder;
    size_t command_limit = 0; // characters a command may have
};
Conversation g_talk;

LRESULT client_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DDE_ACK) {
        if (g_talk.speaker == Speaker::Installer)
            install::OnDdeAck(wParam);
        else
            kestrim::OnDdeAck(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void check_command(const char* text, size_t block_size) {
    const size_t length = ::strnlen(text, block_size);
    fuzz::check(length < block_size, "a command without its NUL in its block");
    fuzz::check(length <= g_talk.command_limit, "a command longer than the program's buffer");
    const shell::ParseResult parsed = shell::parse_commands({text, length});
    fuzz::check(parsed.ok(), "a command the program built does not parse");
    fuzz::check(parsed.commands.size() == 1, "a line of the file added a command");
    const shell::Command& command = parsed.commands[0];
    if (command.opcode == "AddItem") {
        fuzz::check(command.arguments.size() == 2, "an item without its path and title");
        const std::string& path = command.arguments[0];
        std::string folder = g_talk.cd_folder;
        if (folder.back() == '\\')
            folder.pop_back();
        fuzz::check(path.compare(0, folder.size(), folder) == 0, "an item outside the CD folder");
    }
}

LRESULT partner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_INITIATE: {
        char application[32] = {};
        GlobalGetAtomName(LOWORD(lParam), application, sizeof application);
        if (lstrcmpi(application, "PROGMAN") == 0)
            SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd, lParam);
        return 0;
    }
    case WM_DDE_EXECUTE: {
        const auto block = static_cast<HGLOBAL>(HIWORD(lParam));
        if (const char* text = static_cast<const char*>(GlobalLock(block))) {
            check_command(text, GlobalSize(block));
            GlobalUnlock(block);
        }
        PostMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd, MAKELPARAM(0x8000, block));
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int client_main(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASS wc{};
    wc.hInstance = instance;
    wc.lpfnWndProc = client_proc;
    wc.lpszClassName = "FuzzDdeClient";
    RegisterClass(&wc);
    wc.lpfnWndProc = partner_proc;
    wc.lpszClassName = "FuzzDdePartner";
    RegisterClass(&wc);
    HWND client = CreateWindow("FuzzDdeClient", "", WS_POPUP, 0, 0, 10, 10, 0, 0, instance, 0);
    HWND partner = CreateWindow("FuzzDdePartner", "", WS_POPUP, 0, 0, 10, 10, 0, 0, instance, 0);
    fuzz::check(client != 0 && partner != 0, "the conversation's windows are not made");

    g_talk.speaker = Speaker::Installer;
    g_talk.command_limit = 255;
    install::MainWindow = client;
    std::snprintf(install::InstallConfig.CdRoot, sizeof install::InstallConfig.CdRoot, "%s",
                  g_talk.cd_folder.c_str());
    install::CreateProgramGroup();

    g_talk.speaker = Speaker::Utility;
    g_talk.command_limit = kestrim::DdeCommandSize - 1;
    kestrim::MainDialog = client;
    kestrim::DdeClientWindow = client;
    kestrim::RecreateProgramGroup();

    DestroyWindow(partner);
    DestroyWindow(client);
    UnregisterClass("FuzzDdePartner", instance);
    UnregisterClass("FuzzDdeClient", instance);
    install::MainWindow = 0;
    kestrim::MainDialog = 0;
    return 0;
}

World::World() {
    kernel.modules().add({"FUZZINF", client_main, nullptr, 0});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    // A file system of its own for each input, whose name cache knows no folder of the last.
    dos::FileSystem files(w.machine.config());
    dos::ScopedFileSystem files_scope(files);
    fuzz::InputReader input(data, size);
    g_talk = {};
    g_talk.cd_folder = CdFolders[input.byte() % 3];

    std::string host_folder = g_talk.cd_folder.substr(3);
    for (char& c : host_folder)
        if (c == '\\')
            c = '/';
    w.machine.remove("D");
    w.machine.put("D/" + host_folder + (host_folder.empty() ? "" : "/") + "INSTALL.INF",
                  input.rest());
    w.machine.put("C/WINDOWS/QLX4.INI", "[Install1]\r\nCDROMDrive=" + g_talk.cd_folder + "\r\n");

    const size_t blocks_before = w.kernel.global_heap().block_count();
    fuzz::check(w.session.run_module("FUZZINF", "C:\\FUZZINF.EXE") == 0, "the client did not run");
    fuzz::check(w.kernel.global_heap().block_count() == blocks_before, "a DDE block was left");
    return 0;
}
