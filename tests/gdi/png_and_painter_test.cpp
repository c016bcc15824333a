// Screenshots and the style painter's shapes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "gdi/png_writer.h"
#include "gdi/style_painter.h"
#include "gdi_fixture.h"

namespace gdi::testing {

using PngTest = GdiTest;

TEST_F(PngTest, WrittenPngReadsBackPixelForPixel) {
    // The three channels differ and so do width and height, so swapped channels or axes would show
    // up.
    Surface s(5, 3, 0x123456);
    s.set_pixel(0, 0, 0xFF0000);
    s.set_pixel(4, 2, 0x00FF7F);
    // The process id keeps test runs going on at the same time from using the same file.
    std::string path = "gdi_png_round_trip_" + std::to_string(::getpid()) + ".png";
    std::string error;
    ASSERT_TRUE(write_png(s, path, &error)) << error;
    Surface back;
    ASSERT_TRUE(read_png(path, back, &error)) << error;
    // Removed before the comparisons, because a failing ASSERT leaves the test at once.
    std::remove(path.c_str());
    // The sizes must match before the loop reads pixels by the original's coordinates.
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.pixel(x, y), s.pixel(x, y)) << x << "," << y;
}

TEST_F(PngTest, UnwritablePathFailsWithAReason) {
    Surface s(2, 2);
    std::string error;
    EXPECT_FALSE(write_png(s, "/nonexistent-folder/x.png", &error));
    EXPECT_FALSE(error.empty());
    Surface back;
    EXPECT_FALSE(read_png("/nonexistent-folder/x.png", back, &error));
}

class PainterTest : public GdiTest {
  protected:
    HDC dialog_dc(int w, int h) {
        // The surface has the same grey as a button's face, so a pixel left alone and a pixel of
        // bare face look alike.
        HDC dc = make_dc(w, h, 0xC0C0C0);
        SelectObject(dc, create_point_font("Helv", 8, false));
        return dc;
    }
};

TEST_F(PainterTest, FrameMetricsPlaceTheClientArea) {
    RECT window{0, 0, 200, 100};
    // The expected rectangles add up from the border and the caption: a dialog border takes 4
    // pixels on each side and a caption 20 more at the top, giving 24. A thin border takes 1, so
    // with a caption the top is 21.
    struct Case {
        const char* name;
        FrameLook look;
        RECT client;
    } cases[] = {
        {"modal dialog with caption", {FrameKind::Dialog, true, true, true}, {4, 24, 196, 96}},
        {"modal dialog without caption", {FrameKind::Dialog, false, false, true}, {4, 4, 196, 96}},
        {"thin border", {FrameKind::Thin, false, false, true}, {1, 1, 199, 99}},
        {"thin with caption", {FrameKind::Thin, true, false, true}, {1, 21, 199, 99}},
        {"none", {FrameKind::None, false, false, true}, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        RECT client = frame_client_rect(window, c.look);
        EXPECT_EQ(client.left, c.client.left) << c.name;
        EXPECT_EQ(client.top, c.client.top) << c.name;
        EXPECT_EQ(client.right, c.client.right) << c.name;
        EXPECT_EQ(client.bottom, c.client.bottom) << c.name;
    }
    FrameLook look{FrameKind::Dialog, true, true, true};
    RECT box = frame_system_menu_rect(window, look);
    // The box starts right after the 4-pixel border.
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.right - box.left, box.bottom - box.top) << "a square box";
}

TEST_F(PainterTest, CaptionColoursFollowActivation) {
    HDC dc = dialog_dc(200, 60);
    RECT window{0, 0, 200, 60};
    FrameLook look{FrameKind::Dialog, true, false, true};
    draw_window_frame(dc, window, look, "Title");
    // The point lies in the caption band, which starts at row 4, and well to the left of where the
    // title is looked for.
    EXPECT_EQ(px(10, 10), 0x000080u) << "active caption";
    EXPECT_EQ(px(0, 30), 0x000000u) << "outer frame line";
    EXPECT_GT(count_pixels(0xFFFFFF, {60, 4, 140, 23}), 0) << "white title";
    // The frame is drawn again on the same surface, so the new caption has to cover the old one
    // completely.
    look.active = false;
    draw_window_frame(dc, window, look, "Title");
    EXPECT_EQ(px(10, 10), 0xFFFFFFu) << "inactive caption";
}

