// The window system that programs call: classes, windows, messages and their loops, painting,
// focus and capture, the caret, cursors and icons, menus and accelerators, dialog boxes,
// message boxes and system metrics, with the Windows names and Win16 signatures.
//
// Conventions of this platform that a program (or a control class) can rely on:
// - WM_COMMAND has the Win16 form: wParam = id, LOWORD(lParam) = control window (0 for a menu
//   or an accelerator), HIWORD(lParam) = notification (0 for a menu, 1 for an accelerator).
// - Control messages use the Win16 numbering (WM_USER based), listed below per class.
// - Drawing calls (FillRect, DrawText, GetSysColor, COLOR_*...) are in win16/gdi.h; style bits
//   (WS_*, DS_*, BS_*, ES_*, SS_*, LBS_*, SBS_*, CS_*) are in win16/styles.h.
// - The non-client area belongs to USER: a child with WS_BORDER gets a one-pixel black frame
//   outside its client rectangle, WS_VSCROLL / WS_HSCROLL their bars (see Scroll bars), a
//   caption and frame for top-level windows. A control paints its client area only.
#pragma once

#include "win16/gdi.h"
#include "win16/kernel.h"
#include "win16/styles.h"
#include "win16/types.h"

// ---- Window messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019; // HIWORD(lParam) = CTLCOLOR_*, wParam = HDC
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024; // lParam = MINMAXINFO*
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;       // wParam = HFONT, LOWORD(lParam) = redraw
constexpr UINT WM_GETFONT = 0x0031;       // answers the HFONT, 0 for the system font
constexpr UINT WM_QUERYDRAGICON = 0x0037; // answers the HICON a minimised window shows, or 0
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110; // wParam = control to get the focus
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114; // wParam = SB_*, LOWORD(lParam) = pos, HIWORD = control
constexpr UINT WM_VSCROLL = 0x0115;
// Menus: WM_INITMENU (wParam = the menu) when menu mode begins; WM_INITMENUPOPUP (wParam = the
// popup, LOWORD(lParam) = its position in the menu above, HIWORD(lParam) TRUE for the system
// menu) before a popup shows; WM_MENUSELECT (wParam = the item's id, or the popup for a popup
// item; LOWORD(lParam) = MF_* flags, HIWORD(lParam) = the menu it is in) as the selection moves,
// and with flags 0xFFFF and menu 0 when the menu closes; WM_MENUCHAR (wParam = the character,
// LOWORD(lParam) MF_POPUP or MF_SYSMENU, HIWORD(lParam) the menu) for a key no item has.
// A chosen item is posted: WM_COMMAND with its id, or WM_SYSCOMMAND from the system menu.
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200; // wParam = MK_*, lParam = MAKELPARAM(x, y) in client
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203; // only for classes with CS_DBLCLKS
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_CUT = 0x0300; // to an edit: the selection to the clipboard, then removed
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302; // to an edit: the clipboard's text in place of the selection
constexpr UINT WM_CLEAR = 0x0303; // to an edit: the selection removed
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_DESTROYCLIPBOARD = 0x0307; // to the owner, when the clipboard is emptied
constexpr UINT WM_USER = 0x0400;

// Dynamic data exchange.
constexpr UINT WM_DDE_FIRST = 0x03E0;
constexpr UINT WM_DDE_INITIATE = 0x03E0;
constexpr UINT WM_DDE_TERMINATE = 0x03E1;
constexpr UINT WM_DDE_ADVISE = 0x03E2;
constexpr UINT WM_DDE_UNADVISE = 0x03E3;
constexpr UINT WM_DDE_ACK = 0x03E4;
constexpr UINT WM_DDE_DATA = 0x03E5;
constexpr UINT WM_DDE_REQUEST = 0x03E6;
constexpr UINT WM_DDE_POKE = 0x03E7;
constexpr UINT WM_DDE_EXECUTE = 0x03E8;
constexpr UINT WM_DDE_LAST = 0x03E8;

// WM_CTLCOLOR kinds.
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// WM_ACTIVATE states.
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;
constexpr UINT WA_CLICKACTIVE = 2;

// WM_SIZE kinds.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// Mouse key state in wParam of mouse messages.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// Keyboard message lParam: repeat count in the low word; bit 29 Alt held, 30 key was down,
// 31 key released.
constexpr LPARAM KF_ALTDOWN_BIT = 0x20000000;
constexpr LPARAM KF_REPEAT_BIT = 0x40000000;
constexpr LPARAM KF_UP_BIT = 0x80000000;

