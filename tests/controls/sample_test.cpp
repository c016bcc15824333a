// The controls sample as a user meets it: the dialog opens with its controls filled, Show
// answers with a message box, a list choice updates the label, the name field is filled from
// the keyboard, and Exit ends the program.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <win16/win16.h>

#include "controls_sample.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/scripted_input.h"
#include "user/session.h"

namespace {

// Copies at most 255 characters and the terminating zero. The buffer starts zeroed, so a call that
// writes nothing gives an empty string, which then fails the comparison instead of reading
// garbage.
std::string item_text(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The control is looked up when the step runs, not when the list is built, so this works only
// after the first step has stored the dialog's handle.
user::InputEvent mouse(user::InputKind kind, HWND dialog, int id) {
    return user::mouse_event(kind, user::window_center(GetDlgItem(dialog, id)));
}

TEST(ControlsSample, ShowsEveryControlAndEndsOnExit) {
    kernel::Kernel kernel;
    // The name given here is the one run_module asks for at the end; the two must match.
    kernel.modules().add({"CONTROLS", CONTROLS_WinMain, quillex_resources_sample_controls,
                          quillex_resources_sample_controls_size});
    gdi::Gdi gdi(640, 480, 16);
    // Captured by reference by the steps: the first one fills it and the later ones read it, so it
    // has to outlive the session's run.
    HWND dialog = 0;
    // Each idle point runs the next step; a step may check the screen and answers the input.
    std::vector<std::function<user::InputEvent()>> steps = {
        [&] {
            // At the first idle point the dialog is what input would go to. Later a message box
            // takes that place, so the handle is kept.
            dialog = user::active_target();
            char caption[64] = {};
            GetWindowText(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, "Standard Controls");
            EXPECT_EQ(SendDlgItemMessage(dialog, 103, LB_GETCOUNT, 0, 0), 12);
            EXPECT_EQ(SendDlgItemMessage(dialog, 103, LB_GETCURSEL, 0, 0), 0);
            EXPECT_GT(GetWindowTextLength(GetDlgItem(dialog, 102)), 10000) << "the long text";
            EXPECT_GT(SendDlgItemMessage(dialog, 102, EM_GETLINECOUNT, 0, 0), 200);
            EXPECT_EQ(item_text(dialog, 101), "Quillex");
            EXPECT_EQ(item_text(dialog, 106), "Chosen place: Belgique");
            // Press and release are separate steps, so the program gets to run between them. The
            // box is looked for only after the release.
            return mouse(user::InputKind::MouseDown, dialog, 104);
        },
        [&] { return mouse(user::InputKind::MouseUp, dialog, 104); },
        [&] {
            // The box is now the active target. Asking again here, instead of using the stored
            // handle, shows that it really opened over the dialog.
            const HWND box = user::active_target();
            EXPECT_TRUE(user::is_message_box(box));
            EXPECT_EQ(user::message_box_text(box), "Name: Quillex\nPlace: Belgique");
            return user::key_event(user::InputKind::KeyDown, VK_RETURN);
        },
        [&] { return user::key_event(user::InputKind::KeyUp, VK_RETURN); },
        [&] {
            EXPECT_EQ(user::active_target(), dialog) << "the box has gone";
            // The focus is set directly, because the key event names no window: End has to reach
            // the list box to choose its last entry.
            SetFocus(GetDlgItem(dialog, 103));
            return user::key_event(user::InputKind::KeyDown, VK_END);
        },
        [&] { return user::key_event(user::InputKind::KeyUp, VK_END); },
        [&] {
            // The escape stops before the r, which is no hex digit, so it yields the single byte
            // FC, a u with two dots in the Windows Western code page.
            EXPECT_EQ(item_text(dialog, 106), "Chosen place: T\xFCrkiye");
            return user::key_event(user::InputKind::KeyDown, VK_TAB);
        },
        [&] { return user::key_event(user::InputKind::KeyUp, VK_TAB); },
        // Alt+N: the label's mnemonic takes the focus to the name field, which selects its
        // whole text, so that typing replaces it; Enter then presses the default button.
        [&] { return user::key_event(user::InputKind::KeyDown, 'N', user::modifier::kAlt); },
        [&] { return user::key_event(user::InputKind::KeyUp, 'N', user::modifier::kAlt); },
        [&] {
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 101));
            // EM_GETSEL packs the start in the low word and the end in the high word. 0 to 7
            // covers all seven letters of "Quillex".
            EXPECT_EQ(SendDlgItemMessage(dialog, 101, EM_GETSEL, 0, 0), MAKELONG(0, 7));
            // A with Shift and then L without it type "Al", the name the second box must show in
            // place of the old one.
            return user::key_event(user::InputKind::KeyDown, 'A', user::modifier::kShift);
        },
        [&] { return user::key_event(user::InputKind::KeyUp, 'A', user::modifier::kShift); },
        [&] { return user::key_event(user::InputKind::KeyDown, 'L'); },
        [&] { return user::key_event(user::InputKind::KeyUp, 'L'); },
        [&] { return user::key_event(user::InputKind::KeyDown, VK_RETURN); },
        [&] { return user::key_event(user::InputKind::KeyUp, VK_RETURN); },
        [&] {
            const HWND box = user::active_target();
            EXPECT_TRUE(user::is_message_box(box));
            EXPECT_EQ(user::message_box_text(box), "Name: Al\nPlace: T\xFCrkiye");
            return user::key_event(user::InputKind::KeyDown, VK_RETURN);
        },
        [&] { return user::key_event(user::InputKind::KeyUp, VK_RETURN); },
        [&] { return mouse(user::InputKind::MouseDown, dialog, 2); },
        [&] { return mouse(user::InputKind::MouseUp, dialog, 2); },
    };
    test_support::ScriptedInput input;
    for (auto& step : steps)
        input.look(step);
    user::HeadlessFrontEnd front_end;
    user::Session session(kernel, gdi, input, front_end);
    // The call returns once the program has ended, so the count of steps below is final. The 0 is
    // the program's own result.
    EXPECT_EQ(session.run_module("CONTROLS", "D:\\CONTROLS.EXE"), 0);
    // 20 is the full length of the list above. Adding or removing a step means changing this
    // number too.
    EXPECT_EQ(input.steps_taken(), 20) << "ended by Exit, not by running out of input";
}

} // namespace
