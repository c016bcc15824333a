// The look of the window manager and the standard controls, drawn in one place so that the
// controls only decide what state they are in. Every function draws through a DC (its origin
// and clip apply) in the current system colours; rectangles are in the DC's coordinates.
#pragma once

#include <cstdint>

#include "gdi/surface.h"
#include "win16/types.h"

namespace gdi {

// ---- Metrics of the look ----
constexpr int caption_height = 20;      // caption bar, including its bottom line
constexpr int frame_thin = 1;           // a plain border
constexpr int frame_dialog = 4;         // a dialog / modal frame (outer line + 3)
constexpr int frame_sizing = 4;         // a thick (sizing) frame
constexpr int scroll_bar_width = 17;    // a vertical scroll bar's width
constexpr int scroll_arrow_height = 17; // its arrow boxes' height (a horizontal bar's height)
constexpr int icon_size = 32;           // message-box icons
constexpr int cursor_size = 32;         // cursor images

// ---- Push buttons ----
enum class ButtonLook : uint8_t {
    Normal = 0,
    Pressed = 1,  // held down: sunken face, text moved 1 down-right
    Default = 2,  // the default push button: extra black frame
    Focused = 4,  // dotted focus rectangle around the text
    Disabled = 8, // grey text
};
constexpr ButtonLook operator|(ButtonLook a, ButtonLook b) {
    return static_cast<ButtonLook>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool has(ButtonLook set, ButtonLook flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

// The whole push button (rect = the control's window rectangle), text with & mnemonics,
// centred in the selected font of dc (select the dialog font first).
void draw_push_button(HDC dc, const RECT& rect, const char* text, ButtonLook look);

// ---- Edit and list box borders ----
enum class BorderLook { Flat, Sunken };
// Draws the border and returns the rectangle inside it (the text area, not filled).
RECT draw_edit_border(HDC dc, const RECT& rect, BorderLook look);

// ---- Window frames ----
enum class FrameKind {
    None,   // child without border
    Thin,   // WS_BORDER: one black line
    Dialog, // DS_MODALFRAME / WS_DLGFRAME: the thick modal border
    Sizing, // WS_THICKFRAME
};
struct FrameLook {
    FrameKind kind = FrameKind::Thin;
    bool caption = false;     // WS_CAPTION
    bool system_menu = false; // WS_SYSMENU: the box at the caption's left
    bool active = true;
};
// The client rectangle inside a window rectangle with that frame (both in the same
// coordinates), so that USER can place the client area.
RECT frame_client_rect(const RECT& window, const FrameLook& look);
// The caption bar's rectangle, and its system-menu box (empty when there is none), for
// hit-testing.
RECT frame_caption_rect(const RECT& window, const FrameLook& look);
RECT frame_system_menu_rect(const RECT& window, const FrameLook& look);
// Draws the border and caption (title centred, cp1252) of the window; the client area is
// left alone.
void draw_window_frame(HDC dc, const RECT& window, const FrameLook& look, const char* title);

// ---- Scroll bars ----
enum class ScrollArrow { Up, Down, Left, Right };
void draw_scroll_arrow(HDC dc, const RECT& rect, ScrollArrow arrow, bool pressed, bool disabled);
void draw_scroll_thumb(HDC dc, const RECT& rect);
// The track between the arrows; pressed: the part being paged is shown dark.
void draw_scroll_track(HDC dc, const RECT& rect, bool pressed);

// ---- List boxes ----
// One item line: text left-aligned with a 2-pixel indent; selected items in highlight
// colours; focused adds the dotted focus rectangle.
void draw_list_item(HDC dc, const RECT& rect, const char* text, bool selected, bool focused);

// ---- Icons and cursors ----
enum class MessageIcon { Information, Stop, Exclamation, Question };
void draw_message_icon(HDC dc, int x, int y, MessageIcon icon);

enum class CursorShape { Arrow, Hourglass };
POINT cursor_hotspot(CursorShape shape);
// Cursors go straight onto the composed frame, over everything; hotspot at (x, y).
void draw_cursor(Surface& surface, int x, int y, CursorShape shape);

// The dotted focus rectangle (every other pixel inverted), as DrawFocusRect draws it.
void draw_focus_rect(HDC dc, const RECT& rect);

} // namespace gdi
