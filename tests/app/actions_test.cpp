// The input that action steps make in a window: where clicks land, what a disabled or
// off-screen control refuses, how a list is scrolled to an item out of view, and fill.
#include "app/script/actions.h"

#include "app/script/runner.h"
#include "app/script/script_parser.h"
#include "user/double_clicks.h"
#include "window_fixture.h"

namespace {

using ActionsTest = app_test::WindowTest;
using script::Target;

// Plays a step's input to its end, as the runner does over successive waits: each plan's
// times count from the end of the one before.
std::string play(const script::Action& action, int* rounds = nullptr) {
    static DWORD fed_until = 0;
    for (int round = 1; round < 100; ++round) {
        script::PlannedInput planned = script::plan_input(action);
        if (!planned.error.empty())
            return planned.error;
        const DWORD start = fed_until;
        for (user::InputEvent e : planned.events) {
            e.time += start;
            fed_until = e.time;
            app_test::feed(e);
        }
        if (!planned.again) {
            if (rounds)
                *rounds = round;
            return {};
        }
    }
    return "no end";
}

TEST_F(ActionsTest, AClickPressesAndReleasesAtTheControlsCentre) {
    const HWND button = make(m_window, "button", "&Go", 7);
    auto planned = script::plan_input(script::Click{Target::by_text("Go")});
    ASSERT_EQ(planned.error, "");
    ASSERT_EQ(planned.events.size(), 2u);
    EXPECT_EQ(planned.events[0].kind, user::InputKind::MouseDown);
    EXPECT_EQ(planned.events[1].kind, user::InputKind::MouseUp);
    RECT r;
    GetWindowRect(button, &r);
    EXPECT_EQ(planned.events[0].point.x, (r.left + r.right) / 2);
    EXPECT_EQ(planned.events[0].point.y, (r.top + r.bottom) / 2);

    // A double click is two clicks on the spot, the second within the double-click time.
    auto twice = script::plan_input(script::DoubleClick{Target::by_id(7), std::nullopt});
    ASSERT_EQ(twice.events.size(), 4u);
    EXPECT_EQ(twice.events[2].kind, user::InputKind::MouseDown);
    EXPECT_EQ(twice.events[2].point.x, twice.events[0].point.x);
    EXPECT_EQ(twice.events[2].point.y, twice.events[0].point.y);
    EXPECT_LE(twice.events[2].time - twice.events[0].time, GetDoubleClickTime());
    // A click's press comes longer after the step begins than a double click allows, so that
    // two clicks in a row stay two clicks.
    EXPECT_GT(planned.events[0].time, GetDoubleClickTime());
}

TEST_F(ActionsTest, ControlsAUserCannotOperateFailTheStep) {
    const HWND off = make(m_window, "button", "Off", 8);
    EnableWindow(off, FALSE);
    make_at(m_window, "button", "Far", 9, 0, RECT{10, 500, 90, 520});
    make(m_window, "button", "Not a list", 10);
    make(m_window, "static", "Label", 11);
    struct Case {
        script::Action action;
        const char* error;
    };
    const Case cases[] = {
        {script::Click{Target::by_text("Off")}, "the control \"Off\" is disabled"},
        {script::Click{Target::by_text("Far")}, "the control \"Far\" lies off the screen"},
        {script::Select{Target::by_id(10), "Item"}, "the control 10 is not a list box"},
        {script::Fill{Target::by_id(11), "x"}, "the control 11 is not an edit control"},
        {script::Click{Target::by_id(404)}, "no control 404 in the window \"Caption\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(script::plan_input(c.action).error, c.error);
}

TEST_F(ActionsTest, SelectScrollsTheListToAnItemOutOfView) {
    const HWND list = make_at(m_window, "listbox", "", 20, LBS_NOTIFY | WS_VSCROLL | WS_BORDER,
                              RECT{10, 10, 150, 90});
    for (int i = 0; i < 40; ++i) {
        const std::string item = "Item " + std::to_string(i);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    int rounds = 0;
    EXPECT_EQ(play(script::Select{Target::by_id(20), "Item 30"}, &rounds), "");
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 30);
    EXPECT_GT(rounds, 1) << "the list was scrolled first";

    EXPECT_EQ(play(script::Select{Target::by_id(20), "Item 2"}, &rounds), "");
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2) << "and back up";

    EXPECT_EQ(play(script::Select{Target::by_id(20), "Item 99"}),
              "the list box 20 has no item \"Item 99\"");
}

TEST_F(ActionsTest, FillReplacesTheWholeText) {
    const HWND edit = make_at(m_window, "edit", "old text", 30, WS_BORDER | ES_AUTOHSCROLL,
                              RECT{160, 10, 350, 30});
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {{"C:\\QLX4", "C:\\QLX4"}, {"", ""}, {"Zo\xC3\xAB", "Zo\xEB"}};
    for (const Case& c : cases) {
        SetWindowText(edit, "old text");
        EXPECT_EQ(play(script::Fill{Target::by_id(30), c.text}), "");
        char text[64] = {};
        GetWindowText(edit, text, sizeof text);
        EXPECT_STREQ(text, c.result) << c.text;
        EXPECT_EQ(GetFocus(), edit);
    }
}

// The runner gives its steps a person's pace on one clock: two clicks in a row on one button
// stay two clicks, and only a dblclick step's presses pair into a double click.
TEST_F(ActionsTest, OnlyADoubleClickStepsPressesPair) {
    make(m_window, "button", "Go", 7);
    script::ParsedScript parsed =
        script::parse_script("click 7\nclick 7\ndblclick 7\nclick 7\n", "t.txt");
    ASSERT_TRUE(parsed.ok());
    script::ScriptRunner runner(std::move(parsed.steps), {});
    user::DoubleClicks clicks;
    std::vector<bool> paired;
    while (auto e = runner.next_event(user::WaitKind::Idle)) {
        if (e->kind == user::InputKind::EndSession)
            break;
        if (e->kind == user::InputKind::MouseDown) {
            user::Press press;
            press.window = 7;
            press.point = e->point;
            press.time = e->time;
            paired.push_back(clicks.press(press, {}));
        }
    }
    EXPECT_EQ(paired, (std::vector<bool>{false, false, false, true, false}));
}

} // namespace
