// The recorder behind --record: it watches the input a session takes, where USER delivers it,
// and writes what the person (or the script) did as script steps that play it again. Each step
// is preceded by the identity of the window it works on whenever that window changes, so that
// the replay checks it stands on the same screen.
#pragma once

#include "app/recording/recording_file.h"
#include "app/script/step.h"

#include "user/input_observer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

class SessionRecorder final : public user::InputObserver {
  public:
    // header: the comment lines the recording starts with.
    SessionRecorder(std::unique_ptr<RecordingFile> file, const std::vector<std::string>& header);

    void input_arrives(const user::InputEvent& event, user::WaitKind wait) override;
    // The person closed the window or page while Program Manager runs: what reaches the
    // session is Program Manager's close, which the recording makes from its system menu.
    void display_closed();
    // The session is over: the step under way, then the end, with the program's exit code
    // when it ended (nothing when Windows ended with it running).
    void finish(std::optional<int> exit_code);

    const std::string& error() const { return m_file->error(); }

  private:
    // What a step works on: the active window as a script names it.
    struct Identity {
        HWND window = 0;
        script::Action expectation;
        bool operator==(const Identity&) const = default;
    };
    // A press of the left button, read before USER routes it.
    struct Press {
        enum class Kind { Click, Menu, Edit, Paired };
        Kind kind = Kind::Click;
        POINT point{};
        DWORD time = 0;
        script::Timing timing = script::Timing::Idle;
        std::optional<Identity> identity;
        std::optional<script::Action> click; // Kind::Click: what a click there is
        HWND under = 0;
        std::optional<std::string> bar_item; // Kind::Menu on a bar item that opens no popup
    };
    // The last click written, which the next press may make a double click.
    struct WrittenClick {
        POINT point{};
        DWORD time = 0;
        HWND under = 0;
        script::Action click;
        script::Timing timing = script::Timing::Idle;
    };
    // A field being edited: its keys and clicks become one fill when the edit is over.
    struct Edit {
        HWND hwnd = 0;
        script::Target target;
        std::string before;
        bool clicked = false;
        script::Timing timing = script::Timing::Idle;
        std::optional<Identity> identity;
    };

    static std::optional<Identity> identity_now();
    void mouse_down(const user::InputEvent& event, script::Timing timing);
    void mouse_up(const user::InputEvent& event);
    void key_down(const user::InputEvent& event, script::Timing timing);
    std::optional<script::Action> menu_choice(POINT point) const;
    bool pairs_with_last_click(const user::InputEvent& event, HWND under) const;
    static bool pairs(POINT point, DWORD time, const user::InputEvent& event);
    void finish_edit();
    void write(const script::Action& action, script::Timing timing,
               const std::optional<Identity>& identity);

    std::unique_ptr<RecordingFile> m_file;
    std::optional<Identity> m_identity_written;
    std::optional<Press> m_press;
    std::optional<WrittenClick> m_last_click;
    std::optional<Press> m_box_press; // a press on the system-menu box or an icon
    std::optional<Edit> m_edit;
    bool m_alt_alone = false; // Alt went down and nothing else since
    bool m_finished = false;
};

} // namespace launcher