// Hit-test codes (WM_NCHITTEST).
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTSIZE = 4;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
constexpr int HTLEFT = 10; // the edges and corners of a sizing frame
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTREDUCE = HTMINBUTTON;
constexpr int HTZOOM = HTMAXBUTTON;
constexpr int HTSIZEFIRST = HTLEFT;
constexpr int HTSIZELAST = HTBOTTOMRIGHT;

// System commands (WM_SYSCOMMAND wParam; its low four bits are USER's own: SC_SIZE plus
// the hit-test code less HTSIZEFIRST - 1 for the edge the mouse sizes by, SC_MOVE + HTCAPTION
// for a move with the mouse). lParam is the screen point of a command given with the mouse,
// and the character of SC_KEYMENU (0 for Alt or F10 alone).
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_NEXTWINDOW = 0xF040;
constexpr UINT SC_PREVWINDOW = 0xF050;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_VSCROLL = 0xF070;
constexpr UINT SC_HSCROLL = 0xF080;
constexpr UINT SC_MOUSEMENU = 0xF090;
constexpr UINT SC_KEYMENU = 0xF100;
constexpr UINT SC_RESTORE = 0xF120;
constexpr UINT SC_TASKLIST = 0xF130;

// ---- Virtual keys ----
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12; // Alt
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21; // Page Up
constexpr int VK_NEXT = 0x22;  // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as their ASCII codes.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;

// ---- Classes ----
struct WNDCLASS {
    UINT style; // CS_*
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra; // bytes of window words (GetWindowWord / GetWindowLong at offsets >= 0)
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground; // a brush, or COLOR_x + 1 for a system colour, or 0 for none
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
using LPWNDCLASS = WNDCLASS*;

ATOM RegisterClass(const WNDCLASS* wc);                                 // 0 on failure
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);            //
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc); //
int GetClassName(HWND hwnd, LPSTR buffer, int size);                    // chars copied
WORD GetClassWord(HWND hwnd, int index);                                // GCW_*
WORD SetClassWord(HWND hwnd, int index, WORD value);                    // the old value
LONG GetClassLong(HWND hwnd, int index);                                //
constexpr int GCW_HBRBACKGROUND = -10;
constexpr int GCW_HCURSOR = -12;
constexpr int GCW_HICON = -14;
constexpr int GCW_HMODULE = -16;
constexpr int GCW_CBWNDEXTRA = -18;
constexpr int GCW_CBCLSEXTRA = -20;
constexpr int GCW_STYLE = -26;

// ---- Windows ----
struct CREATESTRUCT {
    void* lpCreateParams; // CreateWindow's last argument; the dialog's init parameter
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*; // WM_CREATE / WM_NCCREATE lParam

constexpr int CW_USEDEFAULT = -32768; // (int16) 0x8000
constexpr HWND HWND_DESKTOP = 0;
constexpr HWND HWND_BROADCAST = 0xFFFF; // SendMessage / PostMessage to all top-level windows

// hMenu of a child window is its control id. Returns 0 on failure.
HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
BOOL DestroyWindow(HWND hwnd); // children and owned windows go first
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd); // the window and all its ancestors are visible
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); // sends WM_ENABLE; answers whether it was disabled
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
HWND GetParent(HWND hwnd); // the parent of a child, the owner of a top-level window
HWND SetParent(HWND hwnd, HWND parent);
HWND GetDesktopWindow();
HWND GetWindow(HWND hwnd, UINT relation); // GW_*
HWND GetTopWindow(HWND hwnd);             // first child in z-order (0: top-level)
HWND GetNextWindow(HWND hwnd, UINT relation);
HWND FindWindow(LPCSTR class_name, LPCSTR title); // top-level windows; null matches any
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param); // top-level windows, top first
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM param);
HTASK GetWindowTask(HWND hwnd);

