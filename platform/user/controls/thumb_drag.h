// Dragging the thumb of a window's own vertical scroll bar (WS_VSCROLL). USER draws that bar
// and turns presses on its arrows and track into WM_VSCROLL; the edit and list box follow a
// press on the thumb themselves, with the same geometry, and report SB_THUMBTRACK positions.
#pragma once

#include <win16/user.h>

namespace controls {

class ThumbDrag {
  public:
    bool active() const { return m_active; }
    // A WM_NCLBUTTONDOWN (screen point in lparam): starts a drag when it lands on the thumb,
    // taking the capture. Answers whether it did.
    bool begin(HWND hwnd, WPARAM hit, LPARAM lparam);
    // A WM_MOUSEMOVE or WM_LBUTTONUP during the drag (client point): the position the thumb
    // stands for.
    int position(HWND hwnd, LPARAM lparam) const;
    // Ends the drag and frees the capture.
    void end();

  private:
    bool m_active = false;
    int m_grab = 0; // the press's distance below the thumb's top
};

} // namespace controls
