// The script runner: the input source that plays a script. At every idle wait it carries out
// the next step on the active window; a busy step also runs at the next busy wait, and a plain
// step never does. A step that fails ends the session, and the failure says why.
#pragma once

#include "app/script/expectations.h"
#include "app/script/step.h"

#include "user/input_source.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace user {
class Session;
}

namespace script {

struct PlannedInput;

struct ScriptFailure {
    std::string file;    // the script the step is written in (an included one's path)
    int line = 0;        // the step's line; 0 when the script ran out
    std::string step;    // the step as written
    std::string reason;  // what was found instead
    std::string picture; // the screen's text picture when it failed

    // "script.txt:12: expect window "Setup": the active window is "Read Me""; script_name
    // stands for the script run when the failure names no file of its own.
    std::string to_string(const std::string& script_name) const;
};

struct RunnerSettings {
    std::string screenshots; // host folder for screenshot steps, made when first needed
    std::function<void(const Step&)> on_step; // told of each step as it is taken; may be empty
};

class ScriptRunner final : public user::InputSource {
  public:
    ScriptRunner(std::vector<Step> steps, RunnerSettings settings);

    // The session whose screen screenshot steps save and failures picture.
    void attach(user::Session* session) { m_session = session; }

    std::optional<user::InputEvent> next_event(user::WaitKind wait) override;

    // The program has ended: expect ended steps check this code from now on.
    void program_ended(int exit_code) { m_program.exit_code = exit_code; }
    // The session is over, for the reason why ("Program Manager ended the Windows session").
    // A step left was never taken, so it fails the script, unless it is an expect ended that
    // holds: a script passes only when every step it holds was played.
    void session_ended(const std::string& why);

    const std::optional<ScriptFailure>& failure() const { return m_failure; }
    bool all_played() const { return m_next >= m_steps.size() && m_pending.empty(); }

  private:
    // Carries out steps until one makes input; false when none is left or one failed.
    bool take_steps(user::WaitKind wait);
    // One step without input of its own (expectation, screenshot); false on failure.
    bool play_check(const Step& step);
    bool fail(const Step* step, std::string reason);
    std::string screenshot(const Screenshot& step);
    // Queues a step's input on the script's own clock, after everything it gave before.
    void queue_input(const PlannedInput& planned);

    std::vector<Step> m_steps;
    RunnerSettings m_settings;
    user::Session* m_session = nullptr;
    size_t m_next = 0;               // the next step to take
    const Step* m_current = nullptr; // the step whose input is pending
    std::deque<user::InputEvent> m_pending;
    bool m_again = false; // m_current looks again once its input is given
    int m_repeats = 0;
    DWORD m_time = 0; // the time of the last input queued
    ProgramState m_program;
    std::optional<ScriptFailure> m_failure;
};

} // namespace script
