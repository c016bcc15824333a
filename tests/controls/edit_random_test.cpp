// Random input on edit controls of each kind, with a fixed seed: whatever the order of keys,
// characters, clicks and selection messages, the selection stays inside the text, the view
// inside its lines, and the text inside its limit.
#include <random>
#include <string>

#include "controls_fixture.h"

namespace controls::testing {
namespace {

// The parameter holds the style bits that the test ORs into the common ones, so a single body
// covers every kind of edit instantiated at the end. The checks rest on what all those kinds
// share, and say nothing of what a given step should do to the text.
class EditRandom : public ControlsTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(EditRandom, StaysConsistent) {
    const HWND e = make("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | GetParam(), 90, 60);
    SendMessage(e, EM_LIMITTEXT, 200, 0);
    SetFocus(e);
    std::mt19937 random(1234);
    // Gives 0 to n - 1, so n must be above zero. The remainder is taken unsigned and cannot come
    // out negative.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Nine entries, matched by pick(9) in the steps below; a key added here is not drawn until
    // that number grows too. The same goes for the ten characters and pick(10), where space and
    // backspace stand twice to come up twice as often.
    const int keys[] = {VK_LEFT, VK_RIGHT, VK_UP,   VK_DOWN,  VK_HOME,
                        VK_END,  VK_PRIOR, VK_NEXT, VK_DELETE};
    const char chars[] = {'a', 'W', ' ', ' ', '\xE9', '\t', '\r', '\b', '\b', '.'};
    for (int step = 0; step < 1500; ++step) {
        switch (pick(10)) {
        case 0:
            key_with(VK_SHIFT, e, keys[pick(9)]);
            break;
        case 1:
            key_with(VK_CONTROL, e, keys[pick(9)]);
            break;
        case 2:
            key(e, keys[pick(9)]);
            break;
        case 3:
            // Presses run from -5 to 94 across and -5 to 64 down on a 90 by 60 control, so some
            // miss it on each side. The drag reaches further out still.
            press(e, pick(100) - 5, pick(70) - 5);
            move(e, pick(120) - 10, pick(90) - 10);
            release(e, 0, 0);
            break;
        case 4:
            // Start and end travel in the two words of lParam. Each is drawn from -50 to 249, so
            // they may be negative, reversed or past the text; -50 arrives as 65486.
            SendMessage(
                e, EM_SETSEL, 0,
                MAKELPARAM(static_cast<WORD>(pick(300) - 50), static_cast<WORD>(pick(300) - 50)));
            break;
        case 5:
            // Replacing the whole text happens in about one step of 200, which leaves long runs in
            // which typing can build the text up.
            if (pick(20) == 0) {
                SetWindowText(
                    e, pick(2) == 0 ? "" : "one two\r\nthree four five six seven\r\n\r\neight");
            } else {
                SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("xy z"));
            }
            break;
        case 6:
            // Codes 0 to 7 run from SB_LINEUP to SB_BOTTOM; the position in lParam matters only to
            // the two thumb codes.
            SendMessage(e, WM_VSCROLL, static_cast<WPARAM>(pick(8)),
                        MAKELPARAM(static_cast<WORD>(pick(40)), 0));
            break;
        default:
            type(e, std::string(1, chars[pick(10)]));
            break;
        }
        const auto length = static_cast<int>(SendMessage(e, WM_GETTEXTLENGTH, 0, 0));
        const auto [start, end] = selection(e);
        ASSERT_LE(start, end) << "step " << step;
        ASSERT_LE(end, length) << "step " << step;
        ASSERT_LE(length, 400) << "step " << step;
        const auto lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
        ASSERT_GE(lines, 1) << "step " << step;
        ASSERT_LT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), lines) << "step " << step;
        if (step % 100 == 0) {
            UpdateWindow(e);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditRandom,
    ::testing::Values(static_cast<DWORD>(ES_AUTOHSCROLL), static_cast<DWORD>(0),
                      static_cast<DWORD>(ES_MULTILINE | WS_VSCROLL),
                      static_cast<DWORD>(ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL),
                      static_cast<DWORD>(ES_MULTILINE | ES_READONLY | WS_VSCROLL)));

} // namespace
} // namespace controls::testing
