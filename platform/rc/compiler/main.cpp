// quillex-rc: compiles a resource script into a C++ source that defines its blob.
//   quillex-rc [--symbol NAME] [--depfile FILE] [-I DIR]... -o OUT.cpp SCRIPT.rc
#include "rc/compiler/compile_error.h"
#include "rc/compiler/compiler.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Exit status 2 marks a bad command line, while a failure to compile or to write ends with 1.
// Callers return this value straight from main.
int usage(const char* message) {
    std::fprintf(stderr,
                 "quillex-rc: %s\nusage: quillex-rc [--symbol NAME] [--depfile FILE] [-I DIR]... "
                 "-o OUT.cpp SCRIPT.rc\n",
                 message);
    return 2;
}

// Writes beside the destination and renames, so that a failed write leaves no half file.
bool write_file(const std::string& path, const std::string& content) {
    std::string temporary = path + ".tmp";
    {
        // The inner scope closes the stream before the rename below, since some systems refuse to
        // rename a file that is still open.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << content;
        // The stream buffers, so a full disk may show up only here. Without this check the rename
        // could put a cut-off file in place.
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    std::string symbol = "module";
    std::string depfile;
    std::string output;
    std::string script;
    rc::compiler::CompileOptions options;
#ifdef QUILLEX_RC_INCLUDE_DIR
    options.system_dirs.push_back(QUILLEX_RC_INCLUDE_DIR);
    options.prelude = std::filesystem::path(QUILLEX_RC_INCLUDE_DIR) / "win16" / "styles.h";
#endif
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Steps i past the value it hands out, so the loop does not read that value again as an
        // option or as the script, even when it begins with '-'. Gives null when the list ends.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--symbol" || arg == "--depfile" || arg == "-o" || arg == "-I") {
            const char* v = value();
            if (!v)
                return usage(("missing value after " + arg).c_str());
            // A directory from -I goes in front of the built-in one, so its headers are found
            // first.
            if (arg == "--symbol")
                symbol = v;
            else if (arg == "--depfile")
                depfile = v;
            else if (arg == "-o")
                output = v;
            else
                options.system_dirs.insert(options.system_dirs.begin(), v);
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else if (script.empty()) {
            script = arg;
        } else {
            return usage("more than one script");
        }
    }
    if (script.empty() || output.empty())
        return usage("a script and -o OUT are needed");
    // A prelude that is not there is dropped instead of stopping the run.
    if (!options.prelude.empty() && !std::filesystem::exists(options.prelude))
        options.prelude.clear();

    try {
        auto result = rc::compiler::compile_file(script, script, options);
        // Nothing is written until the compilation has succeeded, so an error in the script leaves
        // earlier outputs as they were. The depfile goes first: if it cannot be written, the C++
        // source is not touched.
        if (!depfile.empty() &&
            !write_file(depfile, rc::compiler::make_depfile(output, result.dependencies))) {
            std::fprintf(stderr, "quillex-rc: cannot write %s\n", depfile.c_str());
            return 1;
        }
        if (!write_file(output, rc::compiler::blob_to_cpp(result.blob, symbol, script))) {
            std::fprintf(stderr, "quillex-rc: cannot write %s\n", output.c_str());
            return 1;
        }
    } catch (const rc::compiler::CompileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillex-rc: %s\n", error.what());
        return 1;
    }
    return 0;
}
