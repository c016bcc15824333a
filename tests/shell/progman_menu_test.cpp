// Program Manager's menu commands as the menu bar and its keys send them: Run and Properties
// with their dialogs, Delete, Exit Windows, the Window menu's groups and arrangements, and
// Minimize on Use; and what reaches the group files and PROGMAN.INI.
#include "progman_fixture.h"

#include "shell/progman_ids.h"

#include <cstdlib>

namespace {

using progman_test::ProgmanFixture;

class ProgmanMenuTest : public ProgmanFixture {};

// What the Run dialog starts, through the same path as an item: a program, a document
// through WIN.INI's association, or a message when it cannot be started.
struct RunCase {
    const char* name;
    const char* command;
    bool minimized;
    const char* window;  // the window that shows, null when a message box says why not
    const char* message; // the message box's text otherwise
    const char* exec;    // the trace's exec line
};

TEST_F(ProgmanMenuTest, RunStartsWhatItNamesAsAnItemWould) {
    put("C/NOTES.TXT", "notes\r\n");
    put("D/FREE/PC/README.WRI", "instructions\r\n");
    put("C/PICTURE.XYZ", "a picture");
    const RunCase cases[] = {
        {"a program", "D:\\QLX.EXE", false, "Korvu Purchaser", nullptr,
         "exec \"D:\\\\QLX.EXE\" 1 -> "},
        {"a program run minimised", "D:\\QLX.EXE", true, "Korvu Purchaser", nullptr,
         "exec \"D:\\\\QLX.EXE\" 7 -> "},
        {"a document of Write's", "D:\\FREE\\PC\\README.WRI", false, "Write - README.WRI", nullptr,
         "exec \"write.exe D:\\\\FREE\\\\PC\\\\README.WRI\" 1 -> "},
        {"a text file", "C:\\NOTES.TXT", false, "Notepad - NOTES.TXT", nullptr,
         "exec \"notepad.exe C:\\\\NOTES.TXT\" 1 -> "},
        {"a document of no program", "C:\\PICTURE.XYZ", false, nullptr,
         "Cannot start \"C:\\PICTURE.XYZ\": the file is not a program.",
         "exec \"C:\\\\PICTURE.XYZ\" 1 -> 11"},
        {"a missing program", "C:\\NONE.EXE", false, nullptr,
         "Cannot start \"C:\\NONE.EXE\": the file was not found.",
         "exec \"C:\\\\NONE.EXE\" 1 -> 2"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_trace.clear();
        std::string caption, message;
        HWND started = 0;
        then_command(IDM_RUN);
        then_do([&] {
            const HWND dialog = user::active_target();
            caption = caption_of(dialog);
            SetDlgItemText(dialog, IDC_RUN_COMMAND, c.command);
            CheckDlgButton(dialog, IDC_RUN_MINIMIZED, c.minimized ? BST_CHECKED : BST_UNCHECKED);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        if (c.window) {
            then_do([&] {
                started = FindWindow(nullptr, c.window);
                PostMessage(started, WM_CLOSE, 0, 0);
            });
        } else {
            then_answer(&message, IDOK);
        }
        then_close_progman();
        EXPECT_EQ(run_progman(), 0);
        EXPECT_EQ(caption, "Run");
        if (c.window) {
            EXPECT_NE(started, 0);
        } else {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_NE(trace_text().find(c.exec), std::string::npos) << trace_text();
        EXPECT_TRUE(m_input.empty());
        m_input.clear();
    }
}

TEST_F(ProgmanMenuTest, RunWithNothingTypedStaysOpen) {
    groups({});
    bool still_open = false;
    then_command(IDM_RUN);
    then_do([] { PostMessage(user::active_target(), WM_COMMAND, IDOK, 0); });
    then_do([&] {
        still_open = caption_of(user::active_target()) == "Run";
        PostMessage(user::active_target(), WM_COMMAND, IDCANCEL, 0);
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(traced("beep")) << trace_text();
}

// Properties shows the selected item and saves what OK leaves in it; Cancel changes nothing.
TEST_F(ProgmanMenuTest, PropertiesEditTheSelectedItemAndSaveItsGroup) {
    groups({{"Quillex", {"Instructions=D:\\FREE\\PC\\README.WRI", "Korvu Purchaser=D:\\QLX.EXE"}}});
    struct Shown {
        std::string description, command, directory;
        UINT minimized = 0;
    } shown;
    std::string after_cancel;
    // The second item selected, as a click on it does.
    then_do([] { SetFocus(progman::find_item("Korvu Purchaser")); });
    then_command(IDM_PROPERTIES);
    then_do([] {
        const HWND dialog = user::active_target();
        SetDlgItemText(dialog, IDC_DESCRIPTION, "Changed");
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    then_do([&] { after_cancel = get("C/WINDOWS/QUILLEX.GRP"); });
    then_command(IDM_PROPERTIES);
    then_do([&] {
        const HWND dialog = user::active_target();
        shown = {item_text(dialog, IDC_DESCRIPTION), item_text(dialog, IDC_COMMAND),
                 item_text(dialog, IDC_DIRECTORY), IsDlgButtonChecked(dialog, IDC_MINIMIZED)};
        SetDlgItemText(dialog, IDC_DESCRIPTION, "Purchaser");
        SetDlgItemText(dialog, IDC_COMMAND, "D:\\QLX.EXE /order");
        SetDlgItemText(dialog, IDC_DIRECTORY, "C:\\QLX4");
        CheckDlgButton(dialog, IDC_MINIMIZED, BST_CHECKED);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    HWND renamed = 0;
    then_do([&] { renamed = progman::find_item("Purchaser"); });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_EQ(shown.description, "Korvu Purchaser");
    EXPECT_EQ(shown.command, "D:\\QLX.EXE");
    EXPECT_EQ(shown.directory, "");
    EXPECT_EQ(shown.minimized, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_NE(after_cancel.find("Title=Korvu Purchaser\r\n"), std::string::npos) << after_cancel;
    EXPECT_NE(renamed, 0) << "the group window shows the new description";
    const std::string file = get("C/WINDOWS/QUILLEX.GRP");
    for (const char* line : {"Title=Purchaser\r\n", "Command=D:\\QLX.EXE /order\r\n",
                             "Directory=C:\\QLX4\r\n", "Minimize=1\r\n", "Title=Instructions\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
}

// Delete asks first: No keeps the item, Yes takes it out of the group and its file; a group
// icon selected is the group itself.
TEST_F(ProgmanMenuTest, DeleteAsksFirst) {
    groups({{"Quillex", {"Instructions=D:\\FREE\\PC\\README.WRI", "Korvu Purchaser=D:\\QLX.EXE"}},
            {"Games:minimized", {"Solo=C:\\SOLO.EXE"}}});
    std::string kept_question, item_question, group_question;
    then_command(IDM_DELETE);
    then_answer(&kept_question, IDNO);
    then_command(IDM_DELETE);
    then_answer(&item_question, IDYES);
    then_do([] { SetFocus(group_window("Games")); }); // a click on its icon
    then_command(IDM_DELETE);
    then_answer(&group_question, IDYES);
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_EQ(kept_question, "Are you sure you want to delete the item 'Instructions'?");
    EXPECT_EQ(item_question, kept_question);
    EXPECT_EQ(group_question, "Are you sure you want to delete the group 'Games'?");
    const std::string file = get("C/WINDOWS/QUILLEX.GRP");
    EXPECT_EQ(file.find("Instructions"), std::string::npos) << file;
    EXPECT_NE(file.find("Title=Korvu Purchaser"), std::string::npos) << file;
    EXPECT_FALSE(host_exists("C/WINDOWS/GAMES.GRP"));
    EXPECT_EQ(get("C/WINDOWS/PROGMAN.INI").find("GAMES.GRP"), std::string::npos);
}

TEST_F(ProgmanMenuTest, ExitWindowsAsksAndEndsEveryProgram) {
    groups({{"Quillex", {"Korvu Purchaser=D:\\QLX.EXE"}}});
    std::string question, caption;
    bool purchaser_after_cancel = false;
    then_event(session_test::start_event("D:\\QLX.EXE"));
    then_do([] { PostMessage(progman::main_window(), WM_COMMAND, IDM_EXIT_WINDOWS, 0); });
    then_do([&] {
        caption = caption_of(user::active_target());
        PostMessage(user::active_target(), WM_COMMAND, IDCANCEL, 0);
    });
    then_do([&] {
        purchaser_after_cancel = FindWindow("KorvuPurchaser", nullptr) != 0;
        PostMessage(progman::main_window(), WM_COMMAND, IDM_EXIT_WINDOWS, 0);
    });
    then_answer(&question, IDOK);
    EXPECT_EQ(run_progman(), std::nullopt) << "the session ended under it";
    EXPECT_EQ(caption, "Program Manager");
    EXPECT_EQ(question, "This will end your Windows session.");
    EXPECT_TRUE(purchaser_after_cancel);
    EXPECT_TRUE(m_input.empty());
    EXPECT_TRUE(m_session->ended());
}

// The Window menu lists the groups, the active one checked; choosing one gives it the
// keyboard, and an icon opens.
TEST_F(ProgmanMenuTest, TheWindowMenuListsTheGroups) {
    groups({{"Quillex", {"Instructions=D:\\FREE\\PC\\README.WRI"}},
            {"Games:minimized", {"Solo=C:\\SOLO.EXE"}}});
    std::vector<std::string> entries;
    std::string focus;
    bool opened = false;
    then_do([&] {
        const HMENU window = GetSubMenu(GetMenu(progman::main_window()), 2);
        char text[64];
        for (int i = 0; i < GetMenuItemCount(window); ++i)
            entries.push_back(
                GetMenuString(window, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION)
                    ? text
                    : "-");
    });
    then_command(IDM_FIRST_GROUP + 1);
    then_do([&] {
        opened = IsWindowVisible(progman::find_item("Solo"));
        focus = caption_of(GetFocus());
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_EQ(entries, (std::vector<std::string>{"&Cascade\tShift+F5", "&Tile\tShift+F4",
                                                 "&Arrange Icons", "-", "&1 Quillex", "&2 Games"}));
    EXPECT_TRUE(opened);
    EXPECT_EQ(focus, "Solo");
    EXPECT_NE(get("C/WINDOWS/GAMES.GRP").find("Window=normal"), std::string::npos)
        << "kept on exit";
}

// A group's caption buttons and system menu reach it as system commands: Minimize and Close
// make it an icon along the bottom, Maximize fills Program Manager and names it in the caption.
TEST_F(ProgmanMenuTest, SystemCommandsChangeAGroupsWindow) {
    struct Case {
        UINT command;
        const char* file_state;
        bool icon;
        bool fills;
        const char* caption;
    } cases[] = {
        {SC_MINIMIZE, "minimized", true, false, "Program Manager"},
        {SC_CLOSE, "minimized", true, false, "Program Manager"},
        {SC_MAXIMIZE, "maximized", false, true, "Program Manager - [Quillex]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_state);
        groups({{"Quillex", {"Instructions=D:\\FREE\\PC\\README.WRI"}}, {"Other", {"X=X.EXE"}}});
        RECT rect{}, client{}, inside{};
        std::string caption;
        bool items_shown = false;
        then_do([&] { SendMessage(group_window("Quillex"), WM_SYSCOMMAND, c.command, 0); });
        then_do([&] {
            const HWND group = group_window("Quillex");
            rect = client_rect_of(group);
            // The group's client area in Program Manager's.
            GetClientRect(group, &inside);
            MapWindowPoints(group, progman::main_window(), reinterpret_cast<POINT*>(&inside), 2);
            GetClientRect(progman::main_window(), &client);
            caption = caption_of(progman::main_window());
            items_shown = IsWindowVisible(progman::find_item("Instructions"));
        });
        then_close_progman();
        EXPECT_EQ(run_progman(), 0);
        EXPECT_EQ(c.icon, rect.bottom - rect.top == 32 && rect.right - rect.left == 32);
        if (c.icon) {
            EXPECT_GT(rect.top, client.bottom - 80) << "along the bottom";
        }
        EXPECT_EQ(items_shown, !c.icon);
        // Maximised, only the group's client area shows: its frame and caption lie outside.
        EXPECT_EQ(c.fills, inside.left == 0 && inside.top == 0 && inside.right == client.right &&
                               rect.left < 0 && rect.top < 0 && rect.right > client.right);
        EXPECT_EQ(caption, c.caption);
        EXPECT_NE(get("C/WINDOWS/QUILLEX.GRP").find(std::string("Window=") + c.file_state),
                  std::string::npos);
        m_input.clear();
    }
}

// Tile puts the open groups side by side, Cascade down and to the right of each other with the
// active one in front; each then has a place of its own, kept in its file.
TEST_F(ProgmanMenuTest, TileAndCascadeArrangeTheOpenGroups) {
    groups({{"A", {"X=X.EXE"}}, {"B", {"Y=Y.EXE"}}, {"C", {"Z=Z.EXE"}}});
    std::vector<RECT> tiled, cascaded;
    std::string front;
    auto note = [](std::vector<RECT>& into) {
        for (const char* name : {"A", "B", "C"})
            into.push_back(client_rect_of(group_window(name)));
    };
    then_do([] { SetFocus(progman::find_item("Y")); }); // B is the active group
    then_command(IDM_TILE);
    then_do([&] { note(tiled); });
    then_command(IDM_CASCADE);
    then_do([&] {
        note(cascaded);
        front = caption_of(GetWindow(progman::main_window(), GW_CHILD));
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    ASSERT_EQ(tiled.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j) {
            RECT overlap;
            EXPECT_FALSE(IntersectRect(&overlap, &tiled[i], &tiled[j])) << i << " and " << j;
        }
    ASSERT_EQ(cascaded.size(), 3u);
    // The active one last, in front: C, then A a step down and right, then B.
    EXPECT_GT(cascaded[1].top, cascaded[0].top);
    EXPECT_GT(cascaded[0].top, cascaded[2].top);
    EXPECT_EQ(cascaded[1].left - cascaded[0].left, cascaded[0].left - cascaded[2].left);
    EXPECT_EQ(cascaded[1].top - cascaded[0].top, cascaded[1].left - cascaded[0].left);
    EXPECT_EQ(front, "B");
    EXPECT_NE(get("C/WINDOWS/B.GRP").find("Placement="), std::string::npos);
}

// Minimize on Use puts Program Manager away while the program it started runs; the option
// is kept in PROGMAN.INI as it changes.
TEST_F(ProgmanMenuTest, MinimizeOnUse) {
    groups({{"Quillex", {"Korvu Purchaser=D:\\QLX.EXE"}}});
    bool iconic_while_running = true;
    std::string ini_after_on;
    then_command(IDM_MIN_ON_RUN);
    then_do([&] { ini_after_on = get("C/WINDOWS/PROGMAN.INI"); });
    then_command(IDM_OPEN);
    then_do([&] {
        iconic_while_running = IsIconic(progman::main_window());
        PostMessage(FindWindow("KorvuPurchaser", nullptr), WM_CLOSE, 0, 0);
    });
    then_do([] { ShowWindow(progman::main_window(), SW_RESTORE); });
    then_command(IDM_MIN_ON_RUN);
    then_command(IDM_OPEN);
    then_do([&] {
        EXPECT_FALSE(IsIconic(progman::main_window())) << "the option is off again";
        PostMessage(FindWindow("KorvuPurchaser", nullptr), WM_CLOSE, 0, 0);
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_TRUE(iconic_while_running);
    EXPECT_NE(ini_after_on.find("MinOnRun=1\r\n"), std::string::npos) << ini_after_on;
    EXPECT_NE(get("C/WINDOWS/PROGMAN.INI").find("MinOnRun=0\r\n"), std::string::npos);
}

// The Task List comes up in the middle of the screen, not where its dialog template puts it.
TEST_F(ProgmanMenuTest, TheTaskListOpensInTheMiddleOfTheScreen) {
    groups({{"Quillex", {"X=X.EXE"}}});
    RECT shown{};
    std::string caption;
    then_do([] { PostMessage(progman::main_window(), WM_SYSCOMMAND, SC_TASKLIST, 0); });
    then_do([&] {
        const HWND task_list = user::active_target();
        caption = caption_of(task_list);
        GetWindowRect(task_list, &shown);
        PostMessage(task_list, WM_COMMAND, IDCANCEL, 0);
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_EQ(caption, "Task List");
    EXPECT_GT(shown.right - shown.left, 0);
    // Centred to the pixel, or half a pixel off for an odd size.
    EXPECT_LE(std::abs((shown.left + shown.right) - 640), 1) << shown.left << ".." << shown.right;
    EXPECT_LE(std::abs((shown.top + shown.bottom) - 480), 1) << shown.top << ".." << shown.bottom;
}

} // namespace

namespace {

// Program Manager's own place comes from PROGMAN.INI's Window= and, with Save Settings on
// Exit on, goes back there when Windows ends, with the group windows' places in their files;
// with it off, the files stay as they were.
struct SettingsCase {
    const char* name;
    const char* settings; // PROGMAN.INI's [Settings] lines at start
    RECT at_start;        // the main window's rectangle once it shows
    bool maximized;       // whether it shows maximised
    bool saves;           // whether moving it and a group is written at the end
};

constexpr RECT fallback{40, 30, 600, 450}; // an eighth of the screen in from each side

const SettingsCase settings_cases[] = {
    {"NoSettings", "", fallback, false, true},
    {"APlace", "Window=20 30 420 330 1\r\n", {20, 30, 420, 330}, false, true},
    {"Maximized", "Window=20 30 420 330 3\r\n", {20, 30, 420, 330}, true, true},
    {"NotFourNumbers", "Window=20 30 420\r\n", fallback, false, true},
    {"AnEmptyRectangle", "Window=20 30 20 330 1\r\n", fallback, false, true},
    {"NotSaved", "Window=20 30 420 330 1\r\nSaveSettings=0\r\n", {20, 30, 420, 330}, false, false},
};

class ProgmanSettingsTest : public ProgmanFixture,
                            public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(ProgmanSettingsTest, KeepTheWindowsPlaces) {
    const SettingsCase& c = GetParam();
    groups({{"Tools", {"Alpha=D:\\QLX.EXE"}}}, c.settings);
    const std::string ini_before = get("C/WINDOWS/PROGMAN.INI");
    const std::string group_before = get("C/WINDOWS/TOOLS.GRP");
    RECT shown{};
    bool zoomed = false;
    then_do([&] {
        const HWND main = progman::main_window();
        zoomed = IsZoomed(main);
        if (zoomed)
            ShowWindow(main, SW_RESTORE);
        GetWindowRect(main, &shown);
        SetWindowPos(main, 0, 50, 60, 350, 250, SWP_NOZORDER);
        SetWindowPos(group_window("Tools"), 0, 5, 6, 200, 100, SWP_NOZORDER);
    });
    then_command(IDM_EXIT_WINDOWS);
    then_answer(nullptr, IDOK);
    run_progman();
    EXPECT_TRUE(m_session->ended());
    EXPECT_EQ(zoomed, c.maximized);
    EXPECT_EQ(shown.left, c.at_start.left);
    EXPECT_EQ(shown.top, c.at_start.top);
    EXPECT_EQ(shown.right, c.at_start.right);
    EXPECT_EQ(shown.bottom, c.at_start.bottom);
    const std::string ini = get("C/WINDOWS/PROGMAN.INI");
    const std::string group = get("C/WINDOWS/TOOLS.GRP");
    if (c.saves) {
        EXPECT_NE(ini.find("Window=50 60 400 310 1\r\n"), std::string::npos) << ini;
        EXPECT_NE(group.find("Placement=5,6,205,106\r\n"), std::string::npos) << group;
    } else {
        EXPECT_EQ(ini, ini_before);
        EXPECT_EQ(group, group_before);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ProgmanSettingsTest, ::testing::ValuesIn(settings_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
