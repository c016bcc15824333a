// Finding a step's target in a window: by id, by the text shown with or without its '&',
// inside a child page, never among hidden controls; and the text rules the checks use.
#include "app/script/targets.h"

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/session.h"

#include <gtest/gtest.h>

#include <win16/win16.h>

namespace {

class NoInput final : public user::InputSource {
  public:
    std::optional<user::InputEvent> next_event(user::WaitKind) override { return std::nullopt; }
};

LRESULT plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class TargetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TargetsTestWindow";
        ASSERT_NE(RegisterClass(&wc), 0);
        m_window = CreateWindow("TargetsTestWindow", "Caption", WS_POPUP | WS_VISIBLE, 0, 0, 400,
                                300, 0, 0, 0, nullptr);
        m_page = CreateWindow("TargetsTestWindow", "", WS_CHILD | WS_VISIBLE, 0, 100, 400, 200,
                              m_window, static_cast<HMENU>(50), 0, nullptr);
    }
    void TearDown() override { DestroyWindow(m_window); }

    HWND make(HWND parent, const char* cls, const char* text, int id, DWORD style = 0) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10 + 20 * m_made++, 80,
                            18, parent, static_cast<HMENU>(id), 0, nullptr);
    }

    kernel::Kernel m_kernel;
    gdi::Gdi m_gdi{640, 480, 16};
    NoInput m_input;
    user::HeadlessFrontEnd m_front_end;
    user::Session m_session{m_kernel, m_gdi, m_input, m_front_end};
    HWND m_window = 0;
    HWND m_page = 0;
    int m_made = 0;
};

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
