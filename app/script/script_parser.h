// Reading a script file into its steps. Every error names its line, in the form
// "script.txt:3: unknown step "clik"", and the parser goes on to report the lines after it.
// An include step ("include "walk.txt"") stands for the steps of another script, its path
// relative to the script that names it; its steps and errors name that file and its lines.
#pragma once

#include "app/script/step.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct ScriptError {
    std::string file;
    int line = 0; // 0: the file as a whole (it cannot be read)
    std::string message;

    std::string to_string() const; // "file:line: message"
};

struct ParsedScript {
    std::vector<Step> steps;
    std::vector<ScriptError> errors;
    bool ok() const { return errors.empty(); }
};

// The text of the script file at path, nothing when it cannot be read.
using ScriptFiles = std::function<std::optional<std::string>(const std::string& path)>;

// The host's files: path is a host path, relative to the current folder unless absolute.
std::optional<std::string> read_host_script(const std::string& path);

// text is the script's UTF-8 content; file_name is what the messages call it, and the folder
// its includes are found from.
ParsedScript parse_script(std::string_view text, std::string_view file_name,
                          const ScriptFiles& files = read_host_script);

// Reads and parses the script file at path (named so in the messages).
ParsedScript load_script(const std::string& path, const ScriptFiles& files = read_host_script);

} // namespace script
