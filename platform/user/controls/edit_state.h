// The state of one edit control window, shared by its painting, input and message handling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <win16/types.h>

#include "user/controls/edit_text.h"
#include "user/controls/text_layout.h"
#include "user/controls/thumb_drag.h"

namespace controls {

struct EditState {
    HWND hwnd = 0;
    EditText text;
    HFONT font = 0;
    bool focused = false;
    bool modified = false;
    bool mouse_selecting = false;
    ThumbDrag thumb;

    // Tab stops in dialog units of the control's font, as EM_SETTABSTOPS gave them: none for
    // one every 32 units, one for a stop every so many, more for those stops.
    std::vector<int16_t> tab_stops;

    // Font measurements, taken again when the font changes.
    bool metrics_valid = false;
    CharWidths widths;
    int line_height = 0;

    // Multi-line layout, made again when the text or the width changes.
    bool layout_valid = false;
    int layout_width = -1;
    std::vector<LineSpan> lines;
    size_t top_line = 0;
    int caret_goal_x = -1; // where Up and Down aim, in text pixels; -1 for the caret's own x

    // Single-line horizontal scrolling, in pixels of text.
    int x_offset = 0;
};

} // namespace controls
