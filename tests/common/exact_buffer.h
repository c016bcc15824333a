// A heap buffer of exactly the size an operation is told, so that AddressSanitizer reports
// any byte written past it.
#pragma once

#include <cstring>
#include <memory>
#include <string>

class ExactBuffer {
  public:
    // size 0: just large enough for the text and its terminator.
    explicit ExactBuffer(const std::string& text, size_t size = 0)
        : m_size(size == 0 ? text.size() + 1 : size), m_bytes(new char[m_size]) {
        memset(m_bytes.get(), '#', m_size);
        memcpy(m_bytes.get(), text.c_str(), std::min(text.size() + 1, m_size));
    }
    char* data() { return m_bytes.get(); }
    int size() const { return static_cast<int>(m_size); }
    std::string text() const { return std::string(m_bytes.get(), strnlen(m_bytes.get(), m_size)); }
    std::string bytes() const { return std::string(m_bytes.get(), m_size); }

  private:
    size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};
