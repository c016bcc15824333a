// The session's clipboard, which every program shares, and its tie to the host's.
//
//   call                        works when                    does
//   OpenClipboard(w)            no other window holds it open w and the calling task hold it
//   EmptyClipboard              the caller's task holds it    frees the data; the opener owns
//                                                             it; WM_DESTROYCLIPBOARD to the
//                                                             owner before
//   SetClipboardData(CF_TEXT,h) the caller's task holds it    h belongs to the clipboard from
//                                                             now on; the block it replaces
//                                                             is freed
//   GetClipboardData(CF_TEXT)   the caller's task holds it    the clipboard's own block
//   EnumClipboardFormats(f)     the caller's task holds it    the format after f (0: the first)
//   CloseClipboard              the caller's task holds it    what changed goes to the host
//   IsClipboardFormatAvailable, CountClipboardFormats   always
//
// The host's newer text (FrontEnd::newer_host_text) is taken when the clipboard is opened and
// when a closed one is asked what it holds; it has no owner. A clipboard left open by a
// window that is destroyed, or by a task that ends, is closed.
#pragma once

#include "user/current.h"
#include "user/front_end.h"
#include "win16/user.h"

#include <string>
#include <string_view>
#include <vector>

namespace user {

class Clipboard {
  public:
    // Where a change goes and newer text comes from (null: nowhere, as headless).
    void tie_to_host(FrontEnd* host) { m_host = host; }

    bool open(HWND window, HINSTANCE task);
    bool close(HINSTANCE task);
    bool empty(HINSTANCE task);
    HANDLE set(UINT format, HANDLE data, HINSTANCE task);
    HANDLE get(UINT format, HINSTANCE task) const;
    bool has(UINT format);
    int count();
    UINT next_format(UINT format, HINSTANCE task) const;
    HWND owner() const { return m_owner; }
    HWND open_window() const { return m_open ? m_open_window : 0; }

    void window_destroyed(HWND window);
    void task_ended(HINSTANCE task);

  private:
    struct Entry {
        UINT format = 0;
        HANDLE data = 0;
    };

    bool held_by(HINSTANCE task) const { return m_open && m_open_task == task; }
    // Frees the data; the owner that loses it hears so.
    void discard(HWND new_owner);
    void take_newer_host_text();
    void finish_close();
    std::string text() const;

    std::vector<Entry> m_entries; // in the order they were set
    HWND m_owner = 0;
    bool m_open = false;
    HWND m_open_window = 0;
    HINSTANCE m_open_task = 0;
    bool m_changed = false; // emptied or set since it was opened
    FrontEnd* m_host = nullptr;
};

inline Clipboard& clipboard() {
    return Current<Clipboard>::get();
}

// CF_TEXT as the host has it and back: cp1252 and CR LF here, UTF-8 and LF there. Characters
// that cp1252 lacks are left out; a lone CR or LF from the host ends a line too.
std::string host_text_of(std::string_view cp1252);
std::string clipboard_text_of(std::string_view utf8);

} // namespace user
