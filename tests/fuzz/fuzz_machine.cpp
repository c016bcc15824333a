/*
 * Makes a machine's folder on the host, fills it and loads its configuration from there. The
 * constructor needs its order: the folder, the drive folders and machine.ini must exist before the
 * loader is given the folder. Later changes through put and remove touch only host files, so the
 * configuration already loaded stays as it was. The input reader works on a view that shrinks from
 * the front, so the order of its calls decides which bytes each one gets.
 */
#include "fuzz_machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fuzz {

namespace {

// In memory where the host has it: the file services sync what they replace, and a disk would
// hold every input up for milliseconds.
std::string temporary_base() {
    if (const char* base = std::getenv("QUILLEX_FUZZ_TMPDIR"); base && *base)
        return base;
    std::error_code error;
    // With an error code a host without this folder gives false instead of throwing, and the next
    // choice is tried.
    if (std::filesystem::is_directory("/dev/shm", error))
        return "/dev/shm";
    if (const char* base = std::getenv("TMPDIR"); base && *base)
        return base;
    return "/tmp";
}

std::string make_temporary_folder() {
    std::string pattern = temporary_base() + "/qx-fuzz-XXXXXX";
    // mkdtemp writes the unique name over the six X's in place, so pattern then holds the real
    // path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder for the fuzz machine");
    return pattern;
}

} // namespace

FuzzMachine::FuzzMachine(std::string_view drives) : m_dir(make_temporary_folder()) {
    for (const char* folder : {"A", "C/WINDOWS", "D"})
        std::filesystem::create_directories(std::filesystem::path(m_dir) / folder);
    // The stream is a temporary, closed at the end of the statement, so the text is on the host
    // before the loader reads it. The caller's lines come last and so fall under [drives].
    std::ofstream(std::filesystem::path(m_dir) / "machine.ini") << "[machine]\ndos=6.22\n[drives]\n"
                                                                << drives;
    std::string error;
    auto config = base::load_machine_config(m_dir, &error);
    if (!config)
        throw std::runtime_error("fuzz machine: " + error);
    m_config = *config;
}

FuzzMachine::~FuzzMachine() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_dir, ignored);
}

void FuzzMachine::put(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path path = std::filesystem::path(m_dir) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FuzzMachine::get(std::string_view relative) const {
    // A file that cannot be opened reads as empty, the same as a file with no bytes.
    std::ifstream in(std::filesystem::path(m_dir) / relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void FuzzMachine::remove(std::string_view relative) const {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_dir) / relative, ignored);
}

uint8_t InputReader::byte() {
    if (m_rest.empty())
        return 0;
    const auto value = static_cast<uint8_t>(m_rest.front());
    m_rest.remove_prefix(1);
    return value;
}

std::string InputReader::text(size_t max_length) {
    const size_t length = std::min<size_t>(byte() % (max_length + 1), m_rest.size());
    std::string value(m_rest.substr(0, length));
    m_rest.remove_prefix(length);
    return value;
}

std::string InputReader::until(char separator) {
    const size_t end = m_rest.find(separator);
    std::string value(m_rest.substr(0, end));
    // Without a separator, end is npos and end + 1 would wrap to 0, leaving the text to be read
    // again; hence the separate case. With one, "ab,c" split at the comma gives "ab" and leaves
    // "c".
    m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
    return value;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

} // namespace fuzz
