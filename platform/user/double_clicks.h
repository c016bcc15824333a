// Which presses of a mouse button make a double click, decided from the presses alone so that
// every front-end gives the same ones. A press completes a double click when it follows the
// press before it
//
//   with the same button, on the same window and the same part of it (client or frame),
//   within the double-click time (GetDoubleClickTime, 500 ms unless set), and
//   within the double-click rectangle centred on that press (SM_CXDOUBLECLK x SM_CYDOUBLECLK),
//
// and the window takes double clicks there: a frame always does, a client area only when its
// class has CS_DBLCLKS. A double click uses both its presses up, so a third press starts
// again as a single one: four quick presses are two double clicks.
#pragma once

#include "win16/types.h"

#include <optional>

namespace user {

struct Press {
    int button = 0;     // 0 left, 1 right
    HWND window = 0;    // where it lands: the capture, or the window under the mouse
    bool client = true; // in the client area (or the capture's), else on the frame
    POINT point{};      // on the screen
    DWORD time = 0;     // the input source's milliseconds
    bool takes_double = true;
};

struct DoubleClickSettings {
    DWORD time = 500;
    int width = 4;
    int height = 4;
};

class DoubleClicks {
  public:
    // Whether this press completes a double click with the one before it.
    bool press(const Press& press, const DoubleClickSettings& settings);

  private:
    std::optional<Press> m_last;
};

} // namespace user