// Show states (SW_*) are in win16/kernel.h, which WinExec shares.
BOOL ShowWindow(HWND hwnd, int show); // answers whether it was visible before
void UpdateWindow(HWND hwnd);         // sends WM_PAINT now when the window is invalid
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// Minimised and maximised windows. A minimised window is an icon (its class icon, else the
// one WM_QUERYDRAGICON answers, else the system's) with its title below, in a row along the
// bottom of the screen, or of the parent's client area for a child window; a maximised one
// fills the screen or the parent's client area, its borders outside. WM_GETMINMAXINFO lets a
// window change the maximised size and place and the sizes the user can size it to.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;      // maximised size
    POINT ptMaxPosition;  // maximised top-left corner
    POINT ptMinTrackSize; // the smallest size sizing gives
    POINT ptMaxTrackSize; // the largest
};
struct WINDOWPLACEMENT {
    UINT length; // sizeof(WINDOWPLACEMENT)
    UINT flags;  // WPF_*
    UINT showCmd;
    POINT ptMinPosition; // the icon's place, (-1, -1) while it has none
    POINT ptMaxPosition;
    RECT rcNormalPosition; // the restored rectangle, in the parent's client coordinates
};
constexpr UINT WPF_SETMINPOSITION = 0x0001;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
UINT ArrangeIconicWindows(HWND parent); // 0: the desktop's; answers an icon row's height

// Window rectangle in screen coordinates; client rectangle from (0,0).
void GetWindowRect(HWND hwnd, RECT* rect);
void GetClientRect(HWND hwnd, RECT* rect);
void ScreenToClient(HWND hwnd, POINT* point);
void ClientToScreen(HWND hwnd, POINT* point);
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count); // 0 = the screen
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point); // point in the parent's client area

// Texts are cp1252. GetWindowText answers the characters copied (without the NUL).
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);

// Window words: offsets >= 0 address the class's cbWndExtra bytes; negative ones GWW_/GWL_.
constexpr int GWL_WNDPROC = -4;
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
// Dialog windows keep these at non-negative offsets of their own.
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;
constexpr int DLGWINDOWEXTRA = 30;
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value); // the old value
// A LONG cannot hold a procedure on this host: GWL_WNDPROC and DWL_DLGPROC answer a token
// that CallWindowProc and SetWindowLong accept in place of the procedure.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value); // the old value
int GetDlgCtrlID(HWND hwnd);

// ---- Messages and their loops ----
// SendMessage calls the window procedure at once, also for another task's window. Posted
// messages wait in the queue of the window's task; GetMessage / PeekMessage answer only the
// calling task's messages and dispatch other tasks' posted messages on the way.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam); // hwnd 0: the task
BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last); // FALSE for WM_QUIT
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg); // WM_KEYDOWN gives WM_CHAR, WM_SYSKEYDOWN WM_SYSCHAR
LONG DispatchMessage(const MSG* msg);
void WaitMessage();
BOOL InSendMessage();
DWORD GetMessagePos(); // screen x low, y high
LONG GetMessageTime();
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// ---- Timers ----
// A timer counts on the session's clock (GetTickCount). WM_TIMER (wParam the timer's id) comes
// when the queue holds nothing else, one at a time, then again each interval; with a proc,
// DispatchMessage calls the proc instead of the window. hwnd 0: a timer of the task, whose
// WM_TIMER has no window; SetTimer then chooses the id.
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC proc); // the id, 0 on failure
BOOL KillTimer(HWND hwnd, UINT id);

// Key state: bit 15 set while the key is down, bit 0 toggles with each press.
int GetKeyState(int virtual_key);
int GetAsyncKeyState(int virtual_key);

// ---- Painting ----
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase; // TRUE: the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps); // WM_ERASEBKGND first when the erase flag is set
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase); // null rect: the client area
void ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
HDC GetDC(HWND hwnd); // 0: the whole screen
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// ---- Focus, activation, capture ----
HWND SetFocus(HWND hwnd); // WM_KILLFOCUS to the old, WM_SETFOCUS to the new; answers the old
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd); // all mouse input goes to hwnd in its client coordinates
void ReleaseCapture();
HWND GetCapture();

// ---- Caret (one per session, owned by a window) ----
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height); // bitmap 0: solid
void DestroyCaret();
void SetCaretPos(int x, int y); // client coordinates of the caret's window
void GetCaretPos(POINT* point);
void ShowCaret(HWND hwnd); // hides count down; shown when it reaches zero
void HideCaret(HWND hwnd);
void SetCaretBlinkTime(UINT milliseconds);
UINT GetCaretBlinkTime();

