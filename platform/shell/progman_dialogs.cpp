// The dialogs of Program Manager's File and Help menus: Run, Program Item Properties and
// About. Browse... and Change Icon... are left out: a command line is typed.
#include "shell/group_windows.h"
#include "shell/names.h"
#include "shell/progman_ids.h"

#include <algorithm>

namespace progman {

namespace {

constexpr int command_size = 256;
constexpr int title_size = 64;
constexpr int directory_size = 128;

std::string item_text(HWND dialog, int id, int size) {
    std::string text(static_cast<size_t>(size), '\0');
    text.resize(static_cast<size_t>(GetDlgItemText(dialog, id, text.data(), size)));
    return text;
}

// A command line left blank keeps the dialog up, with a beep and the field to fill in focus.
bool kept_for_blank(HWND dialog, int field, const std::string& text) {
    if (text.find_first_not_of(" \t") != std::string::npos)
        return false;
    MessageBeep(0);
    SetFocus(GetDlgItem(dialog, field));
    return true;
}

// What the Run dialog was given: a command line and whether it starts minimised.
shell::ProgramItem g_run;

BOOL run_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dialog, IDC_RUN_COMMAND, EM_LIMITTEXT, command_size - 1, 0);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            g_run = shell::ProgramItem{};
            g_run.command_line = item_text(dialog, IDC_RUN_COMMAND, command_size);
            g_run.minimize = IsDlgButtonChecked(dialog, IDC_RUN_MINIMIZED) == BST_CHECKED;
            if (kept_for_blank(dialog, IDC_RUN_COMMAND, g_run.command_line))
                return TRUE;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The item the Properties dialog works on, and what it became.
struct Edit {
    std::string group_name;
    shell::ProgramItem original;
    shell::ProgramItem changed;
    std::vector<shell::ProgramItem> none;
};
Edit g_edit;

BOOL properties_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const shell::ProgramItem& item = g_edit.changed;
        SendDlgItemMessage(dialog, IDC_DESCRIPTION, EM_LIMITTEXT, title_size - 1, 0);
        SendDlgItemMessage(dialog, IDC_COMMAND, EM_LIMITTEXT, command_size - 1, 0);
        SendDlgItemMessage(dialog, IDC_DIRECTORY, EM_LIMITTEXT, directory_size - 1, 0);
        SetDlgItemText(dialog, IDC_DESCRIPTION, item.title.c_str());
        SetDlgItemText(dialog, IDC_COMMAND, item.command_line.c_str());
        SetDlgItemText(dialog, IDC_DIRECTORY, item.default_directory.c_str());
        CheckDlgButton(dialog, IDC_MINIMIZED, item.minimize ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK) {
            shell::ProgramItem& item = g_edit.changed;
            item.title = item_text(dialog, IDC_DESCRIPTION, title_size);
            item.command_line = item_text(dialog, IDC_COMMAND, command_size);
            item.default_directory = item_text(dialog, IDC_DIRECTORY, directory_size);
            item.minimize = IsDlgButtonChecked(dialog, IDC_MINIMIZED) == BST_CHECKED;
            if (kept_for_blank(dialog, IDC_COMMAND, item.command_line))
                return TRUE;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL about_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

void run_dialog(HWND main) {
    ProgramState& p = program();
    if (DialogBox(p.instance, MAKEINTRESOURCE(IDD_RUN), main, run_proc) != IDOK)
        return;
    // The command starts the way an item's does, after the dialog has gone.
    const shell::ProgramItem item = g_run;
    start_item(item);
}

void properties_dialog(HWND main, size_t group, size_t item) {
    ProgramState& p = program();
    const auto& groups = p.groups.groups();
    if (group >= groups.size() || item >= groups[group].items.size())
        return;
    g_edit = Edit{groups[group].name, groups[group].items[item], groups[group].items[item], {}};
    if (DialogBox(p.instance, MAKEINTRESOURCE(IDD_PROPERTIES), main, properties_proc) != IDOK)
        return;
    // The groups may have changed while the dialog was open (another program's commands):
    // the item is found again by its group's name and its old form.
    const auto at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
        return shell::same_name(g.name, g_edit.group_name);
    });
    const auto& items = at == groups.end() ? g_edit.none : at->items;
    const auto old = std::find(items.begin(), items.end(), g_edit.original);
    if (old == items.end() ||
        !p.groups.replace_item(static_cast<size_t>(at - groups.begin()),
                               static_cast<size_t>(old - items.begin()), g_edit.changed)) {
        MessageBeep(0);
        return;
    }
    if (!save_program_groups())
        MessageBox(main, load_text(IDS_NOT_SAVED).c_str(), load_text(IDS_PROGRAM_MANAGER).c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
    rebuild_group_windows();
}

void about_dialog(HWND main) {
    DialogBox(program().instance, MAKEINTRESOURCE(IDD_ABOUT), main, about_proc);
}

} // namespace progman
