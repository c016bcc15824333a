// Changing a menu after it is made: the popup at a place, and items taken out by command or
// by place, with the popup they open.
#include "session_fixture.h"

namespace user_test {
namespace {

class MenuEditTest : public SessionTest {
  protected:
    // A bar of File (Open 1, Exit 2) and Window (Cascade 3), and a plain item 4.
    void SetUp() override {
        m_bar = CreateMenu();
        m_file = CreatePopupMenu();
        m_window = CreatePopupMenu();
        AppendMenu(m_file, MF_STRING, 1, "&Open");
        AppendMenu(m_file, MF_STRING, 2, "E&xit");
        AppendMenu(m_window, MF_STRING, 3, "&Cascade");
        AppendMenu(m_bar, MF_POPUP, m_file, "&File");
        AppendMenu(m_bar, MF_POPUP, m_window, "&Window");
        AppendMenu(m_bar, MF_STRING, 4, "&Help");
    }
    HMENU m_bar = 0, m_file = 0, m_window = 0;
};

TEST_F(MenuEditTest, GetSubMenuAnswersThePopupAtAPlace) {
    EXPECT_EQ(GetSubMenu(m_bar, 0), m_file);
    EXPECT_EQ(GetSubMenu(m_bar, 1), m_window);
    EXPECT_EQ(GetSubMenu(m_bar, 2), 0) << "a plain item opens no popup";
    EXPECT_EQ(GetSubMenu(m_bar, 3), 0) << "past the end";
    EXPECT_EQ(GetSubMenu(m_bar, -1), 0);
    EXPECT_EQ(GetSubMenu(0x7777, 0), 0) << "no such menu";
}

TEST_F(MenuEditTest, DeleteMenuTakesItemsOutByCommandOrByPlace) {
    EXPECT_TRUE(DeleteMenu(m_bar, 2, MF_BYCOMMAND)) << "found in the File popup";
    EXPECT_EQ(GetMenuItemCount(m_file), 1);
    EXPECT_EQ(GetMenuItemID(m_file, 0), 1u);
    EXPECT_FALSE(DeleteMenu(m_bar, 2, MF_BYCOMMAND)) << "gone already";
    EXPECT_TRUE(DeleteMenu(m_window, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(m_window), 0);
    EXPECT_FALSE(DeleteMenu(m_window, 0, MF_BYPOSITION)) << "no place 0 left";
    EXPECT_TRUE(DeleteMenu(m_bar, 0, MF_BYPOSITION)) << "the File popup";
    EXPECT_EQ(GetMenuItemCount(m_file), -1) << "destroyed with its item";
    EXPECT_EQ(GetMenuItemCount(m_bar), 2);
    EXPECT_EQ(GetSubMenu(m_bar, 0), m_window);
}

} // namespace
} // namespace user_test