// The longest time between the presses of a double click (500 ms unless set); they must also
// lie within SM_CXDOUBLECLK x SM_CYDOUBLECLK of each other.
void SetDoubleClickTime(UINT milliseconds); // 0: the default
UINT GetDoubleClickTime();

// ---- Cursors and icons ----
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640) // the four-headed arrow
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name); // instance 0: the system's cursors
HCURSOR SetCursor(HCURSOR cursor);                   // answers the previous one
int ShowCursor(BOOL show);
void GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);

// ---- Menus and accelerators ----
constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_SYSMENU = 0x2000;      // WM_MENUSELECT: the item is in a system menu
constexpr UINT MF_HELP = 0x4000;         // a menu bar item set at the bar's right end
constexpr UINT MF_MOUSESELECT = 0x8000;  // WM_MENUSELECT: chosen with the mouse
constexpr UINT TPM_LEFTBUTTON = 0x0000;  // TrackPopupMenu: the left button chooses
constexpr UINT TPM_RIGHTBUTTON = 0x0002; // either button chooses
constexpr UINT TPM_LEFTALIGN = 0x0000;   // x is the popup's left edge
constexpr UINT TPM_CENTERALIGN = 0x0004; // its centre
constexpr UINT TPM_RIGHTALIGN = 0x0008;  // its right edge

HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text); // id: a popup for MF_POPUP
// Items are found by their id (MF_BYCOMMAND, also in the popups below) or their position
// (MF_BYPOSITION). A menu bar drawn again after a change to its items: DrawMenuBar.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags); // a popup item's popup goes too
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags); // the popup is left to the caller
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT id, UINT flags); // MF_* flags; a popup's count in the high
                                                    // byte; -1 when there is no such item
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
void DrawMenuBar(HWND hwnd);
// The window's own copy of the system menu, made on first use; revert TRUE puts the standard
// one back and answers 0.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags); // answers the previous state, -1 none
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags);
// Shows the popup at the screen point and returns once an item is chosen (its WM_COMMAND is
// posted to owner) or the menu is left.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* reserved_rect);

// Accelerators send WM_COMMAND (id, MAKELPARAM(0, 1)) to the window.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg); // non-zero when translated

// ---- Clipboard (one for the session, tied to the host's where the front-end has one) ----
// A window opens it, and while it is open no other window can; the calls below that take data
// in or out work only for the task that opened it. EmptyClipboard frees what it held, makes the
// opening window its owner and sends WM_DESTROYCLIPBOARD to the owner before. A global memory
// block given to SetClipboardData belongs to the clipboard from then on: the program neither
// frees nor changes it, and reads the one GetClipboardData answers only until CloseClipboard.
// CF_TEXT is the one format kept: cp1252 text ended by a NUL, lines ending in CR LF.
constexpr UINT CF_TEXT = 1;
BOOL OpenClipboard(HWND hwnd); // FALSE while another window holds it open
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data); // data, or 0 when refused (0 as data too)
HANDLE GetClipboardData(UINT format);              // 0 when the format is not there
BOOL IsClipboardFormatAvailable(UINT format);      // the clipboard need not be open
int CountClipboardFormats();                       // the same
UINT EnumClipboardFormats(UINT format);            // 0 gives the first; 0 after the last
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// ---- Strings (LoadString is in win16/resource.h) ----
// Formats at most 1024 characters, as the original did; the caller's buffer must hold them.
int wsprintf(LPSTR buffer, LPCSTR format, ...);
LPSTR AnsiUpper(LPSTR text); // cp1252 letters
LPSTR AnsiLower(LPSTR text);
LPSTR AnsiNext(LPCSTR text);
LPSTR AnsiPrev(LPCSTR start, LPCSTR text);
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);

// ---- Procedure instances (kept for the programs' sake; they answer the procedure itself) ----
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// ---- Dialog boxes ----
// The dialog manager's keyboard interface (IsDialogMessage):
//   Tab / Shift+Tab   next / previous WS_TABSTOP control
//   arrows            next / previous control of the same WS_GROUP group
//   Enter             WM_COMMAND of the focused push button, else of the default one, else 1
//   Escape            WM_COMMAND 2 (a beep, nothing else, when control 2 exists but is disabled)
//   Alt+letter        the control whose text has &letter (also the bare letter when the
//                     focused control does not want characters): a button gets the focus and
//                     BM_CLICK; a static gives the focus to the next tab stop after it.
// Dialog procedures answer TRUE for a message they handled; DefDlgProc does the rest.
constexpr UINT DM_GETDEFID = WM_USER + 0; // MAKELONG(id, DC_HASDEFID) or 0
constexpr UINT DM_SETDEFID = WM_USER + 1; // wParam = id of the new default push button
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers: what a control wants of the keyboard and what kind it is.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008; // gets EM_SETSEL(0, -1) when tabbed into
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

