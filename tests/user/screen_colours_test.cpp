// What the composer adds to the windows on a 16-colour display: a desktop of a colour the VGA
// lacks is dithered, and the caret inverts by hardware index.
#include "session_fixture.h"

#include <set>

namespace user_test {
namespace {

bool is_vga(uint32_t pixel) {
    static const std::set<uint32_t> vga = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return vga.count(pixel) != 0;
}

TEST_F(SessionTest, TheDesktopAndTheCaretShowTheDisplaysOwnColours) {
    const int background = COLOR_BACKGROUND, window = COLOR_WINDOW;
    const COLORREF teal_grey = RGB(64, 128, 128), light_grey = RGB(192, 192, 192);
    SetSysColors(1, &background, &teal_grey);
    SetSysColors(1, &window, &light_grey);
    HWND hwnd = make_recorder("Caret", WS_POPUP | WS_VISIBLE, 0, 100, 100, 60, 40);
    UpdateWindow(hwnd);
    CreateCaret(hwnd, 0, 2, 10);
    SetCaretPos(5, 5);
    ShowCaret(hwnd);
    const gdi::Surface& screen = m_session->compose();
    std::set<uint32_t> desktop;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            desktop.insert(screen.pixel(x, y));
    EXPECT_GE(desktop.size(), 2u) << "dithered";
    for (uint32_t p : desktop)
        EXPECT_TRUE(is_vga(p)) << std::hex << p;
    EXPECT_EQ(screen.pixel(100 + 6, 100 + 8), 0x808080u) << "light grey under the caret";
    EXPECT_EQ(screen.pixel(100 + 20, 100 + 8), 0xC0C0C0u) << "beside it";
    DestroyCaret();
    DestroyWindow(hwnd);
}

} // namespace
} // namespace user_test
