// What the fuzz targets share: a small emulated machine in a temporary host folder that lives
// as long as the fuzzing process, and a reader that takes an input apart from the front.
#pragma once

#include "base/machine_config.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

class FuzzMachine {
  public:
    // drives: machine.ini lines for the [drives] section, on top of a fresh machine's.
    explicit FuzzMachine(std::string_view drives = "");
    ~FuzzMachine(); // removes the folder
    FuzzMachine(const FuzzMachine&) = delete;
    FuzzMachine& operator=(const FuzzMachine&) = delete;

    const std::string& dir() const { return m_dir; }
    const base::MachineConfig& config() const { return m_config; }

    // Host files by their path below the machine folder ("C/WINDOWS/QLX4.INI"); folders on
    // the way are made.
    void put(std::string_view relative, std::string_view bytes) const;
    std::string get(std::string_view relative) const;
    void remove(std::string_view relative) const; // a file or a whole folder

  private:
    std::string m_dir;
    base::MachineConfig m_config;
};

// Takes an input apart: single bytes and short texts from the front, the rest as a whole.
// Past the end every byte reads as 0 and every text as empty.
class InputReader {
  public:
    InputReader(const uint8_t* data, size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    uint8_t byte();
    // A text of up to max_length bytes, its length taken from the next byte.
    std::string text(size_t max_length);
    // Up to the next byte equal to separator (dropped), or the rest.
    std::string until(char separator);
    std::string_view rest() const { return m_rest; }
    bool empty() const { return m_rest.empty(); }

  private:
    std::string_view m_rest;
};

// Stops the run when a property fails: the fuzzer reports the input that broke it.
[[noreturn]] void fail(const char* what);
inline void check(bool condition, const char* what) {
    if (!condition)
        fail(what);
}

} // namespace fuzz
