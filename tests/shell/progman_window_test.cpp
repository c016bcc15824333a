// Program Manager's window as it shows: item titles wrap below their icons and are not cut.
#include "session_fixture.h"

#include "app/modules.h"
#include "shell/group_store.h"
#include "shell/progman.h"

namespace {

using session_test::SessionFixture;

class ProgmanWindowTest : public SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        m_kernel->modules().add(launcher::progman_module());
        put("C/WINDOWS/PROGMAN.EXE", "QUILLEX PROGRAM PROGMAN\r\n");
    }

    // The bands of rows in the title area (below the icon) that hold text-coloured pixels.
    struct Band {
        int top;
        int bottom; // exclusive
    };
    std::vector<Band> title_bands(HWND item) {
        const gdi::Surface& screen = m_session->compose();
        const uint32_t ink = m_gdi->to_pixel(GetSysColor(COLOR_WINDOWTEXT));
        RECT r;
        GetWindowRect(item, &r);
        std::vector<Band> bands;
        bool in_band = false;
        for (int y = r.top + GetSystemMetrics(SM_CYICON) + 2; y < r.bottom; ++y) {
            bool inked = false;
            for (int x = r.left; x < r.right && !inked; ++x)
                inked = screen.pixel(x, y) == ink;
            if (inked && !in_band)
                bands.push_back({y, y + 1});
            if (inked)
                bands.back().bottom = y + 1;
            in_band = inked;
        }
        return bands;
    }
};

TEST_F(ProgmanWindowTest, ItemTitlesWrapToThreeLinesBelowTheirIcons) {
    shell::ProgramGroups groups;
    ASSERT_TRUE(groups
                    .execute("[CreateGroup(Quillex)][AddItem(D:\\QLX.EXE,First)]"
                             "[AddItem(D:\\QLX.EXE,Purchaser)]"
                             "[AddItem(C:\\QLX4\\KESTRIM.EXE,Backup or Remove QLX)]")
                    .ok);
    ASSERT_TRUE(progman::save_groups(groups, {}));
    struct TitleCase {
        const char* title;
        size_t lines;
    };
    // The first item has the focus and its title stands on the highlight: not one of these.
    const TitleCase cases[] = {{"Purchaser", 1}, {"Backup or Remove QLX", 3}};
    then([&]() -> std::optional<user::InputEvent> {
        for (const TitleCase& c : cases) {
            HWND item = progman::find_item(c.title);
            EXPECT_NE(item, 0) << c.title;
            if (!item)
                continue;
            RECT r;
            GetWindowRect(item, &r);
            std::vector<Band> bands = title_bands(item);
            EXPECT_EQ(bands.size(), c.lines) << c.title;
            if (!bands.empty()) {
                EXPECT_LT(bands.back().bottom, r.bottom) << c.title << ": the last line is whole";
            }
        }
        PostMessage(progman::main_window(), WM_CLOSE, 0, 0);
        return user::mouse_event(user::InputKind::MouseMove, POINT{0, 0});
    });
    EXPECT_EQ(m_session->run_module("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE"), 0);
}

} // namespace