HWND CreateDialog(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc,
                       LPARAM init_param);
// Modal: disables the owner, runs a loop until EndDialog; -1 when it cannot be created.
int DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc,
                   LPARAM init_param);
void EndDialog(HWND dialog, int result);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
void CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
void MapDialogRect(HWND dialog, RECT* rect); // dialog units to pixels
DWORD GetDialogBaseUnits();                  // of the system font: x low, y high

// ---- Message boxes ----
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000; // with no owner: all the task's top-level windows
constexpr UINT MB_NOFOCUS = 0x8000;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_MODEMASK = 0x3000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type); // null caption: "Error"
void MessageBeep(UINT type);                                        // trace line "beep"

// ---- Button control (class "button") ----
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BM_GETSTATE = WM_USER + 2;
constexpr UINT BM_SETSTATE = WM_USER + 3; // wParam TRUE: shown pressed
constexpr UINT BM_SETSTYLE = WM_USER + 4; // wParam = style, LOWORD(lParam) = redraw
// Pressing as a click would (the dialog manager's mnemonics send it): a push button notifies
// BN_CLICKED, a check box or radio button changes its check as an automatic one would.
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;
constexpr UINT BST_PUSHED = 4;
constexpr UINT BST_FOCUS = 8;
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_PAINT = 1;
constexpr UINT BN_HILITE = 2;
constexpr UINT BN_UNHILITE = 3;
constexpr UINT BN_DISABLE = 4;
constexpr UINT BN_DOUBLECLICKED = 5;

// ---- Edit control (class "edit") ----
constexpr UINT EM_GETSEL = WM_USER + 0; // MAKELONG(start, end)
constexpr UINT EM_SETSEL = WM_USER + 1; // lParam = MAKELPARAM(start, end); end -1: to the end
constexpr UINT EM_GETRECT = WM_USER + 2;
constexpr UINT EM_SETRECT = WM_USER + 3;
constexpr UINT EM_SETRECTNP = WM_USER + 4;
constexpr UINT EM_SCROLL = WM_USER + 5;
constexpr UINT EM_LINESCROLL = WM_USER + 6;
constexpr UINT EM_GETMODIFY = WM_USER + 8;
constexpr UINT EM_SETMODIFY = WM_USER + 9;
constexpr UINT EM_GETLINECOUNT = WM_USER + 10;
constexpr UINT EM_LINEINDEX = WM_USER + 11;
constexpr UINT EM_SETHANDLE = WM_USER + 12;
constexpr UINT EM_GETHANDLE = WM_USER + 13;
constexpr UINT EM_LINELENGTH = WM_USER + 17;
constexpr UINT EM_REPLACESEL = WM_USER + 18;
constexpr UINT EM_GETLINE = WM_USER + 20;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr UINT EM_CANUNDO = WM_USER + 22;
constexpr UINT EM_UNDO = WM_USER + 23;
constexpr UINT EM_FMTLINES = WM_USER + 24;
constexpr UINT EM_LINEFROMCHAR = WM_USER + 25;
constexpr UINT EM_SETTABSTOPS = WM_USER + 27; // wParam stops at lParam: int16_t dialog units
constexpr UINT EM_SETPASSWORDCHAR = WM_USER + 28;
constexpr UINT EM_EMPTYUNDOBUFFER = WM_USER + 29;
constexpr UINT EM_GETFIRSTVISIBLELINE = WM_USER + 30;
constexpr UINT EM_SETREADONLY = WM_USER + 31;
constexpr UINT EM_GETPASSWORDCHAR = WM_USER + 34;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_ERRSPACE = 0x0500;
constexpr UINT EN_MAXTEXT = 0x0501;
constexpr UINT EN_HSCROLL = 0x0601;
constexpr UINT EN_VSCROLL = 0x0602;

