// The marks of check boxes and radio buttons: a square box with a cross (grey all over in a
// three-state box's third state), a round one with a dot, in the window colours (grey inside
// while pressed).
#pragma once

#include <win16/user.h>

namespace controls {

// The side of the box or circle, in pixels.
constexpr int check_mark_size = 12;

void draw_check_box(HDC dc, const RECT& box, UINT check, bool pressed, bool disabled);
void draw_radio_mark(HDC dc, const RECT& box, bool checked, bool pressed, bool disabled);

} // namespace controls
