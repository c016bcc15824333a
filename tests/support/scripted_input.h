// The user of a test session: steps that the session plays each time it asks for input, with
// the times a person's hand would give them. Every test that drives a session plays it with
// this; a test with nobody at the screen gives it no steps.
#pragma once

#include "user/input_source.h"

#include <deque>
#include <functional>
#include <optional>

namespace test_support {

// The times of input at a person's pace, in the input's own milliseconds: a press comes a
// second after whatever came before it, so that two clicks never pair into a double click,
// unless it is the second press of a double click, which follows within the double-click
// time; anything else follows 10 ms after.
class Pace {
  public:
    enum class Press { Fresh, Second };
    static constexpr DWORD kBeforePress = 1000;
    static constexpr DWORD kBeforeSecondPress = 100;
    static constexpr DWORD kBeforeOther = 10;

    user::InputEvent next(user::InputEvent event, Press press = Press::Fresh);

  private:
    DWORD m_time = 0;
};

// When a step may run: at an idle point (every program waits for input), or also at a busy
// one (a program pumps with PeekMessage, or waits for a moment such as a timer's).
enum class At { Idle, Busy };

class ScriptedInput final : public user::InputSource {
  public:
    // Looks at the screen when the step runs and gives the event to deliver, or none to let
    // the next step run at the same moment.
    using Look = std::function<std::optional<user::InputEvent>()>;

    void look(Look look, At at = At::Idle, Pace::Press press = Pace::Press::Fresh);
    void event(user::InputEvent event, At at = At::Idle);
    // A press and its release.
    void key(int virtual_key, uint8_t modifiers = 0, At at = At::Idle);
    void click(POINT screen_point, At at = At::Idle);
    // Two quick clicks on one spot.
    void double_click(POINT screen_point);
    // The same in the middle of the window that target() names when the step runs; a failure
    // when it names none.
    void click_on(std::function<HWND()> target, At at = At::Idle);
    void double_click_on(std::function<HWND()> target);
    // Runs the action when the step's moment comes; the moment after it is the next step's.
    void then(std::function<void()> action, At at = At::Idle);
    // Ends the calling task's loop: PostQuitMessage at the next idle point.
    void quit();
    // Nothing more will come: the session unwinds its programs.
    void end_session();

    bool empty() const { return m_steps.empty(); }
    void clear() { m_steps.clear(); }
    int steps_taken() const { return m_taken; }
    // How often the session asked: at idle points, at busy ones, and in waits for a moment.
    int idle_waits() const { return m_idle_waits; }
    int busy_waits() const { return m_busy_waits; }
    int timed_waits() const { return m_timed_waits; }

    std::optional<user::InputEvent> next_event(user::WaitKind wait) override;
    std::optional<user::InputEvent>
    next_event_before(std::chrono::steady_clock::time_point deadline) override;

  private:
    struct Step {
        Look look;
        At at = At::Idle;
        Pace::Press press = Pace::Press::Fresh;
    };
    std::optional<user::InputEvent> take(bool busy);
    void press_and_release(std::function<HWND()> target, Pace::Press press, At at);

    std::deque<Step> m_steps;
    Pace m_pace;
    int m_taken = 0;
    int m_idle_waits = 0;
    int m_busy_waits = 0;
    int m_timed_waits = 0;
};

} // namespace test_support
