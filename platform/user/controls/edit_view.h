// What an edit control shows: its font measurements, line layout, text rectangle, scrolling,
// caret position and painting.
#pragma once

#include <cstddef>
#include <string_view>

#include <win16/user.h>

#include "user/controls/edit_state.h"

namespace controls::edit {

DWORD style_of(const EditState& s);
bool is_multiline(const EditState& s);
bool is_read_only(const EditState& s);

void ensure_metrics(EditState& s);
void ensure_layout(EditState& s);
// The text and the layout no longer match (text changed, font or size changed).
inline void invalidate_layout(EditState& s) {
    s.layout_valid = false;
}

// Where the text goes, inside the border and the margins, in client coordinates.
RECT text_rect(EditState& s);
int visible_lines(EditState& s);
size_t line_count(EditState& s);
size_t max_top_line(EditState& s);

// The byte offset under a client point (clamped into the text).
size_t offset_at_point(EditState& s, POINT pt);
// The caret's x within its line, in text pixels (before horizontal scrolling).
int caret_line_x(EditState& s);

// Scrolls so that the caret can be seen; updates the scroll bar and the caret.
void scroll_caret_into_view(EditState& s);
// Sets the first visible line (clamped) and repaints when it moved. Returns whether it did.
bool scroll_to_line(EditState& s, long line);
void update_scroll_bar(EditState& s);
void update_caret(EditState& s);

void paint(EditState& s, HDC dc);

} // namespace controls::edit
