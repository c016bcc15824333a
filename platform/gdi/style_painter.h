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
constexpr int menu_bar_row = 18;        // one row of a menu bar (SM_CYMENU)
// How far a sizing frame's corner reaches along each edge from the corner: the notch there
// shows where sizing one edge turns into sizing two.
constexpr int sizing_corner = caption_height + frame_sizing;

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
enum class CaptionButton { None, Minimize, Maximize };
struct FrameLook {
    FrameKind kind = FrameKind::Thin;
    bool caption = false;     // WS_CAPTION
    bool system_menu = false; // WS_SYSMENU: the box at the caption's left
    bool active = true;
    bool minimize_box = false; // WS_MINIMIZEBOX: a button at the caption's right
    bool maximize_box = false; // WS_MAXIMIZEBOX: a button at the caption's right end
    bool maximized = false;    // the maximise button shows the restore arrows instead
    bool child = false;        // a child window's system-menu box shows a shorter bar
    int menu_height = 0;       // the menu bar's height below the caption (its last line included)
    CaptionButton pressed = CaptionButton::None; // a caption button held down
};
// The client rectangle inside a window rectangle with that frame (both in the same
// coordinates), so that USER can place the client area.
RECT frame_client_rect(const RECT& window, const FrameLook& look);
// The caption bar's rectangle, its system-menu box and its buttons (each empty when there is
// none), and the menu bar's rectangle, for hit-testing.
RECT frame_caption_rect(const RECT& window, const FrameLook& look);
RECT frame_system_menu_rect(const RECT& window, const FrameLook& look);
RECT frame_minimize_button_rect(const RECT& window, const FrameLook& look);
RECT frame_maximize_button_rect(const RECT& window, const FrameLook& look);
RECT frame_menu_bar_rect(const RECT& window, const FrameLook& look);
// Draws the border and caption (title centred, cp1252) of the window; the menu bar and the
// client area are left alone.
void draw_window_frame(HDC dc, const RECT& window, const FrameLook& look, const char* title);

// A maximised child's controls in its parent's menu bar, which stand in for its hidden
// caption: its system-menu box at the bar's left end and its restore button at the right end.
void draw_bar_system_box(HDC dc, const RECT& box, bool selected);
void draw_bar_restore_button(HDC dc, const RECT& box, bool pressed);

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

// The system's cursors: the arrow, the hourglass, the edit's I-beam, the arrows that size by
// an edge (north-south, west-east) or a corner (north-west to south-east and north-east to
// south-west), the four-headed arrow of a keyboard move and the cross.
enum class CursorShape {
    Arrow,
    Hourglass,
    IBeam,
    SizeNS,
    SizeWE,
    SizeNWSE,
    SizeNESW,
    SizeAll,
    Cross
};
POINT cursor_hotspot(CursorShape shape);
// Cursors go straight onto the composed frame, over everything; hotspot at (x, y).
void draw_cursor(Surface& surface, int x, int y, CursorShape shape);

// The dotted focus rectangle (every other pixel inverted), as DrawFocusRect draws it.
void draw_focus_rect(HDC dc, const RECT& rect);

} // namespace gdi
