// Reading a script file into its steps. Every error names its line, in the form
// "script.txt:3: unknown step "clik"", and the parser goes on to report the lines after it.
#pragma once

#include "app/script/step.h"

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

// text is the script's UTF-8 content; file_name is what the messages call it.
ParsedScript parse_script(std::string_view text, std::string_view file_name);

// Reads and parses the host file at path (named so in the messages).
ParsedScript load_script(const std::string& path);

} // namespace script
