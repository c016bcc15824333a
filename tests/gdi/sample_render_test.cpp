// Renders a sample of the look (button, edit, caption, accented text) to a PNG in the build
// folder, for a person to look at; checks only that it was written.
#include <cstring>

#include "gdi/png_writer.h"
#include "gdi/style_painter.h"
#include "gdi_fixture.h"

namespace gdi::testing {

namespace {

void render_sample(Surface& surface, const std::string& name) {
    HDC dc = create_dc(
        surface, POINT{0, 0},
        RECT{0, 0, static_cast<int16_t>(surface.width()), static_cast<int16_t>(surface.height())});
    RECT all{0, 0, static_cast<int16_t>(surface.width()), static_cast<int16_t>(surface.height())};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BACKGROUND));
    RECT window{10, 10, 410, 250};
    FrameLook look{FrameKind::Dialog, true, true, true};
    RECT client = frame_client_rect(window, look);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    draw_window_frame(dc, window, look, "Quillex Installation - Read Me");
    HFONT helv = create_point_font("Helv", 8, false);
    SelectObject(dc, helv);
    RECT b1{30, 50, 105, 73};
    draw_push_button(dc, b1, "&Continue", ButtonLook::Default | ButtonLook::Focused);
    RECT b2{115, 50, 190, 73};
    draw_push_button(dc, b2, "E&xit", ButtonLook::Normal);
    RECT b3{200, 50, 275, 73};
    draw_push_button(dc, b3, "&Back", ButtonLook::Pressed);
    RECT b4{285, 50, 360, 73};
    draw_push_button(dc, b4, "&Disabled", ButtonLook::Disabled);
    RECT edit{30, 85, 230, 105};
    FillRect(dc, &edit, GetSysColorBrush(COLOR_WINDOW));
    RECT inner = draw_edit_border(dc, edit, BorderLook::Flat);
    const char* path = "C:\\QLX4\\";
    ExtTextOut(dc, inner.left + 2, inner.top + 2, ETO_CLIPPED, &inner, path,
               static_cast<UINT>(std::strlen(path)), nullptr);
    RECT sunk{240, 85, 380, 105};
    FillRect(dc, &sunk, GetSysColorBrush(COLOR_WINDOW));
    draw_edit_border(dc, sunk, BorderLook::Sunken);
    SetBkMode(dc, TRANSPARENT);
    RECT text{30, 115, 380, 150};
    const char* accents = "Fran\xE7"
                          "ais, \xE9t\xE9, M\xFCnchen, Stra\xDF"
                          "e, l\x92"
                          "aide \x80 5";
    DrawText(dc, accents, -1, &text, DT_LEFT | DT_WORDBREAK);
    int x = 30;
    for (MessageIcon icon : {MessageIcon::Information, MessageIcon::Stop, MessageIcon::Exclamation,
                             MessageIcon::Question}) {
        draw_message_icon(dc, x, 150, icon);
        x += 40;
    }
    RECT list{200, 150, 380, 200};
    FillRect(dc, &list, GetSysColorBrush(COLOR_WINDOW));
    RECT item1{201, 151, 363, 164}, item2{201, 164, 363, 177};
    draw_list_item(dc, item1, "Australia", false, false);
    draw_list_item(dc, item2, "\xD6sterreich", true, true);
    RECT up{363, 150, 380, 167}, track{363, 167, 380, 183}, down{363, 183, 380, 200};
    draw_scroll_arrow(dc, up, ScrollArrow::Up, false, false);
    draw_scroll_track(dc, track, false);
    RECT thumb{363, 167, 380, 177};
    draw_scroll_thumb(dc, thumb);
    draw_scroll_arrow(dc, down, ScrollArrow::Down, false, false);
    draw_cursor(surface, 60, 215, CursorShape::Arrow);
    draw_cursor(surface, 100, 215, CursorShape::Hourglass);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(helv);
    release_dc(dc);
    std::string error;
    ASSERT_TRUE(write_png(surface, name + ".png", &error)) << error;
    // A copy three times as large, where single pixels can be judged.
    Surface large(surface.width() * 3, surface.height() * 3);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.set_pixel(x, y, surface.pixel(x / 3, y / 3));
    ASSERT_TRUE(write_png(large, name + "_x3.png", &error)) << error;
}

} // namespace

TEST_F(GdiTest, SampleRendersToPng) {
    Surface surface(420, 260);
    render_sample(surface, "gdi_sample");
}

class MonochromeSample : public GdiTest {
  protected:
    MonochromeSample() : GdiTest(2) {}
};

TEST_F(MonochromeSample, RendersToPng) {
    Surface surface(420, 260);
    render_sample(surface, "gdi_sample_mono");
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            ASSERT_TRUE(surface.pixel(x, y) == 0 || surface.pixel(x, y) == 0xFFFFFF)
                << x << "," << y;
}

} // namespace gdi::testing
