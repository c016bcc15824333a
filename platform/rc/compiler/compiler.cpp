#include "rc/compiler/compiler.h"

#include "rc/compiler/preprocessor.h"
#include "rc/compiler/script_parser.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace rc::compiler {

namespace {

CompileResult compile(const CompileOptions& options,
                      const std::function<void(Preprocessor&)>& read_script) {
    Preprocessor preprocessor(options.system_dirs);
    if (!options.prelude.empty())
        preprocessor.read_file(options.prelude, options.prelude.string(), true);
    read_script(preprocessor);
    std::vector<Token> tokens = preprocessor.finish_tokens();
    ScriptParser parser(tokens, preprocessor.macros(), preprocessor.paths());
    ResourceSet set = parser.parse();

    CompileResult result;
    result.blob = set.to_blob();
    for (const auto& files : {preprocessor.files_read(), set.data_files}) {
        for (const auto& file : files) {
            if (std::find(result.dependencies.begin(), result.dependencies.end(), file) ==
                result.dependencies.end())
                result.dependencies.push_back(file);
        }
    }
    return result;
}

} // namespace

CompileResult compile_file(const std::filesystem::path& script, const std::string& shown_name,
                           const CompileOptions& options) {
    return compile(options, [&](Preprocessor& p) { p.read_file(script, shown_name, false); });
}

CompileResult compile_text(const std::string& text, const std::filesystem::path& script,
                           const std::string& shown_name, const CompileOptions& options) {
    return compile(options, [&](Preprocessor& p) { p.read_text(text, script, shown_name, false); });
}

std::string symbol_identifier(const std::string& symbol) {
    std::string out;
    for (char c : symbol) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        out += keep ? c : '_';
    }
    return out;
}

std::string blob_to_cpp(const std::vector<uint8_t>& blob, const std::string& symbol,
                        const std::string& source_name) {
    std::string name = "quillex_resources_" + symbol_identifier(symbol);
    std::string out;
    out += "// Compiled from " + source_name + " by quillex-rc. Do not edit.\n";
    out += "#include <cstddef>\n\n";
    out += "extern const unsigned char " + name + "[];\n";
    out += "extern const size_t " + name + "_size;\n\n";
    out += "alignas(4) const unsigned char " + name + "[] = {";
    char hex[8];
    for (size_t i = 0; i < blob.size(); ++i) {
        if (i % 16 == 0)
            out += "\n   ";
        std::snprintf(hex, sizeof hex, " 0x%02X,", blob[i]);
        out += hex;
    }
    out += "\n};\n";
    out += "const size_t " + name + "_size = sizeof(" + name + ");\n";
    return out;
}

std::string make_depfile(const std::string& target,
                         const std::vector<std::filesystem::path>& dependencies) {
    auto escape = [](const std::string& path) {
        std::string out;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\')
                out += '\\';
            if (c == '$')
                out += '$';
            out += c;
        }
        return out;
    };
    std::string out = escape(target) + ":";
    for (const auto& dependency : dependencies)
        out +=
            " \\\n  " + escape(std::filesystem::absolute(dependency).lexically_normal().string());
    out += "\n";
    return out;
}

} // namespace rc::compiler