TEST_F(PainterTest, PushButtonStates) {
    RECT r{0, 0, 60, 24};
    // Each call starts from a fresh grey surface, so nothing of an earlier state is left under the
    // next one.
    auto draw = [&](ButtonLook look) {
        HDC dc = dialog_dc(60, 24);
        draw_push_button(dc, r, "OK", look);
        return dc;
    };
    draw(ButtonLook::Normal);
    EXPECT_EQ(px(0, 0), 0xC0C0C0u) << "corners are cut";
    EXPECT_EQ(px(1, 0), 0x000000u);
    EXPECT_EQ(px(1, 1), 0xFFFFFFu) << "highlight inside the border";
    // Column 59 is the border of a button 60 wide, so 58 is the first column inside it.
    EXPECT_EQ(px(58, 12), 0x808080u) << "shadow at the right";
    EXPECT_GT(count_pixels(0x000000, {20, 6, 40, 18}), 0) << "black text";
    draw(ButtonLook::Default);
    EXPECT_EQ(px(1, 1), 0x000000u) << "the default button's second frame line";
    draw(ButtonLook::Pressed);
    EXPECT_EQ(px(1, 1), 0x808080u) << "sunken";
    EXPECT_EQ(px(57, 12), 0xC0C0C0u) << "no shadow at the right";
    draw(ButtonLook::Disabled);
    // The area holds the label and stays clear of the black border, so any black here would be
    // text.
    EXPECT_EQ(count_pixels(0x000000, {20, 6, 40, 18}), 0);
    EXPECT_GT(count_pixels(0x808080, {20, 6, 40, 18}), 0) << "grey text";
    draw(ButtonLook::Focused);
    // The dots invert the face around the text, as the display inverts it.
    EXPECT_GT(count_pixels(m_gdi.colors().invert(0xC0C0C0), {3, 3, 57, 21}), 8) << "dotted focus";
}

// The dots go round the label, its descenders and its mnemonic's underline, and touch none
// of them: the pixels that the focus changes were all bare face before.
TEST_F(PainterTest, FocusDotsGoRoundTheLabelAndItsUnderline) {
    // The split literal ends the hex escape after E7, as the a that follows would otherwise be
    // read as another hex digit. The labels cover descenders, a cedilla, accented capitals and a
    // mnemonic inside the word, in tall and in low buttons.
    struct Case {
        const char* label;
        int height; // the button's, in pixels
    } cases[] = {
        {"&English", 35},
        {"&Fran\xE7"
         "ais",
         35},
        {"&Deutsch", 35},
        {"&OK", 23},
        {"E&xit", 23},
        {"&gyp", 23},
        {"\xC9&tat", 23},
        {"&\xD6sterreich", 23},
    };
    const uint32_t face = 0xC0C0C0;
    for (const Case& c : cases) {
        for (ButtonLook kind : {ButtonLook::Normal, ButtonLook::Default}) {
            RECT r{0, 0, 80, static_cast<int16_t>(c.height)};
            draw_push_button(dialog_dc(80, c.height), r, c.label, kind);
            // A copy is needed because the next dialog_dc refills the fixture's surface.
            const Surface before = m_surface;
            draw_push_button(dialog_dc(80, c.height), r, c.label, kind | ButtonLook::Focused);
            int dots = 0, on_ink = 0;
            // Both boxes start inside out, beyond any pixel of a button 80 wide and at most 35
            // high, so the first pixel found sets all sides.
            RECT ink{80, 100, 0, 0}, ring{80, 100, 0, 0};
            auto grow = [](RECT& box, int x, int y) {
                // RECT holds 16-bit values while the coordinates are int, hence the comparison in
                // int and the casts back.
                box = RECT{static_cast<int16_t>(std::min<int>(box.left, x)),
                           static_cast<int16_t>(std::min<int>(box.top, y)),
                           static_cast<int16_t>(std::max<int>(box.right, x + 1)),
                           static_cast<int16_t>(std::max<int>(box.bottom, y + 1))};
            };
            // Leaves out 4 pixels on each side: the black frame would otherwise count as ink and
            // stretch the label's box to the whole button.
            for (int y = 4; y < c.height - 4; ++y)
                for (int x = 4; x < 76; ++x) {
                    if (before.pixel(x, y) == 0x000000)
                        grow(ink, x, y);
                    if (before.pixel(x, y) != m_surface.pixel(x, y)) {
                        ++dots;
                        // A changed pixel that was not bare face before belonged to the label or
                        // its underline.
                        on_ink += before.pixel(x, y) != face;
                        grow(ring, x, y);
                    }
                }
            // The focused button with its text as '#', the dots as 'o', the face blank.
            std::string name =
                std::string(c.label) + (kind == ButtonLook::Default ? " (default)" : "") + "\n";
            // Builds the picture row by row, with the line break added in the loop's own step.
            for (int y = 0; y < c.height; ++y, name += '\n')
                for (int x = 0; x < 80; ++x)
                    name += before.pixel(x, y) != m_surface.pixel(x, y) ? 'o'
                            : m_surface.pixel(x, y) == face             ? ' '
                            : m_surface.pixel(x, y) == 0                ? '#'
                                                                        : '.';
            // Without this, a button that shows no focus at all would pass the next check with 0
            // dots on ink.
            EXPECT_GT(dots, 20) << name;
            EXPECT_EQ(on_ink, 0) << name << "dots on the label or its underline";
            // The comparisons are strict, so on each side some dot lies at least one pixel beyond
            // the ink.
            EXPECT_TRUE(ring.left < ink.left && ring.top < ink.top && ring.right > ink.right &&
                        ring.bottom > ink.bottom)
                << name << "the dots do not go round the label";
        }
    }
}

