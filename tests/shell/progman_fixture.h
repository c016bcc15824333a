// Program Manager in a session on a machine with the Windows directory's programs and WIN.INI
// of a fresh machine, the CD's purchaser and type browser, and groups written by the test: the
// steps work its menu as its commands, and its dialogs and message boxes as a user answers.
#pragma once

#include "session_fixture.h"

#include "app/machine_folder.h"
#include "app/modules.h"
#include "shell/progman.h"
#include "user/inspection.h"

#include <cctype>
#include <string>
#include <vector>

namespace progman_test {

class ProgmanFixture : public session_test::SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        m_kernel->modules().add(launcher::progman_module());
        m_kernel->modules().add(launcher::task_list_module());
        for (kernel::ModuleImage& image : launcher::standin_modules())
            m_kernel->modules().add(image);
        for (const char* module : {"PROGMAN", "TASKMAN", "WRITE", "NOTEPAD"})
            put(std::string("C/WINDOWS/") + module + ".EXE",
                std::string("QUILLEX PROGRAM ") + module + "\r\n");
        put("C/WINDOWS/WIN.INI", launcher::default_win_ini());
        put("D/QLX.EXE", "QUILLEX PROGRAM QLX\r\n");
        put("D/BROWSER.EXE", "QUILLEX PROGRAM BROWSER\r\n");
    }

    // PROGMAN.INI listing a group file (NAME.GRP in capitals) per text, each "NAME" or
    // "NAME:minimized" (or ":maximized") with items "TITLE=COMMAND".
    void groups(const std::vector<std::pair<std::string, std::vector<std::string>>>& list,
                const std::string& settings = "") {
        std::string ini = settings.empty() ? "" : "[Settings]\r\n" + settings;
        ini += "[Groups]\r\n";
        int n = 0;
        for (const auto& [entry, items] : list) {
            const std::string name = entry.substr(0, entry.find(':'));
            const std::string window =
                entry.find(':') == std::string::npos ? "normal" : entry.substr(entry.find(':') + 1);
            std::string file = "[Group]\r\nName=" + name + "\r\nWindow=" + window + "\r\n";
            int i = 0;
            for (const std::string& item : items)
                file += "[Item" + std::to_string(++i) +
                        "]\r\nTitle=" + item.substr(0, item.find('=')) +
                        "\r\nCommand=" + item.substr(item.find('=') + 1) + "\r\n";
            std::string file_name = name + ".GRP";
            for (char& ch : file_name)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            put("C/WINDOWS/" + file_name, file);
            ini += "Group" + std::to_string(++n) + "=" + file_name + "\r\n";
        }
        put("C/WINDOWS/PROGMAN.INI", ini);
    }

    std::optional<int> run_progman() {
        return m_session->run_module("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE");
    }

    // An event that changes nothing, for a step that only acts or looks.
    static std::optional<user::InputEvent> nothing() {
        return user::mouse_event(user::InputKind::MouseMove, POINT{0, 0});
    }
    // A step that runs the action, then lets the session go on.
    void then_do(std::function<void()> action) {
        then([action] {
            action();
            return nothing();
        });
    }
    // One of Program Manager's menu commands, as the menu or its keys send it.
    void then_command(UINT command) {
        then_do([command] { PostMessage(progman::main_window(), WM_COMMAND, command, 0); });
    }
    void then_close_progman() {
        then_do([] { PostMessage(progman::main_window(), WM_CLOSE, 0, 0); });
    }
    // A message box's answer: its text noted, the button pressed.
    void then_answer(std::string* text, int button) {
        then_do([text, button] {
            const HWND box = user::active_target();
            EXPECT_TRUE(user::is_message_box(box)) << caption_of(box);
            if (text)
                *text = user::message_box_text(box);
            PostMessage(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
        });
    }

    static std::string caption_of(HWND hwnd) {
        char text[256] = {};
        GetWindowText(hwnd, text, sizeof text);
        return text;
    }
    static std::string item_text(HWND dialog, int id) {
        char text[256] = {};
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }
    // The group window of that name in Program Manager.
    static HWND group_window(const std::string& name) {
        return session_test::find_descendant(progman::main_window(), name);
    }
    // A window's rectangle in Program Manager's client coordinates.
    static RECT client_rect_of(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(0, progman::main_window(), corners, 2);
        return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
};

} // namespace progman_test
