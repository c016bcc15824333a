// A headless session on a small machine, driven by the scripted user: each time the session
// waits for input, the next step runs (it may look at the screen's windows) and gives the
// event to deliver. When the steps run out the session ends.
#pragma once

#include "support/machine_fixture.h"

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "kernel/trace.h"
#include "support/scripted_input.h"
#include "user/session.h"
#include "win16/win16.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace session_test {

using Step = test_support::ScriptedInput::Look;

inline user::InputEvent start_event(const std::string& command_line) {
    user::InputEvent e;
    e.kind = user::InputKind::StartProgram;
    e.command_line = command_line;
    return e;
}

inline user::InputEvent close_event() {
    user::InputEvent e;
    e.kind = user::InputKind::SystemClose;
    return e;
}

class SessionFixture : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        m_kernel->set_trace(kernel::TraceSink::to_function(
            [this](std::string_view line) { m_trace.emplace_back(line); }));
        m_gdi = std::make_unique<gdi::Gdi>(640, 480, 16);
        m_session = std::make_unique<user::Session>(*m_kernel, *m_gdi, m_input, m_front_end);
    }
    void TearDown() override {
        m_session.reset();
        m_gdi.reset();
        MachineFixture::TearDown();
    }

    // Queues the steps: a step that only delivers an event, or one that looks first.
    void then(Step step) { m_input.look(std::move(step)); }
    void then_event(user::InputEvent event) { m_input.event(event); }
    // A double click in the middle of a window, as the mouse gives it.
    void then_double_click(std::function<HWND()> target) {
        m_input.double_click_on(std::move(target));
    }

    bool traced(const std::string& line) const {
        for (const std::string& l : m_trace)
            if (l == line)
                return true;
        return false;
    }
    std::string trace_text() const {
        std::string all;
        for (const std::string& l : m_trace)
            all += l + "\n";
        return all;
    }

    test_support::ScriptedInput m_input;
    user::HeadlessFrontEnd m_front_end;
    std::unique_ptr<gdi::Gdi> m_gdi;
    std::unique_ptr<user::Session> m_session;
    std::vector<std::string> m_trace;
};

// The first descendant window of parent whose text is text, 0 when none.
inline HWND find_descendant(HWND parent, const std::string& text) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char buffer[256] = {};
        GetWindowText(child, buffer, sizeof buffer);
        if (text == buffer)
            return child;
        if (HWND found = find_descendant(child, text))
            return found;
    }
    return 0;
}

} // namespace session_test
