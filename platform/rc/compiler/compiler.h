// The resource compiler as a library: a script in, a blob and the files it depends on out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rc::compiler {

struct CompileOptions {
    // Where #include <name> looks (the platform's program-facing headers).
    std::vector<std::filesystem::path> system_dirs;
    // A header read before the script, so that every script knows the style names.
    std::filesystem::path prelude;
};

struct CompileResult {
    std::vector<uint8_t> blob;
    std::vector<std::filesystem::path> dependencies;
};

// Throws CompileError on the first fault. shown_name: how messages name the script.
CompileResult compile_file(const std::filesystem::path& script, const std::string& shown_name,
                           const CompileOptions& options);

// The same for a script's text, as if it were the file at script.
CompileResult compile_text(const std::string& text, const std::filesystem::path& script,
                           const std::string& shown_name, const CompileOptions& options);

// The C++ source that defines quillex_resources_SYMBOL and quillex_resources_SYMBOL_size.
std::string blob_to_cpp(const std::vector<uint8_t>& blob, const std::string& symbol,
                        const std::string& source_name);

// A depfile in Makefile syntax: "target: dependency ..." with spaces escaped.
std::string make_depfile(const std::string& target,
                         const std::vector<std::filesystem::path>& dependencies);

// The symbol's C identifier form: letters, digits and '_' kept, anything else becomes '_'.
std::string symbol_identifier(const std::string& symbol);

} // namespace rc::compiler
