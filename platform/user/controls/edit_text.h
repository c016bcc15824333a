// The text of an edit control with its selection and caret, without any window: what typing,
// deleting and the selection messages do to the bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace controls {

enum class Extend { No, Yes };

class EditText {
  public:
    // What a user may type into a fresh control; texts set by the program are not limited.
    static constexpr size_t default_limit = 30000;

    const std::string& text() const { return m_text; }
    size_t size() const { return m_text.size(); }

    // The whole text, as WM_SETTEXT gives it: caret at the start, nothing selected.
    void set_text(std::string_view text);

    size_t caret() const { return m_caret; }
    size_t anchor() const { return m_anchor; }
    size_t sel_start() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    size_t sel_end() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    bool has_selection() const { return m_anchor != m_caret; }

    // Positions beyond the end are clamped; the caret ends at `caret`. A position between the
    // CR and LF of a line break moves before the CR.
    void set_selection(size_t anchor, size_t caret);
    void move_caret(size_t pos, Extend extend);

    // One step left or right, a CR LF pair counting as one.
    size_t step_left(size_t pos) const;
    size_t step_right(size_t pos) const;
    // The start of the word before / after pos (Ctrl+Left / Ctrl+Right).
    size_t word_left(size_t pos) const;
    size_t word_right(size_t pos) const;

    // Replaces the selection by `insert`, cut to what the limit leaves room for (program calls
    // pass Limit::Ignore). Returns whether the text changed.
    enum class Limit { Apply, Ignore };
    bool replace_selection(std::string_view insert, Limit limit = Limit::Apply);
    // Backspace and Delete: the selection when there is one, else one step.
    bool erase_backward();
    bool erase_forward();

    size_t limit() const { return m_limit; }
    void set_limit(size_t limit) { m_limit = limit; }

  private:
    size_t clamp(size_t pos) const;

    std::string m_text;
    size_t m_anchor = 0;
    size_t m_caret = 0;
    size_t m_limit = default_limit;
};

} // namespace controls
