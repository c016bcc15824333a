// Reads a script and the files it includes: carries out #include, #define, #undef, #ifdef,
// #ifndef, #if, #else, #endif and #pragma once, and gives the remaining text as tokens. Of an
// included C header (.h) only the directives count, so a header shared with the C++ code can
// hold declarations too.
#pragma once

#include "rc/compiler/expression.h"
#include "rc/compiler/token.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rc::compiler {

class Preprocessor {
  public:
    // system_dirs: where #include <name> looks.
    explicit Preprocessor(std::vector<std::filesystem::path> system_dirs)
        : m_system_dirs(std::move(system_dirs)) {}

    // Reads one file; its tokens are appended, its #defines join the table.
    void read_file(const std::filesystem::path& path, const std::string& shown_name,
                   bool header_only);

    // The same for a text that stands for the file at path.
    void read_text(std::string text, const std::filesystem::path& path, const std::string& shown,
                   bool header_only);

    // The tokens read so far, ended by an End token.
    std::vector<Token> finish_tokens();

    const MacroTable& macros() const { return m_macros; }
    // Every file read, in order, for the depfile.
    const std::vector<std::filesystem::path>& files_read() const { return m_files_read; }
    // The file behind each name that tokens carry, so that a script's data files are found
    // beside it whatever the messages call it.
    const std::map<std::string, std::filesystem::path>& paths() const { return m_paths; }

  private:
    struct Condition {
        bool parent_active;
        bool active;
        bool taken;
        bool seen_else;
        int line;
    };

    void directive(const std::string& text, const std::filesystem::path& path,
                   const std::string& shown, int line, bool header_only);
    void include(const std::string& argument, const std::filesystem::path& path,
                 const std::string& shown, int line, bool header_only);
    bool active() const { return m_conditions.empty() || m_conditions.back().active; }
    bool evaluate_condition(const std::string& text, const std::string& shown, int line);

    std::vector<std::filesystem::path> m_system_dirs;
    std::vector<Token> m_tokens;
    MacroTable m_macros;
    std::vector<Condition> m_conditions;
    std::vector<std::filesystem::path> m_files_read;
    std::map<std::string, std::filesystem::path> m_paths;
    std::set<std::filesystem::path> m_once;
    int m_depth = 0;
};

} // namespace rc::compiler
