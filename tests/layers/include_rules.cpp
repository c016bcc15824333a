/*
 * Reads the include lines of the tree's parts as text and reports those that cross from one part
 * to another without leave. A file's folder decides its part; an include is first resolved to a
 * real file, whose folder then gives the target part, and the table of parts says whether the step
 * is allowed. A listed exception silences a finding, and one that silenced nothing becomes a
 * finding itself. Files are checked in sorted order, so the report does not depend on how the file
 * system lists them.
 */
#include "include_rules.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

namespace layers {

namespace {

namespace fs = std::filesystem;

// The parts of the tree by folder (the longest prefix names a file's part), and the parts
// each may include besides its own. The launcher sits above everything and may include any.
struct Part {
    std::string_view name;
    // Ends in a slash, so that the prefix test cannot take in a folder whose name merely begins
    // the same way.
    std::string_view folder;
    // Names from this same table, or "*" for any part. The lists are not followed further: user
    // has to name rc format itself, although rc, which it uses, names it too.
    std::vector<std::string_view> uses;
};

// The table is static and const, so the pointers that part_of returns into it stay valid.
const std::vector<Part>& parts() {
    static const std::vector<Part> table = {
        {"win16", "platform/include/win16/", {}},
        {"base", "platform/base/", {}},
        {"dos", "platform/dos/", {"base", "win16"}},
        {"kernel", "platform/kernel/", {"dos", "base", "win16"}},
        {"gdi", "platform/gdi/", {"base", "win16"}},
        {"rc format", "platform/rc/format/", {}},
        {"rc compiler", "platform/rc/compiler/", {"rc format", "base", "win16"}},
        {"rc", "platform/rc/", {"rc format", "kernel", "base", "win16"}},
        {"user", "platform/user/", {"rc", "rc format", "gdi", "kernel", "base", "win16"}},
        {"display", "platform/display/", {"user", "gdi", "base", "win16"}},
        {"shell", "platform/shell/", {"win16"}},
        {"dibapi", "platform/dibapi/", {"win16"}},
        {"common", "common/", {"win16"}},
        {"install", "install/", {"common", "win16"}},
        {"utility", "utility/", {"common", "win16"}},
        {"standins", "standins/", {"win16"}},
        {"samples", "samples/", {"win16"}},
        {"app", "app/", {"*"}},
    };
    return table;
}

// Where the compilers look for an include, besides the including file's folder.
const std::vector<std::string_view> include_roots = {
    "platform/include", "platform", "common/include",   "install",
    "utility",          "standins", "samples/controls", ".",
};

// Gives the form that the folders in the table and Exception::file are written in: relative to the
// root, with forward slashes.
std::string tree_path(const fs::path& root, const fs::path& file) {
    return fs::relative(file, root).lexically_normal().generic_string();
}

// platform/rc/format/resource_id.h matches both platform/rc/ and platform/rc/format/; the longer
// folder wins, whatever the order of the table. The result is null for a file under none of the
// folders.
const Part* part_of(std::string_view file) {
    const Part* best = nullptr;
    for (const Part& part : parts())
        if (file.starts_with(part.folder) && (!best || part.folder.size() > best->folder.size()))
            best = &part;
    return best;
}

struct IncludeLine {
    int line = 0;
    std::string path;
    bool quoted = false;
};

// The #include lines of a file: quoted and angle-bracketed alike.
std::vector<IncludeLine> include_lines(const fs::path& file) {
    std::vector<IncludeLine> out;
    std::ifstream in(file);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::string_view rest(text);
        // Blanks may stand before the #, after it and after the word include, so this runs three
        // times on the same view.
        auto skip_blanks = [&] {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
        };
        skip_blanks();
        if (!rest.starts_with('#'))
            continue;
        rest.remove_prefix(1);
        skip_blanks();
        if (!rest.starts_with("include"))
            continue;
        rest.remove_prefix(7);
        skip_blanks();
        // An include that names a macro has neither mark here and is passed over.
        if (rest.empty() || (rest.front() != '"' && rest.front() != '<'))
            continue;
        const char close = rest.front() == '"' ? '"' : '>';
        // The search starts at 1 to step over the opening mark, which for a quoted include is the
        // same character as the closing one. For "gdi/gdi.h" in quotes, end is 10 and the path is
        // the 9 characters between.
        const size_t end = rest.find(close, 1);
        if (end == std::string_view::npos)
            continue;
        out.push_back({number, std::string(rest.substr(1, end - 1)), close == '"'});
    }
    return out;
}

// The tree's file that an include names, as the compilers find it; nothing for a header
// from outside the tree.
std::optional<std::string> resolve(const fs::path& root, const fs::path& including,
                                   const IncludeLine& include) {
    // The order decides which file is meant when several share a name: for a quoted include the
    // including file's own folder comes first, then the roots as listed.
    std::vector<fs::path> candidates;
    if (include.quoted)
        candidates.push_back(including.parent_path() / include.path);
    for (std::string_view dir : include_roots)
        candidates.push_back(root / dir / include.path);
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        // The error code keeps a candidate that cannot be examined from throwing; the search
        // simply goes on. The canonical path removes the dots, so
        // utility/../platform/kernel/kernel.h is seen as a file of platform/kernel/.
        if (fs::is_regular_file(candidate, ec))
            return tree_path(root, fs::weakly_canonical(candidate, ec));
    }
    return std::nullopt;
}

