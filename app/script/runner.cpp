/*
 * Plays the steps of a script as input events, handed out one at a time whenever the session asks
 * through next_event. An answer comes from the queued events first, then from planning the current
 * step again if it asked for that, and only then from the next step. Checks and screenshots are
 * carried out on the way and queue nothing. The first failure is kept, drops the remaining input
 * and makes each later call answer with an end-of-session event. session_ended settles the steps
 * that were never reached.
 */
#include "app/script/runner.h"

#include "app/script/actions.h"
#include "user/session.h"

#include <filesystem>

namespace script {

namespace {

// A list of a few thousand rows is scrolled one line per click; this bounds a step that
// could never reach its item.
constexpr int max_repeats = 5000;

user::InputEvent end_session() {
    user::InputEvent e;
    e.kind = user::InputKind::EndSession;
    return e;
}

bool is_check(const Action& action) {
    return is_expectation(action) || std::holds_alternative<Screenshot>(action);
}

} // namespace

std::string ScriptFailure::to_string(const std::string& script_name) const {
    if (line == 0)
        return script_name + ": " + reason;
    return (file.empty() ? script_name : file) + ":" + std::to_string(line) + ": " + step + ": " +
           reason;
}

ScriptRunner::ScriptRunner(std::vector<Step> steps, RunnerSettings settings)
    : m_steps(std::move(steps)), m_settings(std::move(settings)) {}

std::optional<user::InputEvent> ScriptRunner::next_event(user::WaitKind wait) {
    if (m_failure)
        return end_session();
    const bool busy = wait == user::WaitKind::Busy;
    for (;;) {
        if (!m_pending.empty()) {
            // m_current is set before anything is queued or m_again is raised, so it is not null
            // here. No answer at a busy wait keeps a plain step's events queued for the next idle
            // one.
            if (busy && m_current->timing != Timing::Busy)
                return std::nullopt;
            user::InputEvent e = m_pending.front();
            m_pending.pop_front();
            return e;
        }
        if (m_again) {
            // The step looks at the window again now that its last input has been taken in.
            m_again = false;
            if (busy && m_current->timing != Timing::Busy)
                return std::nullopt;
            PlannedInput planned = plan_input(m_current->action);
            // The first plan is not counted, so a step may be planned again 5000 times, and the
            // next attempt fails it.
            if (!planned.error.empty() || ++m_repeats > max_repeats) {
                fail(m_current,
                     planned.error.empty() ? "the step makes no progress" : planned.error);
                return end_session();
            }
            queue_input(planned);
            m_again = planned.again;
            continue;
        }
        if (m_next < m_steps.size()) {
            // take_steps returns true without taking a plain step at a busy wait; without this
            // test the loop would then spin forever.
            if (busy && m_steps[m_next].timing != Timing::Busy)
                return std::nullopt;
            if (!take_steps(wait))
                return end_session();
            continue;
        }
        if (busy)
            return std::nullopt;
        // Running out of steps is a success only if the program has ended by then. The null step
        // leaves the failure's line at 0, so it is reported against the script as a whole.
        if (!m_program.exit_code)
            fail(nullptr, "the script ended while the program waits for input");
        return end_session();
    }
}

// Returns false only when a step failed. True means that input is queued, that the step wants
// another look, that a plain step must wait for an idle moment, or that no steps are left;
// next_event goes round its loop to find out which.
bool ScriptRunner::take_steps(user::WaitKind wait) {
    const bool busy = wait == user::WaitKind::Busy;
    while (m_next < m_steps.size()) {
        const Step& step = m_steps[m_next];
        if (busy && step.timing != Timing::Busy)
            return true;
        ++m_next;
        if (m_settings.on_step)
            m_settings.on_step(step);
        if (is_check(step.action)) {
            if (!play_check(step))
                return false;
            continue;
        }
        PlannedInput planned = plan_input(step.action);
        if (!planned.error.empty())
            return fail(&step, planned.error);
        m_current = &step;
        queue_input(planned);
        m_again = planned.again;
        m_repeats = 0;
        if (!m_pending.empty() || m_again)
            return true;
    }
    return true;
}

// Event times in a plan count from the plan's start. With m_time at 500, events at 0, 10 and 30
// are queued at 500, 510 and 530, and the next plan starts from 530.
void ScriptRunner::queue_input(const PlannedInput& planned) {
    m_pending.clear();
    const DWORD start = m_time;
    for (user::InputEvent e : planned.events) {
        e.time += start;
        m_time = e.time;
        m_pending.push_back(e);
    }
}

bool ScriptRunner::play_check(const Step& step) {
    if (auto* shot = std::get_if<Screenshot>(&step.action)) {
        std::string error = screenshot(*shot);
        return error.empty() || fail(&step, error);
    }
    std::string reason = check_expectation(step.action, m_program);
    return reason.empty() || fail(&step, reason);
}

void ScriptRunner::session_ended(const std::string& why) {
    // The rest of a step under way is dropped: its first input may well be what ended it.
    m_pending.clear();
    m_again = false;
    // This must be set before the loop, since expect ended reads it to accept a program that left
    // no exit code.
    m_program.session_over = true;
    while (!m_failure && m_next < m_steps.size()) {
        const Step& step = m_steps[m_next++];
        if (m_settings.on_step)
            m_settings.on_step(step);
        if (std::holds_alternative<ExpectEnded>(step.action))
            play_check(step);
        else
            fail(&step, "the session ended before this step: " + why);
    }
}

// Always returns false, so callers can fail and return in one expression. A later failure does not
// replace the first, whose picture shows the screen at the moment it went wrong.
bool ScriptRunner::fail(const Step* step, std::string reason) {
    if (m_failure)
        return false;
    ScriptFailure failure;
    if (step) {
        failure.file = step->file;
        failure.line = step->line;
        failure.step = step->source;
    }
    failure.reason = std::move(reason);
    if (m_session)
        failure.picture = m_session->text_picture();
    m_failure = std::move(failure);
    m_pending.clear();
    m_again = false;
    return false;
}

std::string ScriptRunner::screenshot(const Screenshot& step) {
    if (!m_session)
        return "there is no screen to save";
    namespace fs = std::filesystem;
    const fs::path folder =
        m_settings.screenshots.empty() ? fs::path("screenshots") : fs::path(m_settings.screenshots);
    std::error_code ec;
    // A folder that already exists is no error here, so this can run for each screenshot.
    fs::create_directories(folder, ec);
    if (ec)
        return "cannot make the screenshots folder " + folder.string() + ": " + ec.message();
    std::string error;
    const std::string path = (folder / (step.name + ".png")).string();
    if (!m_session->screenshot(path, &error))
        return "cannot save " + path + ": " + error;
    return {};
}

} // namespace script
