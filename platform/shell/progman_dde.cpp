// Program Manager's side of the DDE conversation. The main window is the conversation
// window for every client: each message names its client in wParam, so nothing else is
// needed to tell conversations apart. USER traces the conversation, as it does any other.
#include "shell/progman_state.h"

#include <optional>
#include <string>

namespace progman {

namespace {

constexpr WORD ack_positive = 0x8000;
constexpr WORD ack_negative = 0x0000;

// The name of an atom; a null atom names nothing and matches any name.
std::string atom_name(ATOM atom) {
    if (atom == 0)
        return {};
    char buffer[256] = {};
    GlobalGetAtomName(atom, buffer, sizeof buffer);
    return buffer;
}

bool matches(ATOM atom, const std::string& name) {
    return atom == 0 || lstrcmpi(name.c_str(), dde_name) == 0;
}

LRESULT on_initiate(HWND main, HWND client, ATOM application_atom, ATOM topic_atom) {
    const std::string application = atom_name(application_atom);
    const std::string topic = atom_name(topic_atom);
    if (!matches(application_atom, application) || !matches(topic_atom, topic))
        return 0;
    // The answer carries atoms of its own, which the client owns from then on.
    SendMessage(client, WM_DDE_ACK, main,
                MAKELPARAM(GlobalAddAtom(dde_name), GlobalAddAtom(dde_name)));
    return 0;
}

// The command text of a block, never read past the block's end; none for a handle that is
// no block.
std::optional<std::string> command_text(HGLOBAL commands) {
    const char* text = commands ? static_cast<const char*>(GlobalLock(commands)) : nullptr;
    if (!text)
        return std::nullopt;
    const DWORD size = GlobalSize(commands);
    DWORD length = 0;
    while (length < size && text[length] != '\0')
        ++length;
    std::string copy(text, length);
    GlobalUnlock(commands);
    return copy;
}

LRESULT on_execute(HWND main, HWND client, HGLOBAL commands) {
    ProgramState& p = program();
    const std::optional<std::string> text = command_text(commands);
    shell::ExecuteResult result;
    if (text)
        result = p.groups.execute(*text);
    else
        result = shell::ExecuteResult{false, 0, "no command block"};
    if (result.carried_out > 0) {
        // A change that cannot reach the disk would be gone at the next start: say so.
        if (!save_program_groups())
            result.ok = false;
        rebuild_group_windows();
    }
    PostMessage(client, WM_DDE_ACK, main,
                MAKELPARAM(result.ok ? ack_positive : ack_negative, commands));
    return 0;
}

LRESULT on_terminate(HWND main, HWND client) {
    PostMessage(client, WM_DDE_TERMINATE, main, 0);
    return 0;
}

} // namespace

LRESULT on_dde_message(HWND main, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_INITIATE:
        return on_initiate(main, wParam, LOWORD(lParam), HIWORD(lParam));
    case WM_DDE_EXECUTE:
        return on_execute(main, wParam, HIWORD(lParam));
    case WM_DDE_TERMINATE:
        return on_terminate(main, wParam);
    default:
        return 0;
    }
}

} // namespace progman
