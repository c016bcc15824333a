// Program Manager's window as it shows: item titles wrap below their icons and are not cut,
// and each item shows the icon of the program it starts.
#include "session_fixture.h"

#include "app/modules.h"
#include "rc/icon_image.h"
#include "rc/resource_table.h"
#include "shell/group_store.h"
#include "shell/progman.h"

#include <set>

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

// The first icon resource of a registered module, as its picture file drew it.
std::optional<rc::IconImage> module_icon(kernel::Kernel& kernel, const char* module) {
    const kernel::ModuleImage* image = kernel.modules().find(module);
    if (!image || !image->resources)
        return std::nullopt;
    auto table = rc::ResourceTable::parse({image->resources, image->resources_size});
    if (table)
        for (const rc::Resource& r : table->resources())
            if (r.type == rc::ResourceId(uint16_t{3}))
                return rc::IconImage::parse(r.data);
    return std::nullopt;
}

// Each program's own icon, in the look that fits the display: the colours on a 16-colour
// one, the icon's black-and-white drawing on a two-colour one. A document, and a program
// file that has no icon, show ours.
class ProgramIconsTest : public ProgmanWindowTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        ProgmanWindowTest::SetUp();
        m_session.reset();
        m_gdi = std::make_unique<gdi::Gdi>(640, 480, GetParam());
        m_session = std::make_unique<user::Session>(*m_kernel, *m_gdi, m_input, m_front_end);
        launcher::register_modules(*m_kernel);
        put("D/INSTALL.EXE", "QUILLEX PROGRAM INSTALL\r\n");
        put("D/KESTRIM.EXE", "QUILLEX PROGRAM KESTRIM\r\n");
        put("D/QLX.EXE", "QUILLEX PROGRAM QLX\r\n");
        put("D/FREE/PC/BROWSER/BROWSER.EXE", "QUILLEX PROGRAM BROWSER\r\n");
        put("D/FREE/PC/FOLIREAD/DISK1/SETUP.EXE", "QUILLEX PROGRAM READERSETUP\r\n");
        put("D/FREE/PC/README.WRI", "Read me.\r\n");
    }

    // The 32 x 32 pixels at an item's icon, as the screen shows them.
    std::vector<uint32_t> icon_pixels(HWND item) {
        const gdi::Surface& screen = m_session->compose();
        RECT r;
        GetWindowRect(item, &r);
        const int x0 = r.left + (r.right - r.left - 32) / 2, y0 = r.top + 2;
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels.push_back(screen.pixel(x0 + x, y0 + y));
        return pixels;
    }
};

TEST_P(ProgramIconsTest, EachItemShowsTheIconOfItsProgram) {
    const bool monochrome = GetParam() == 2;
    struct Program {
        const char* title;
        const char* file;
        const char* module; // 0: shows ours
    } programs[] = {
        {"Installer", "D:\\INSTALL.EXE", "INSTALL"},
        {"Utility", "D:\\KESTRIM.EXE", "KESTRIM"},
        {"Purchaser", "D:\\QLX.EXE", "QLX"},
        {"Browser", "D:\\FREE\\PC\\BROWSER\\BROWSER.EXE", "BROWSER"},
        {"Document", "D:\\FREE\\PC\\README.WRI", nullptr},
        {"Setup", "D:\\FREE\\PC\\FOLIREAD\\DISK1\\SETUP.EXE", nullptr},
    };
    std::string commands = "[CreateGroup(Quillex)]";
    for (const Program& p : programs)
        commands += std::string("[AddItem(") + p.file + "," + p.title + ")]";
    shell::ProgramGroups groups;
    ASSERT_TRUE(groups.execute(commands).ok);
    ASSERT_TRUE(progman::save_groups(groups, {}));
    then([&]() -> std::optional<user::InputEvent> {
        std::set<std::vector<uint32_t>> shown;
        for (const Program& p : programs) {
            HWND item = progman::find_item(p.title);
            EXPECT_NE(item, 0) << p.title;
            if (!item)
                continue;
            const std::vector<uint32_t> pixels = icon_pixels(item);
            shown.insert(pixels);
            if (!p.module)
                continue;
            const std::optional<rc::IconImage> icon = module_icon(*m_kernel, p.module);
            if (!icon || icon->monochrome.empty()) {
                ADD_FAILURE() << p.module << " has no icon of both looks";
                continue;
            }
            const std::vector<uint32_t>& drawn = monochrome ? icon->monochrome : icon->pixels;
            int differ = 0;
            for (size_t i = 0; i < drawn.size(); ++i)
                if ((drawn[i] >> 24) && (drawn[i] & 0xFFFFFF) != pixels[i])
                    ++differ;
            EXPECT_EQ(differ, 0) << p.title << ": pixels unlike its program's icon";
        }
        // Four programs' own icons, ours for the setup, which has none, and the page of a
        // document.
        EXPECT_EQ(shown.size(), 6u) << "every item's icon differs from the others";
        PostMessage(progman::main_window(), WM_CLOSE, 0, 0);
        return user::mouse_event(user::InputKind::MouseMove, POINT{0, 0});
    });
    EXPECT_EQ(m_session->run_module("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE"), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, ProgramIconsTest, ::testing::Values(2, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "colours";
                         });

} // namespace
