// Program Manager's menu commands, from the menu bar, its keys and the Window menu's list of
// groups; and the menu's greyed and checked items, set as a popup opens.
//
//   File     Open          starts the selected item; opens a group icon
//            Delete        the selected item, or the selected group icon or empty group,
//                          once the user says yes
//            Properties... the selected item's description, command line, working directory
//                          and Run Minimized
//            Run...        a command line started as an item's is
//            Exit Windows...  ends every program once the user says OK
//   Options  Minimize on Use, Save Settings on Exit: each checked while on
//   Window   Cascade, Tile, Arrange Icons, then the groups, the active one checked
//   Help     About Program Manager...
//   Ctrl+F6 and Ctrl+Tab go to the next group.
#include "shell/group_windows.h"
#include "shell/progman_ids.h"

namespace progman {

namespace {

void changed_groups() {
    ProgramState& p = program();
    if (!save_program_groups())
        MessageBox(p.main, load_text(IDS_NOT_SAVED).c_str(), load_text(IDS_PROGRAM_MANAGER).c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
    rebuild_group_windows();
}

bool confirmed(HWND main, UINT question, const std::string& name) {
    return MessageBox(main, format_text(question, name).c_str(), load_text(IDS_DELETE).c_str(),
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void open_selection() {
    const std::optional<Selection> s = selection();
    if (!s)
        return;
    const auto& group = program().groups.groups()[s->group];
    if (s->item) {
        const shell::ProgramItem copy = group.items[*s->item];
        start_item(copy);
    } else if (group.window == shell::GroupWindow::Minimized) {
        show_group(s->group, shell::GroupWindow::Normal);
    }
}

void delete_selection(HWND main) {
    ProgramState& p = program();
    const std::optional<Selection> s = selection();
    if (!s) {
        MessageBeep(0);
        return;
    }
    const shell::ProgramGroup& group = p.groups.groups()[s->group];
    if (s->item) {
        if (!confirmed(main, IDS_DELETE_ITEM, group.items[*s->item].title))
            return;
        p.groups.remove_item(s->group, *s->item);
    } else {
        if (!confirmed(main, IDS_DELETE_GROUP, group.name))
            return;
        p.groups.remove_group(s->group);
    }
    changed_groups();
}

void edit_selection(HWND main) {
    const std::optional<Selection> s = selection();
    if (!s || !s->item) {
        MessageBeep(0);
        return;
    }
    properties_dialog(main, s->group, *s->item);
}

// The keyboard goes to the group after the active one, an icon included, round to the first.
void next_group() {
    const std::optional<Selection> s = selection();
    const size_t count = program().groups.groups().size();
    if (count == 0)
        return;
    const size_t next = s ? (s->group + 1) % count : 0;
    program().groups.activate(next);
    focus_group(next);
    update_group_list();
}

void toggle(bool& option) {
    ProgramState& p = program();
    option = !option;
    write_options(p.settings);
    refresh_menu();
}

} // namespace

void on_command(HWND main, UINT command) {
    ProgramState& p = program();
    switch (command) {
    case IDM_OPEN:
        open_selection();
        return;
    case IDM_DELETE:
        delete_selection(main);
        return;
    case IDM_PROPERTIES:
        edit_selection(main);
        return;
    case IDM_RUN:
        run_dialog(main);
        return;
    case IDM_EXIT_WINDOWS:
        ask_to_end_session(main);
        return;
    case IDM_MIN_ON_RUN:
        toggle(p.settings.min_on_run);
        return;
    case IDM_SAVE_SETTINGS:
        toggle(p.settings.save_settings);
        return;
    case IDM_CASCADE:
        cascade_groups();
        return;
    case IDM_TILE:
        tile_groups();
        return;
    case IDM_ARRANGE_ICONS:
        arrange_icons();
        return;
    case IDM_ABOUT:
        about_dialog(main);
        return;
    case IDM_NEXT_GROUP:
        next_group();
        return;
    default:
        break;
    }
    if (command >= IDM_FIRST_GROUP &&
        command - IDM_FIRST_GROUP < static_cast<UINT>(p.groups.groups().size())) {
        const size_t group = command - IDM_FIRST_GROUP;
        p.groups.activate(group);
        if (is_minimized(group))
            show_group(group, shell::GroupWindow::Normal);
        else
            focus_group(group);
        update_group_list();
    }
}

void refresh_menu() {
    const HMENU bar = program().main ? GetMenu(program().main) : 0;
    for (int position : {MENU_FILE, MENU_OPTIONS})
        if (const HMENU popup = GetSubMenu(bar, position))
            update_menu(popup, position);
}

void update_menu(HMENU popup, int position) {
    ProgramState& p = program();
    const HMENU bar = GetMenu(p.main);
    if (!bar || popup != GetSubMenu(bar, position))
        return;
    const std::optional<Selection> s = selection();
    const auto state = [](bool on) { return MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED); };
    const auto mark = [](bool on) { return MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED); };
    switch (position) {
    case MENU_FILE: {
        const bool icon = s && !s->item && is_minimized(s->group);
        EnableMenuItem(popup, IDM_OPEN, state(s && (s->item || icon)));
        EnableMenuItem(popup, IDM_DELETE, state(s.has_value()));
        EnableMenuItem(popup, IDM_PROPERTIES, state(s && s->item));
        break;
    }
    case MENU_OPTIONS:
        CheckMenuItem(popup, IDM_MIN_ON_RUN, mark(p.settings.min_on_run));
        CheckMenuItem(popup, IDM_SAVE_SETTINGS, mark(p.settings.save_settings));
        break;
    case MENU_WINDOW:
        update_group_list();
        break;
    default:
        break;
    }
}

} // namespace progman
