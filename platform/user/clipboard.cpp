/*
 * Holds the clipboard's contents as global heap blocks and moves text between them and the host.
 * Opening records a window and a task, and the calls that read, change or close check that task
 * through held_by. Changes only set m_changed while the clipboard is open; finish_close, which
 * every way of closing goes through, then sends the text to the host once. Host text comes in the
 * other way through take_newer_host_text, which leaves m_changed alone so that the text is not
 * sent back.
 */
#include "user/clipboard.h"

#include "base/codepage.h"
#include "kernel/kernel.h"
#include "user/window_manager.h"

#include <algorithm>
#include <cstring>

namespace user {

namespace {

kernel::GlobalHeap& heap() {
    return kernel::kernel().global_heap();
}

} // namespace

// Opening again with the same window and task succeeds without resetting m_changed, so a change
// already made still reaches the host on close.
bool Clipboard::open(HWND window, HINSTANCE task) {
    if (m_open)
        return m_open_window == window && m_open_task == task;
    m_open = true;
    m_open_window = window;
    m_open_task = task;
    m_changed = false;
    take_newer_host_text();
    return true;
}

bool Clipboard::close(HINSTANCE task) {
    if (!held_by(task))
        return false;
    finish_close();
    return true;
}

void Clipboard::finish_close() {
    // The flag is saved and the state reset before the host is called, so the host finds the
    // clipboard already closed. After an emptying with nothing set, the host gets an empty string.
    const bool changed = m_changed;
    m_open = false;
    m_open_window = 0;
    m_open_task = 0;
    m_changed = false;
    if (changed && m_host)
        m_host->clipboard_changed(host_text_of(text()));
}

bool Clipboard::empty(HINSTANCE task) {
    if (!held_by(task))
        return false;
    m_changed = true;
    discard(m_open_window);
    return true;
}

void Clipboard::discard(HWND new_owner) {
    const HWND old_owner = m_owner;
    m_owner = new_owner;
    for (const Entry& e : m_entries)
        heap().free(e.data);
    m_entries.clear();
    // The owner hears of it once the clipboard is in its new state, so that what it asks
    // from its handler is answered truly.
    if (old_owner != 0 && find_window(old_owner))
        SendMessage(old_owner, WM_DESTROYCLIPBOARD, 0, 0);
}

// On success the clipboard owns the block; on a 0 return nothing was stored and the block stays
// the caller's.
HANDLE Clipboard::set(UINT format, HANDLE data, HINSTANCE task) {
    // Only text is kept, and only as a block in hand: data rendered on request is not.
    if (!held_by(task) || format != CF_TEXT || data == 0 || heap().size(data) == 0)
        return 0;
    m_changed = true;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.format == format; });
    if (it == m_entries.end()) {
        m_entries.push_back(Entry{format, data});
    } else {
        // Setting the handle already held must not free it, or the entry would name a freed block.
        if (it->data != data)
            heap().free(it->data);
        it->data = data;
    }
    return data;
}

HANDLE Clipboard::get(UINT format, HINSTANCE task) const {
    if (!held_by(task))
        return 0;
    for (const Entry& e : m_entries)
        if (e.format == format)
            return e.data;
    return 0;
}

bool Clipboard::has(UINT format) {
    if (!m_open)
        take_newer_host_text();
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.format == format; });
}

int Clipboard::count() {
    if (!m_open)
        take_newer_host_text();
    return static_cast<int>(m_entries.size());
}

UINT Clipboard::next_format(UINT format, HINSTANCE task) const {
    if (!held_by(task) || m_entries.empty())
        return 0;
    if (format == 0)
        return m_entries.front().format;
    // The last format has no successor and an unknown one no match; both end the enumeration with
    // 0.
    for (size_t i = 0; i + 1 < m_entries.size(); ++i)
        if (m_entries[i].format == format)
            return m_entries[i + 1].format;
    return 0;
}

void Clipboard::window_destroyed(HWND window) {
    // Zero stands for "no window" in both fields, so without this test it would match a clipboard
    // opened without one and close it.
    if (window == 0)
        return;
    if (m_owner == window)
        m_owner = 0;
    if (m_open && m_open_window == window)
        finish_close();
}

void Clipboard::task_ended(HINSTANCE task) {
    if (m_open && m_open_task == task)
        finish_close();
}

void Clipboard::take_newer_host_text() {
    if (!m_host)
        return;
    std::optional<std::string> newer = m_host->newer_host_text();
    if (!newer || newer->empty())
        return;
    // Text can become empty here, when cp1252 has none of its characters; the present contents
    // then stay.
    const std::string text = clipboard_text_of(*newer);
    if (text.empty())
        return;
    // The new block is filled before the old data is discarded, so a failure keeps the contents.
    // The extra byte is the terminator: "ab" takes 3 bytes.
    const HGLOBAL block =
        heap().alloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    unsigned char* bytes = heap().peek(block);
    if (!bytes)
        return;
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    // The host's copy is a change the host already knows of.
    discard(0);
    m_entries.push_back(Entry{CF_TEXT, block});
}

std::string Clipboard::text() const {
    for (const Entry& e : m_entries) {
        if (e.format != CF_TEXT)
            continue;
        const auto* bytes = reinterpret_cast<const char*>(heap().peek(e.data));
        if (!bytes)
            return {};
        const size_t size = heap().size(e.data);
        // The length is bounded by the block's size, since a program's block may lack a
        // terminator.
        return std::string(bytes, strnlen(bytes, size));
    }
    return {};
}

// Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
std::string host_text_of(std::string_view cp1252) {
    std::string lines;
    lines.reserve(cp1252.size());
    for (size_t i = 0; i < cp1252.size(); ++i) {
        if (cp1252[i] == '\r' && i + 1 < cp1252.size() && cp1252[i + 1] == '\n')
            continue;
        lines += cp1252[i];
    }
    return codepage::cp1252_to_utf8(lines);
}

std::string clipboard_text_of(std::string_view utf8) {
    const std::string text = codepage::utf8_to_cp1252_dropping(utf8);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            break; // the text ends there for every reader of CF_TEXT
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // A CR LF pair counts as one line end, so its LF is skipped: "a\r\nb\nc" becomes
            // "a\r\nb\r\nc".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace user
