// Editing operations on the bytes of an edit control.
#include "user/controls/edit_text.h"

#include <algorithm>

namespace controls {

namespace {

bool is_word_char(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

} // namespace

void EditText::set_text(std::string_view text) {
    m_text.assign(text);
    m_anchor = 0;
    m_caret = 0;
}

// Keeps moves and selections from splitting a CR LF pair: in "a\r\nb" position 2, between the two,
// becomes 1, and position 9 becomes 4, the size.
size_t EditText::clamp(size_t pos) const {
    pos = std::min(pos, m_text.size());
    if (pos > 0 && pos < m_text.size() && m_text[pos - 1] == '\r' && m_text[pos] == '\n') {
        --pos;
    }
    return pos;
}

void EditText::set_selection(size_t anchor, size_t caret) {
    m_anchor = clamp(anchor);
    m_caret = clamp(caret);
}

void EditText::move_caret(size_t pos, Extend extend) {
    m_caret = clamp(pos);
    if (extend == Extend::No) {
        m_anchor = m_caret;
    }
}

size_t EditText::step_left(size_t pos) const {
    pos = clamp(pos);
    if (pos == 0) {
        return 0;
    }
    if (pos >= 2 && m_text[pos - 1] == '\n' && m_text[pos - 2] == '\r') {
        return pos - 2;
    }
    return pos - 1;
}

size_t EditText::step_right(size_t pos) const {
    pos = clamp(pos);
    if (pos >= m_text.size()) {
        return m_text.size();
    }
    if (m_text[pos] == '\r' && pos + 1 < m_text.size() && m_text[pos + 1] == '\n') {
        return pos + 2;
    }
    return pos + 1;
}

// Passes the blanks before pos, then the word before them: in "ab  cd" 4 goes back to 2 and then
// to 0.
size_t EditText::word_left(size_t pos) const {
    pos = clamp(pos);
    while (pos > 0 && !is_word_char(m_text[pos - 1])) {
        --pos;
    }
    while (pos > 0 && is_word_char(m_text[pos - 1])) {
        --pos;
    }
    return pos;
}

// Ends at the next word's start, not at this word's end: in "ab  cd" 0 goes to 4.
size_t EditText::word_right(size_t pos) const {
    pos = clamp(pos);
    while (pos < m_text.size() && is_word_char(m_text[pos])) {
        ++pos;
    }
    while (pos < m_text.size() && !is_word_char(m_text[pos])) {
        ++pos;
    }
    return pos;
}

bool EditText::replace_selection(std::string_view insert, Limit limit) {
    const size_t start = sel_start();
    const size_t removed = sel_end() - start;
    if (limit == Limit::Apply) {
        const size_t kept = m_text.size() - removed;
        // The selected bytes make room for the new ones: with a limit of 10, 9 bytes of text and 2
        // selected, kept is 7 and room is 3. Text already longer than the limit gives room 0
        // instead of an unsigned wrap.
        const size_t room = m_limit > kept ? m_limit - kept : 0;
        if (insert.size() > room) {
            insert = insert.substr(0, room);
        }
    }
    if (removed == 0 && insert.empty()) {
        return false;
    }
    m_text.replace(start, removed, insert);
    m_caret = m_anchor = start + insert.size();
    return true;
}

bool EditText::erase_backward() {
    if (!has_selection()) {
        // Selects the one step to be removed, a CR LF pair as a whole. At the start of the text
        // the selection stays empty and replace_selection returns false.
        m_anchor = step_left(m_caret);
    }
    return replace_selection({}, Limit::Ignore);
}

bool EditText::erase_forward() {
    if (!has_selection()) {
        m_anchor = step_right(m_caret);
    }
    return replace_selection({}, Limit::Ignore);
}

} // namespace controls