bool may_use(const Part& from, const Part& to) {
    if (from.name == to.name)
        return true;
    return std::any_of(from.uses.begin(), from.uses.end(),
                       [&](std::string_view use) { return use == "*" || use == to.name; });
}

std::string uses_text(const Part& part) {
    if (part.uses.empty())
        return "nothing but itself";
    std::string text;
    for (std::string_view use : part.uses)
        text += (text.empty() ? "" : ", ") + std::string(use);
    return text;
}

} // namespace

const std::vector<Exception>& current_exceptions() {
    static const std::vector<Exception> table = {};
    return table;
}

std::vector<Finding> check_includes(const fs::path& source_root,
                                    const std::vector<Exception>& exceptions) {
    // The targets from resolve are canonical, so the root must be as well. With a root reached
    // through a symbolic link, the relative paths would otherwise climb out of it and match no
    // part.
    const fs::path root = fs::weakly_canonical(source_root);
    std::vector<std::string> files;
    for (const Part& part : parts()) {
        std::error_code ec;
        const fs::path folder = root / part.folder;
        // A tree need not have all the parts, which lets a test plant just a few folders.
        if (!fs::is_directory(folder, ec))
            continue;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::path& path = it->path();
            if (it->is_regular_file() && (path.extension() == ".cpp" || path.extension() == ".h"))
                files.push_back(tree_path(root, path));
        }
    }
    // The folder of rc contains that of rc format, so files in the inner one are collected twice.
    // Sorting has to come first, as std::unique drops only neighbouring duplicates.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    std::vector<Finding> findings;
    std::vector<bool> exception_used(exceptions.size(), false);
    for (const std::string& file : files) {
        // Not null, since the file was collected from under some part's folder.
        const Part* from = part_of(file);
        for (const IncludeLine& include : include_lines(root / file)) {
            const std::optional<std::string> target = resolve(root, root / file, include);
            // An angle-bracketed name that is not found, such as <string>, is taken for a header
            // from outside the tree. A quoted one is expected to be in the tree.
            if (!target) {
                if (include.quoted)
                    findings.push_back(
                        {file, include.line, "\"" + include.path + "\" is no file of the tree"});
                continue;
            }
            const Part* to = part_of(*target);
            // The last root is the tree itself, so an include can reach a file in a folder that
            // the table does not know.
            if (!to) {
                findings.push_back({file, include.line,
                                    include.path + " is " + *target + ", which is in no part"});
                continue;
            }
            if (may_use(*from, *to))
                continue;
            // The path is compared as written, not as resolved, so another spelling of the same
            // header needs its own entry. The line does not matter: one entry covers repeated
            // includes in a file. The first match is the one marked used, so a duplicate entry is
            // reported as no longer needed.
            const auto excepted =
                std::find_if(exceptions.begin(), exceptions.end(), [&](const Exception& e) {
                    return e.file == file && e.include == include.path;
                });
            if (excepted != exceptions.end()) {
                exception_used[static_cast<size_t>(excepted - exceptions.begin())] = true;
                continue;
            }
            findings.push_back({file, include.line,
                                std::string(from->name) + " may not include " + include.path +
                                    " (" + std::string(to->name) + "): " + std::string(from->name) +
                                    " builds on " + uses_text(*from)});
        }
    }
    // An entry is also unused when the table has come to allow its include. There is no line to
    // point at, hence the 0, which to_string leaves out.
    for (size_t i = 0; i < exceptions.size(); ++i)
        if (!exception_used[i])
            findings.push_back({exceptions[i].file, 0,
                                "no longer includes " + exceptions[i].include +
                                    " across an arrow: its exception can go"});
    return findings;
}

std::string to_string(const Finding& finding) {
    return finding.file + (finding.line > 0 ? ":" + std::to_string(finding.line) : "") + ": " +
           finding.message;
}

} // namespace layers
