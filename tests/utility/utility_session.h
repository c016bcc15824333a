// The utility run as a user meets it: a headless session on a temporary machine, a script of
// steps taken at each moment the session waits for input, and a stand-in Program Manager
// that acknowledges every command and keeps what it was sent.
#pragma once

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/machine_fixture.h"
#include "support/scripted_input.h"
#include "user/session.h"
#include "win16/win16.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace utility_test {

// The commands the stand-in Program Manager was sent, in order.
std::vector<std::string>& ProgmanCommands();
// Runs once when the next command arrives, before it is acknowledged: the moment at which
// the program waits for Program Manager.
std::function<void()>& ProgmanOnNextCommand();

class UtilitySession : public test_support::MachineFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the utility from D:\KESTRIM.EXE to its end; nothing when the script ran out first.
    // Every check given before must have run by then.
    std::optional<int> run();

    // Script steps, on the active window at their moment.
    void check(std::function<void(HWND active)> action);
    void click(int control_id);
    void key(int virtual_key);
    void type(const std::string& text);
    void fill(int control_id, const std::string& text); // select the field's text, type

    // Shown texts of the active window.
    static std::string caption(HWND window);
    static std::string item(HWND dialog, int id);

    // QLX4.INI with a working directory, and its tree.
    void install(const std::string& settings = "");

    // A stand-in Program Manager window, created at the next idle moment (so that it belongs
    // to the running task) or now, outside any task.
    void start_progman_later();
    static void register_progman_class();

    gdi::Gdi m_gdi{640, 480, 16};
    test_support::ScriptedInput m_script;
    user::HeadlessFrontEnd m_front;
    std::unique_ptr<user::Session> m_session;
    int m_checks_given = 0;
    std::shared_ptr<int> m_checks_run = std::make_shared<int>(0);
};

} // namespace utility_test
