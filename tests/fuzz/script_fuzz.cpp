// Any bytes as a script file. The parser must never crash, must number its steps and errors
// by lines that the file has, in order, and each step's own line must read back as that step.
// Included scripts cannot be read here: an include line is an error of the file's own.
#include "fuzz_machine.h"

#include "app/script/script_parser.h"

#include <algorithm>
#include <string_view>

namespace {

std::optional<std::string> no_files(const std::string&) {
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const script::ParsedScript parsed = script::parse_script(text, "fuzz.txt", no_files);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int previous = 0;
    for (const script::Step& step : parsed.steps) {
        fuzz::check(step.line > previous && step.line <= lines, "a step's line is out of order");
        previous = step.line;
        // A line's own last CR cannot be told from a CR LF line end once it stands alone.
        if (step.source.back() == '\r')
            continue;
        const script::ParsedScript again = script::parse_script(step.source, "again.txt", no_files);
        fuzz::check(again.ok() && again.steps.size() == 1, "a step's own line does not parse");
        fuzz::check(again.steps[0].action == step.action && again.steps[0].timing == step.timing,
                    "a step's own line reads as another step");
    }
    previous = 0;
    for (const script::ScriptError& error : parsed.errors) {
        fuzz::check(error.line > previous && error.line <= lines, "an error's line is wrong");
        fuzz::check(!error.message.empty(), "an error without a message");
        previous = error.line;
    }
    return 0;
}
