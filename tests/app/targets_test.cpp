// Finding a step's target in a window: by id, by the text shown with or without its '&',
// inside a child page, never among hidden controls; and the text rules the checks use.
#include "app/script/targets.h"

#include "window_fixture.h"

namespace {

using TargetsTest = app_test::WindowTest;

TEST_F(TargetsTest, TargetsNameTheControlAUserSees) {
    const HWND label = make(m_window, "static", "&Cancel", 20);
    const HWND cancel = make(m_window, "button", "&Cancel", 2);
    const HWND next = make(m_window, "button", "&Next >", 12);
    const HWND both = make(m_window, "button", "Save && E&xit", 13);
    const HWND name = make(m_page, "edit",
                           "Z\xF6"
                           "e",
                           101); // "Zöe" in cp1252
    const HWND hidden = make(m_window, "button", "Hidden", 14);
    ShowWindow(hidden, SW_HIDE);
    make(m_page, "static", "Only a label", 30);

    struct Case {
        script::Target target;
        HWND expected; // 0: not found
    };
    using script::Target;
    const Case cases[] = {
        {Target::by_id(12), next},
        {Target::by_id(101), name},          // inside the child page
        {Target::by_text("&Next >"), next},  // as written in the resource
        {Target::by_text("Next >"), next},   // as shown
        {Target::by_text("N&ext >"), 0},     // an '&' elsewhere is another text
        {Target::by_text("next >"), 0},      // texts are compared exactly
        {Target::by_text("Cancel"), cancel}, // the button wins over the label
        {Target::by_id(20), label},
        {Target::by_text("Save & Exit"), both}, // "&&" shows as "&"
        {Target::by_text("Save && E&xit"), both},
        {Target::by_text("Z\xC3\xB6"
                         "e"),
         name}, // UTF-8 script text, cp1252 control text
        {Target::by_text("Only a label"), GetDlgItem(m_page, 30)},
        {Target::by_text("Hidden"), 0},
        {Target::by_id(14), 0},
        {Target::by_id(99), 0},
    };
    for (const Case& c : cases) {
        script::FoundControl found = script::find_control(m_window, c.target);
        EXPECT_EQ(found.hwnd, c.expected) << script::describe(c.target);
        EXPECT_EQ(found.error.empty(), c.expected != 0) << script::describe(c.target);
    }
}

TEST_F(TargetsTest, NotFoundSaysWhereItLooked) {
    script::FoundControl found = script::find_control(m_window, script::Target::by_text("Go"));
    EXPECT_EQ(found.error, "no control \"Go\" in the window \"Caption\"");
    found = script::find_control(0, script::Target::by_id(1));
    EXPECT_EQ(found.error, "there is no active window");
}

TEST(TargetTexts, LineEndsAndMnemonics) {
    EXPECT_EQ(script::normalise_line_ends("a\r\nb\rc\n"), "a\nb\rc\n");
    EXPECT_TRUE(script::text_names_control("&Yes", "Yes"));
    EXPECT_TRUE(script::text_names_control("&Yes", "&Yes"));
    EXPECT_TRUE(script::text_names_control("Trailing&", "Trailing"));
    EXPECT_FALSE(script::text_names_control("&Yes", "Yes!"));
    EXPECT_FALSE(script::text_names_control("Yes", "&Yes"));
}

} // namespace
