// Expectations against a window: which texts count as shown, and what a failure reports.
#include "app/script/expectations.h"

#include "window_fixture.h"

namespace {

using ExpectationsTest = app_test::WindowTest;
using script::Target;

// Each row pairs an expectation with the exact text check_expectation returns for it, an empty
// text meaning that it holds. What a failure names depends on the kind: a text that is not shown
// names the window, while a wrong control text, focus or state names what was found.
TEST_F(ExpectationsTest, EachExpectationSaysWhatItFoundInstead) {
    const HWND name = make(m_window, "edit", "Line one\r\nLine two", 101);
    const HWND off = make(m_window, "button", "&Back", 3);
    make(m_page, "button", "&Next >", 4);
    // The button has to be disabled and the edit focused before the table runs, since the enabled,
    // disabled and focus rows depend on both.
    EnableWindow(off, FALSE);
    SetFocus(name);
    // A default ProgramState counts as a program that has not ended, which the last row relies on.
    const script::ProgramState running;

    struct Case {
        script::Action expectation;
        const char* failure; // empty: it holds
    };
    const Case cases[] = {
        {script::ExpectWindow{"Caption"}, ""},
        {script::ExpectWindow{"caption"}, "the active window is \"Caption\""},
        {script::ExpectDialog{160},
         "the active window \"Caption\" was made from no dialog resource"},
        {script::ExpectText{"Caption"}, ""},
        {script::ExpectText{"Next >"}, ""},    // in the child page, without its '&'
        {script::ExpectText{"one\nLine"}, ""}, // part of a text, CR LF read as LF
        {script::ExpectText{"Finish"}, "the window \"Caption\" shows no such text"},
        {script::ExpectControl{Target::by_id(101), "Line one\nLine two"}, ""},
        {script::ExpectControl{Target::by_id(101), "Line one"},
         "its text is \"Line one\\nLine two\""},
        {script::ExpectControl{Target::by_id(7), "x"}, "no control 7 in the window \"Caption\""},
        {script::ExpectFocus{Target::by_id(101)}, ""},
        {script::ExpectFocus{Target::by_text("Next >")},
         "the focus is on edit 101 \"Line one\\nLine two\""},
        {script::ExpectEnabled{Target::by_text("Next >")}, ""},
        {script::ExpectEnabled{Target::by_text("Back")}, "it is disabled"},
        {script::ExpectDisabled{Target::by_text("Back")}, ""},
        {script::ExpectDisabled{Target::by_id(101)}, "it is enabled"},
        {script::ExpectEnded{std::nullopt}, "the program has not ended: it waits for input in the "
                                            "window \"Caption\""},
    };
    // The index of the action's kind goes into the message because a row that should hold has an
    // empty failure text to show.
    for (const Case& c : cases)
        EXPECT_EQ(script::check_expectation(c.expectation, running), c.failure)
            << c.expectation.index() << " " << c.failure;
}

TEST_F(ExpectationsTest, LongTextsAreCutShortInMessages) {
    const std::string long_text(200, 'x');
    make(m_window, "static", long_text.c_str(), 5);
    const std::string failure =
        script::check_expectation(script::ExpectControl{Target::by_id(5), "y"}, {});
    // Of the 200 characters the message keeps the first 80 and puts three dots after them, inside
    // the quotes.
    EXPECT_EQ(failure, "its text is \"" + std::string(80, 'x') + "...\"");
}

} // namespace
