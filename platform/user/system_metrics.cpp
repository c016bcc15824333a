// The system metrics, and the mouse's double-click settings that go with them.
#include "gdi/gdi.h"
#include "gdi/style_painter.h"
#include "user/input_state.h"
#include "win16/user.h"

using namespace user;

int GetSystemMetrics(int index) {
    // With no gdi installed the screen counts as 640 by 480, so the metrics can still be asked
    // for.
    int width = gdi::has_gdi() ? gdi::gdi().screen().width() : 640;
    int height = gdi::has_gdi() ? gdi::gdi().screen().height() : 480;
    switch (index) {
    case SM_CXSCREEN:
        return width;
    case SM_CYSCREEN:
        return height;
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return gdi::scroll_bar_width;
    case SM_CYCAPTION:
        return gdi::caption_height;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return gdi::frame_thin;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return gdi::frame_dialog;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return gdi::frame_sizing;
    case SM_CXICON:
    case SM_CYICON:
        return gdi::icon_size;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return gdi::cursor_size;
    case SM_CYMENU:
        return 18;
    case SM_CXFULLSCREEN:
        return width;
    case SM_CYFULLSCREEN:
        // Only the caption is taken off the screen's height; a menu bar is not allowed for.
        return height - gdi::caption_height;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CXMIN:
        return 100;
    case SM_CYMIN:
        // A caption between a top and a bottom sizing border, which leaves no height for a client
        // area. SM_CYMINTRACK gives the same sum, so the two should change together.
        return gdi::caption_height + 2 * gdi::frame_sizing;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMINTRACK:
        return 100;
    case SM_CYMINTRACK:
        return gdi::caption_height + 2 * gdi::frame_sizing;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        // Read from freshly made default settings, so it needs no InputState.
        return DoubleClickSettings{}.width;
    default:
        return 0;
    }
}

// Zero puts the default time back. Without a current InputState the call changes nothing.
void SetDoubleClickTime(UINT milliseconds) {
    if (InputState* input = Current<InputState>::find())
        input->double_click.time = milliseconds != 0 ? milliseconds : DoubleClickSettings{}.time;
}

// Answers the default time when there is no current InputState to ask.
UINT GetDoubleClickTime() {
    const InputState* input = Current<InputState>::find();
    return static_cast<UINT>(input ? input->double_click.time : DoubleClickSettings{}.time);
}
