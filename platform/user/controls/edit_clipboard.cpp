/*
 * Moves text between an edit control and the Windows clipboard as NUL-terminated CF_TEXT, and
 * shapes pasted text to suit the control. Both clipboard functions open the clipboard first, give
 * up when that fails, and close it before they return. The text read is copied into a string while
 * the clipboard is open, so text_to_paste works without any clipboard memory.
 */
#include "user/controls/edit_clipboard.h"

#include <cstring>

namespace controls::edit {

bool copy_to_clipboard(HWND owner, std::string_view text) {
    if (!OpenClipboard(owner)) {
        return false;
    }
    EmptyClipboard();
    const HGLOBAL block =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    if (void* bytes = block != 0 ? GlobalLock(block) : nullptr) {
        std::memcpy(bytes, text.data(), text.size());
        static_cast<char*>(bytes)[text.size()] = '\0';
        GlobalUnlock(block);
        // Once SetClipboardData takes the block it belongs to the system, so it is freed here only
        // on failure.
        if (SetClipboardData(CF_TEXT, block) == 0) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    return true;
}

std::optional<std::string> clipboard_text(HWND reader) {
    if (!OpenClipboard(reader)) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    const HANDLE block = GetClipboardData(CF_TEXT);
    if (const auto* bytes = block != 0 ? static_cast<const char*>(GlobalLock(block)) : nullptr) {
        // A block need not end in a NUL of its own: its size bounds the text.
        text.emplace(bytes, strnlen(bytes, GlobalSize(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

std::string text_to_paste(std::string_view text, bool multiline) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        if (!multiline) {
            break;
        }
        out += "\r\n";
        // The LF of a pair is skipped, or it would add a second line end.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
    }
    return out;
}

} // namespace controls::edit
