// An edit control's side of the clipboard, through the Windows calls a program would make:
// its selection put there as CF_TEXT, and the text it takes from there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <win16/user.h>

namespace controls::edit {

// Puts text on the clipboard, owned by the control; false when another window holds the
// clipboard open (nothing changes then).
bool copy_to_clipboard(HWND owner, std::string_view text);
// The clipboard's text; nothing when it holds none or another window holds it open.
std::optional<std::string> clipboard_text(HWND reader);
// What a paste inserts: into a single-line control the text up to its first line end; into a
// multi-line one the text with every line end made CR LF.
std::string text_to_paste(std::string_view text, bool multiline);

} // namespace controls::edit
