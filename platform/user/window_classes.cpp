// Window classes: registration and lookup by name, the programs' own before the system's.
#include "user/class_table.h"
#include "user/proc_tokens.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

#include <cstring>

namespace user {

namespace {

// Turns either form of a name into one string key: null gives an empty string, an integer resource
// becomes its number after "#", so 5 gives "#5", and real text is copied. The null test has to
// come first, because a null pointer also passes IS_INTRESOURCE and would otherwise turn into
// "#0".
std::string class_name_text(LPCSTR name) {
    if (!name)
        return {};
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

} // namespace

// Answers null when there is no current class table or no name. Callers get a bare pointer into
// the table, not a copy, and Window::cls keeps it for as long as the window exists.
WindowClass* find_class(LPCSTR name, HINSTANCE instance) {
    const ClassTable* classes = Current<ClassTable>::find();
    if (!classes || !name)
        return nullptr;
    return classes->find(class_name_text(name), instance);
}

} // namespace user

using namespace user;

ATOM RegisterClass(const WNDCLASS* wc) {
    ClassTable* classes = Current<ClassTable>::find();
    if (!classes || !wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::string name = class_name_text(wc->lpszClassName);
    if (name.empty() || wc->cbWndExtra < 0 || wc->cbClsExtra < 0)
        return 0;
    // The key is name plus instance, so another instance may register the same name for itself.
    if (classes->own(name, wc->hInstance))
        return 0; // already registered by this instance
    auto cls = std::make_unique<WindowClass>();
    cls->name = name;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->class_extra = wc->cbClsExtra;
    cls->window_extra = wc->cbWndExtra;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    if (wc->lpszMenuName)
        cls->menu_name = class_name_text(wc->lpszMenuName);
    // The class's extra bytes start at zero; GetClassWord and SetClassWord address them by
    // non-negative index.
    cls->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    // Class atoms are not shared with the atom table; a non-zero value is all callers test.
    return classes->add(std::move(cls));
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance) {
    ClassTable* classes = Current<ClassTable>::find();
    if (!classes || !class_name)
        return FALSE;
    // Looks up with own rather than find_class, so a class that the wider search would find for
    // this instance is not removed through it.
    WindowClass* cls = classes->own(class_name_text(class_name), instance);
    if (!cls)
        return FALSE;
    bool in_use = false;
    // Each window holds a raw pointer to its class, so removing a class while one window still
    // uses it would leave that pointer dangling.
    window_tree().for_each([&](const Window& w) { in_use = in_use || w.cls == cls; });
    if (in_use)
        return FALSE;
    classes->remove(cls);
    return TRUE;
}

// Searches as window creation does, through find_class, which also turns a null name into FALSE.
// The menu name is not handed back, and lpszClassName is the caller's own pointer, not storage of
// the table.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc) {
    WindowClass* cls = find_class(class_name, instance);
    if (!cls || !wc)
        return FALSE;
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = cls->class_extra;
    wc->cbWndExtra = cls->window_extra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    wc->lpszMenuName = nullptr;
    wc->lpszClassName = class_name;
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = find_window(hwnd);
    if (!w || !w->cls || !buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator: with size 5, "Button" is cut to "Butt" and the result
    // is 4.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

WORD GetClassWord(HWND hwnd, int index) {
    Window* w = find_window(hwnd);
    if (!w || !w->cls)
        return 0;
    WindowClass& c = *w->cls;
    switch (index) {
    case GCW_HBRBACKGROUND:
        return c.background;
    case GCW_HCURSOR:
        return c.cursor;
    case GCW_HICON:
        return c.icon;
    case GCW_HMODULE:
        return c.instance;
    case GCW_CBWNDEXTRA:
        return static_cast<WORD>(c.window_extra);
    case GCW_CBCLSEXTRA:
        return static_cast<WORD>(c.class_extra);
    case GCW_STYLE:
        return static_cast<WORD>(c.style);
    default:
        // A word needs both its bytes inside the block: with 4 extra bytes, index 2 is read and
        // index 3 gives 0. The low byte comes first.
        if (index >= 0 && static_cast<size_t>(index) + 2 <= c.extra.size())
            return static_cast<WORD>(c.extra[index] | (c.extra[index + 1] << 8));
        return 0;
    }
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
    Window* w = find_window(hwnd);
    if (!w || !w->cls)
        return 0;
    // Read before the switch changes anything. An index that cannot be set, such as GCW_HMODULE,
    // still returns its current value and is left as it is, since its negative index also fails
    // the range test below.
    WORD old = GetClassWord(hwnd, index);
    WindowClass& c = *w->cls;
    switch (index) {
    case GCW_HBRBACKGROUND:
        c.background = value;
        break;
    case GCW_HCURSOR:
        c.cursor = value;
        break;
    case GCW_HICON:
        c.icon = value;
        break;
    case GCW_STYLE:
        c.style = value;
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 2 <= c.extra.size()) {
            c.extra[index] = static_cast<uint8_t>(value & 0xFF);
            c.extra[index + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return old;
}

LONG GetClassLong(HWND hwnd, int index) {
    Window* w = find_window(hwnd);
    if (!w || !w->cls)
        return 0;
    // A procedure is handed out as a token that fits a LONG, not as its address. Other indexes get
    // the word value, widened.
    if (index == -24) // GCL_WNDPROC
        return token_of(w->cls->proc);
    return GetClassWord(hwnd, index);
}