// ---- List box control (class "listbox") ----
constexpr UINT LB_ADDSTRING = WM_USER + 1;
constexpr UINT LB_INSERTSTRING = WM_USER + 2;
constexpr UINT LB_DELETESTRING = WM_USER + 3;
constexpr UINT LB_RESETCONTENT = WM_USER + 5;
constexpr UINT LB_SETSEL = WM_USER + 6;
constexpr UINT LB_SETCURSEL = WM_USER + 7; // sends no LBN_SELCHANGE
constexpr UINT LB_GETSEL = WM_USER + 8;
constexpr UINT LB_GETCURSEL = WM_USER + 9;
constexpr UINT LB_GETTEXT = WM_USER + 10;
constexpr UINT LB_GETTEXTLEN = WM_USER + 11;
constexpr UINT LB_GETCOUNT = WM_USER + 12;
constexpr UINT LB_SELECTSTRING = WM_USER + 13;
constexpr UINT LB_DIR = WM_USER + 14;
constexpr UINT LB_GETTOPINDEX = WM_USER + 15;
constexpr UINT LB_FINDSTRING = WM_USER + 16;
constexpr UINT LB_GETSELCOUNT = WM_USER + 17;
constexpr UINT LB_GETSELITEMS = WM_USER + 18;
constexpr UINT LB_SETTABSTOPS = WM_USER + 19;
constexpr UINT LB_GETHORIZONTALEXTENT = WM_USER + 20;
constexpr UINT LB_SETHORIZONTALEXTENT = WM_USER + 21;
constexpr UINT LB_SETCOLUMNWIDTH = WM_USER + 22;
constexpr UINT LB_SETTOPINDEX = WM_USER + 24;
constexpr UINT LB_GETITEMRECT = WM_USER + 25;
constexpr UINT LB_GETITEMDATA = WM_USER + 26;
constexpr UINT LB_SETITEMDATA = WM_USER + 27;
constexpr UINT LB_SELITEMRANGE = WM_USER + 28;
constexpr UINT LB_SETCARETINDEX = WM_USER + 31;
constexpr UINT LB_GETCARETINDEX = WM_USER + 32;
constexpr UINT LB_SETITEMHEIGHT = WM_USER + 33;
constexpr UINT LB_GETITEMHEIGHT = WM_USER + 34;
constexpr UINT LB_FINDSTRINGEXACT = WM_USER + 35;
constexpr int LB_OKAY = 0;
constexpr int LB_ERR = -1;
constexpr int LB_ERRSPACE = -2;
constexpr int LBN_ERRSPACE = -2;
constexpr UINT LBN_SELCHANGE = 1; // only with LBS_NOTIFY
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SELCANCEL = 3;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

// ---- Static control (class "static") ----
constexpr UINT STM_SETICON = WM_USER + 0;
constexpr UINT STM_GETICON = WM_USER + 1;

// ---- Scroll bars: the control (class "scrollbar", SB_CTL) and a window's own ----
// A window with WS_VSCROLL / WS_HSCROLL gets its bar in the non-client area, drawn and
// hit-tested by USER, which sends WM_VSCROLL / WM_HSCROLL. For SB_CTL these calls send the
// SBM_* messages to the scroll bar control.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;
constexpr UINT SBM_SETPOS = 0x00E0;   // wParam = pos, LOWORD(lParam) = redraw; answers old
constexpr UINT SBM_GETPOS = 0x00E1;   //
constexpr UINT SBM_SETRANGE = 0x00E2; // lParam = MAKELPARAM(min, max), wParam = redraw
constexpr UINT SBM_GETRANGE = 0x00E3; // answers MAKELONG(min, max)
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw); // answers the old position
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* min, int* max);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---- Rectangles ----
void SetRect(RECT* rect, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* rect);
void CopyRect(RECT* dest, const RECT* source);
void InflateRect(RECT* rect, int dx, int dy);
void OffsetRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- Ending the session ----
// Asks every top-level window with WM_QUERYENDSESSION, top first. When one answers 0 the
// windows already asked get WM_ENDSESSION(FALSE) and the call answers FALSE. Otherwise each
// gets WM_ENDSESSION(TRUE) and the session ends: the call does not return, and every running
// program unwinds as from a wait once the session has ended. The return code is not used.
BOOL ExitWindows(DWORD return_code, UINT reserved);

// ---- System metrics ----
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
int GetSystemMetrics(int index);
