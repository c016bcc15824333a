/*
 * Builds a bracketed Program Manager command in the caller's buffer. FormatDdeCommand decides for
 * each argument whether it needs quotes and sends its characters through a Writer, which remembers
 * an overflow, so success is judged once, in finish.
 */
#include "common/dde_command.h"

#include <cstring>

namespace {

bool NeedsQuotes(const char* text) {
    return std::strpbrk(text, "\",()[]") != nullptr;
}

class Writer {
  public:
    Writer(char* out, size_t size) : m_out(out), m_size(size) {}
    void put(char c) {
        // The last byte is kept for the terminator: a size of 8 stores 7 characters, and the
        // eighth sets m_overflow.
        if (m_length + 1 < m_size)
            m_out[m_length] = c;
        else
            m_overflow = true;
        ++m_length;
    }
    void put(const char* text) {
        for (; *text != '\0'; ++text)
            put(*text);
    }
    // After an overflow the buffer holds an empty text instead of a cut command; with size 0 it is
    // not touched.
    bool finish() {
        if (m_overflow || m_size == 0) {
            if (m_size > 0)
                m_out[0] = '\0';
            return false;
        }
        m_out[m_length] = '\0';
        return true;
    }

  private:
    char* m_out;
    size_t m_size;
    size_t m_length = 0;
    bool m_overflow = false;
};

} // namespace

int FormatDdeCommand(char* out, size_t size, const char* opcode, const char* const* arguments,
                     int count, unsigned quoted_mask) {
    Writer writer(out, size);
    writer.put('[');
    writer.put(opcode);
    writer.put('(');
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.put(',');
        const char* argument = arguments[i];
        // The shift needs i below the bit width of unsigned, which bounds count.
        if ((quoted_mask & (1u << i)) == 0 && !NeedsQuotes(argument)) {
            writer.put(argument);
            continue;
        }
        writer.put('"');
        // Program Manager reads a doubled parenthesis inside quotes as one, so each is doubled:
        // a single one next to its like, as in "(Type 1))", would otherwise be lost.
        for (const char* c = argument; *c != '\0'; ++c) {
            // The argument f(x) goes out as "f((x))".
            if (*c == '"' || *c == '(' || *c == ')')
                writer.put(*c);
            writer.put(*c);
        }
        writer.put('"');
    }
    writer.put(')');
    writer.put(']');
    return writer.finish() ? 0 : -1;
}
