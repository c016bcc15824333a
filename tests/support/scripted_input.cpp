/*
 * Plays a queue of scripted steps as the input of a session. The methods that build a script
 * append steps, and both kinds of wait end in take(), which pops steps from the front until one
 * yields an event. Pace then stamps that event with the script's own clock. Callbacks run when
 * their step is taken, not when it is queued, so they see the screen as it is at that moment.
 */
#include "support/scripted_input.h"

#include "user/inspection.h"
#include "win16/user.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_support {

namespace {

// A move to the screen's far corner, where no window of a test lies: an event that changes
// nothing.
user::InputEvent no_change() {
    const POINT corner{static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN) - 1),
                       static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN) - 1)};
    return user::mouse_event(user::InputKind::MouseMove, corner);
}

} // namespace

// Replaces whatever time the event carried with a running clock. From 0, a click gets 1000 and
// 1010; a Second press after it gets 1110, 110 ms after the first press.
user::InputEvent Pace::next(user::InputEvent event, Press press) {
    if (event.kind == user::InputKind::MouseDown)
        m_time += press == Press::Second ? kBeforeSecondPress : kBeforePress;
    else
        m_time += kBeforeOther;
    event.time = m_time;
    return event;
}

std::optional<user::InputEvent> ScriptedInput::next_event(user::WaitKind wait) {
    if (wait == user::WaitKind::Idle)
        ++m_idle_waits;
    else
        ++m_busy_waits;
    return take(wait == user::WaitKind::Busy);
}

std::optional<user::InputEvent>
ScriptedInput::next_event_before(std::chrono::steady_clock::time_point) {
    // The deadline goes unread: a step is either ready now or the wait gets nothing.
    ++m_timed_waits;
    return take(true);
}

std::optional<user::InputEvent> ScriptedInput::take(bool busy) {
    while (!m_steps.empty()) {
        // Only the front step is looked at, so an Idle step holds back the Busy ones behind it and
        // the script keeps its order.
        if (busy && m_steps.front().at != At::Busy)
            return std::nullopt;
        // Taken off the queue before it runs, so a callback may add steps or clear the queue
        // without destroying itself.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        ++m_taken;
        if (std::optional<user::InputEvent> event = step.look())
            return m_pace.next(*event, step.press);
    }
    return std::nullopt;
}

void ScriptedInput::look(Look look, At at, Pace::Press press) {
    m_steps.push_back(Step{std::move(look), at, press});
}

void ScriptedInput::event(user::InputEvent e, At at) {
    look([e] { return std::optional<user::InputEvent>(e); }, at);
}

void ScriptedInput::key(int vk, uint8_t modifiers, At at) {
    event(user::key_event(user::InputKind::KeyDown, vk, modifiers), at);
    event(user::key_event(user::InputKind::KeyUp, vk, modifiers), at);
}

void ScriptedInput::click(POINT p, At at) {
    event(user::mouse_event(user::InputKind::MouseDown, p), at);
    event(user::mouse_event(user::InputKind::MouseUp, p), at);
}

void ScriptedInput::double_click(POINT p) {
    click(p);
    look([p] { return std::optional(user::mouse_event(user::InputKind::MouseDown, p)); }, At::Idle,
         Pace::Press::Second);
    event(user::mouse_event(user::InputKind::MouseUp, p));
}

void ScriptedInput::press_and_release(std::function<HWND()> target, Pace::Press press, At at) {
    // Shared by both steps: the release lands where the press did even if the window has moved or
    // gone since, and is left out when there was no press.
    auto point = std::make_shared<std::optional<POINT>>();
    look(
        [target, point]() -> std::optional<user::InputEvent> {
            const HWND hwnd = target();
            if (hwnd == 0) {
                ADD_FAILURE() << "no window to click on";
                return std::nullopt;
            }
            *point = user::window_center(hwnd);
            return user::mouse_event(user::InputKind::MouseDown, **point);
        },
        at, press);
    look(
        [point]() -> std::optional<user::InputEvent> {
            if (!*point)
                return std::nullopt;
            return user::mouse_event(user::InputKind::MouseUp, **point);
        },
        at);
}

void ScriptedInput::click_on(std::function<HWND()> target, At at) {
    press_and_release(std::move(target), Pace::Press::Fresh, at);
}

void ScriptedInput::double_click_on(std::function<HWND()> target) {
    press_and_release(target, Pace::Press::Fresh, At::Idle);
    // The target is asked again for the second click.
    press_and_release(target, Pace::Press::Second, At::Idle);
}

void ScriptedInput::then(std::function<void()> action, At at) {
    look(
        [action = std::move(action)] {
            action();
            // An event must come back here; with none, take() would run the next step in the same
            // call.
            return std::optional<user::InputEvent>(no_change());
        },
        at);
}

void ScriptedInput::quit() {
    then([] { PostQuitMessage(0); });
}

void ScriptedInput::end_session() {
    user::InputEvent end;
    end.kind = user::InputKind::EndSession;
    event(end);
}

} // namespace test_support
