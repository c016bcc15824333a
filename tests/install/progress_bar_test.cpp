// The percentage bar's pixels, on a headless screen.
#include "installer.h"

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/scripted_input.h"
#include "user/session.h"

#include <gtest/gtest.h>

#include <memory>

extern const unsigned char quillex_resources_installer[];
extern const size_t quillex_resources_installer_size;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// Pixels read back have red in the high byte and blue in the low one, the reverse of a COLORREF,
// where RGB(0, 0, 255) is 0xFF0000.
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kBlack = 0x000000;

// A bar of 202 x 17 client pixels at screen (20, 20): its inner rectangle runs from 1 to 201.
class ProgressBarTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        m_gdi = std::make_unique<gdi::Gdi>(640, 480, GetParam());
        // The session is built on *m_gdi, so the screen has to exist first.
        m_session = std::make_unique<user::Session>(m_kernel, *m_gdi, m_input, m_front);
        m_kernel.modules().add({"INSTALL", install::INSTALL_WinMain, quillex_resources_installer,
                                quillex_resources_installer_size});
        install::hInstance = m_kernel.modules().handle_of("INSTALL");
        // Both window classes must be registered before the CreateWindow calls below, which find
        // them by name.
        ASSERT_EQ(install::RegisterProgressClasses(), 1);
        // A popup at 0, 0 without a border: the bar's position inside it is then its position on
        // the screen, which at() relies on.
        m_parent = CreateWindow("stext", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, 0, 0,
                                install::hInstance, nullptr);
        m_bar = CreateWindow("ALON", "", WS_CHILD | WS_VISIBLE, 20, 20, 202, 17, m_parent, 0,
                             install::hInstance, nullptr);
        ASSERT_NE(m_bar, 0);
        // Paints what is still pending, so that the tests start from a drawn bar.
        UpdateWindow(m_parent);
        UpdateWindow(m_bar);
    }
    void TearDown() override {
        // Destroying the parent takes the bar with it. The classes go afterwards, because a class
        // cannot be unregistered while a window of it exists.
        DestroyWindow(m_parent);
        UnregisterClass("ALON", install::hInstance);
        UnregisterClass("stext", install::hInstance);
        m_session.reset();
    }
    // SendMessage returns only when the bar has handled the message, so pixels can be read
    // straight after it.
    void set(UINT message, WPARAM value) { SendMessage(m_bar, message, value, 0); }
    uint32_t at(int x, int y) { return m_session->compose().pixel(20 + x, 20 + y); }
    // How many pixels of a colour stand in a column range of the bar's inner rows.
    int count(uint32_t colour, int from_x, int to_x) {
        // Rows 1 to 15 are read and to_x is left out: columns 80 to 120 give 40 x 15 = 600 pixels.
        int n = 0;
        for (int y = 1; y < 16; ++y)
            for (int x = from_x; x < to_x; ++x)
                n += at(x, y) == colour;
        return n;
    }
    uint32_t dark() const { return GetParam() == 2 ? kBlack : kBlue; }

    kernel::Kernel m_kernel;
    std::unique_ptr<gdi::Gdi> m_gdi;
    test_support::ScriptedInput m_input; // nobody plays: no steps
    user::HeadlessFrontEnd m_front;
    std::unique_ptr<user::Session> m_session;
    HWND m_parent = 0;
    HWND m_bar = 0;
};

TEST_P(ProgressBarTest, EmptyAndFullBars) {
    set(install::ALON_SETPOS, 0);
    EXPECT_EQ(at(0, 0), kBlack) << "the frame";
    EXPECT_EQ(at(3, 3), kWhite) << "position 0 is all light";
    EXPECT_EQ(at(199, 14), kWhite);
    // The probes above keep to the corners; the text is looked for in columns 80 to 119, around
    // the middle of the 202.
    EXPECT_GT(count(dark(), 80, 120), 0) << "the percentage in dark on the light part";

    set(install::ALON_SETPOS, 100);
    EXPECT_EQ(at(3, 3), dark()) << "position 100 of 100 is all dark";
    EXPECT_EQ(at(199, 14), dark());
    EXPECT_GT(count(kWhite, 80, 120), 0) << "the percentage in light on the dark part";
}

// No range is set here, so the default of 100 applies. The division drops the rest: 10050 / 100 is
// 100, plus 1 is 101, so column 100 is the last dark one and 101 the first light one.
TEST_P(ProgressBarTest, TheSplitFollowsThePosition) {
    set(install::ALON_SETPOS, 50); // split = 50 * 201 / 100 + 1 = 101
    EXPECT_EQ(at(100, 2), dark());
    EXPECT_EQ(at(101, 2), kWhite);
    EXPECT_EQ(at(2, 14), dark());
    EXPECT_EQ(at(199, 14), kWhite);
}

TEST_P(ProgressBarTest, RangeZeroAndPositionsAboveTheRangeDrawFull) {
    set(install::ALON_SETRANGE, 0);
    set(install::ALON_SETPOS, 0);
    EXPECT_EQ(at(150, 2), kWhite) << "range 0 counts as 1: position 0 is empty";
    set(install::ALON_SETPOS, 5);
    EXPECT_EQ(at(150, 2), dark()) << "any position of range 1 is full";
    set(install::ALON_SETRANGE, 100);
    set(install::ALON_SETPOS, 150);
    EXPECT_EQ(at(199, 2), dark());
    // The position is limited to the range only for drawing: 150 of 100 is drawn full while word 2
    // still holds 150.
    EXPECT_EQ(GetWindowWord(m_bar, 2), 150) << "the stored word keeps its value";
}

TEST_P(ProgressBarTest, TheSamePositionAgainCausesNoRepaint) {
    set(install::ALON_SETPOS, 30);
    HDC dc = GetDC(m_bar);
    RECT all = {0, 0, 202, 17};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // Green over the whole bar is a marker: a repaint would cover it, so finding it later shows
    // that nothing was drawn.
    FillRect(dc, &all, green);
    ReleaseDC(m_bar, dc);
    set(install::ALON_SETPOS, 30);
    EXPECT_EQ(at(3, 3), m_gdi->to_pixel(RGB(0, 255, 0))) << "not painted again";
    set(install::ALON_SETPOS, 31);
    // Position 31 puts the split at 31 * 201 / 100 + 1 = 63, so column 3 is in the dark part.
    EXPECT_EQ(at(3, 3), dark()) << "a new position repaints at once";
    DeleteObject(green);
}

INSTANTIATE_TEST_SUITE_P(Colours, ProgressBarTest, ::testing::Values(16, 2),
                         [](const auto& info) { return std::to_string(info.param) + "colours"; });

} // namespace