TEST_F(PainterTest, IconsStayInTheirCellAndDiffer) {
    std::string pictures[4];
    int i = 0;
    for (MessageIcon icon : {MessageIcon::Information, MessageIcon::Stop, MessageIcon::Exclamation,
                             MessageIcon::Question}) {
        HDC dc = make_dc(40, 40, 0xC0C0C0);
        draw_message_icon(dc, 4, 4, icon);
        EXPECT_GT(count_not(0xC0C0C0, {4, 4, 36, 36}), 200) << i;
        // The cell is 32 pixels square with a margin of 4 around it. Equal counts for the surface
        // and the cell mean that the margin was not touched.
        EXPECT_EQ(count_not(0xC0C0C0, {0, 0, 40, 40}), count_not(0xC0C0C0, {4, 4, 36, 36})) << i;
        if (icon == MessageIcon::Stop) {
            EXPECT_GT(count_pixels(0xFF0000, {4, 4, 36, 36}), 300) << "a red sign";
        }
        // The picture tells only black, white and other apart, so icons compare by shape and not
        // by their exact colours.
        pictures[i++] = picture({4, 4, 36, 36});
    }
    // The indices follow the order of the loop: 0 is information and 3 is question.
    EXPECT_NE(pictures[0], pictures[3]) << "information and question differ";
}

TEST_F(PainterTest, CursorsAreDrawnAtTheirHotspot) {
    m_surface.resize(40, 40, 0x808080);
    draw_cursor(m_surface, 10, 10, CursorShape::Arrow);
    EXPECT_EQ(m_surface.pixel(10, 10), 0x000000u) << "the arrow's tip is its hotspot";
    EXPECT_EQ(m_surface.pixel(9, 10), 0x808080u);
    // Wipes the arrow away, so the hourglass is checked on a plain surface.
    m_surface.fill(0x808080);
    POINT hot = cursor_hotspot(CursorShape::Hourglass);
    draw_cursor(m_surface, 20, 20, CursorShape::Hourglass);
    // The hotspot lands on (20, 20), so the image's top-left corner lies that much further up and
    // left. A hotspot of (5, 7), for instance, would put it at (15, 13).
    EXPECT_EQ(m_surface.pixel(20 - hot.x, 20 - hot.y), 0x000000u) << "top-left of the glass";
}

} // namespace gdi::testing
