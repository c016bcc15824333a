// Turns a preprocessed script into resources: STRINGTABLE, DIALOG, MENU, ACCELERATORS, ICON
// and data resources of any other type read from files.
#pragma once

#include "rc/compiler/byte_writer.h"
#include "rc/compiler/expression.h"
#include "rc/compiler/resource_set.h"
#include "rc/compiler/token.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rc::compiler {

// The statement methods work on one shared token cursor, one evaluator and one result set, so what
// one of them consumes is gone for the next.
class ScriptParser {
  public:
    ScriptParser(const std::vector<Token>& tokens, const MacroTable& macros,
                 const std::map<std::string, std::filesystem::path>& paths)
        : m_in(tokens), m_eval(macros), m_paths(paths) {}

    ResourceSet parse();

  private:
    // Pieces shared by the statements.
    [[noreturn]] void fail(const Token& at, const std::string& message);
    std::string cp1252(const Token& string_token);
    std::string strings(const std::string& what);
    std::string file_name(const std::string& what);
    // A file named in the script, beside the script that names it.
    std::filesystem::path beside(const Token& at, const std::string& file) const;
    std::string shown_beside(const Token& at, const std::string& file) const;
    int64_t expression(int64_t base = 0);
    // The bounds are 64-bit so that a range may reach below zero and up to 65535 at once. The
    // result is only 16 bits wide: -1 held in it reads as 0xFFFF.
    uint16_t number16(const std::string& what, int64_t low, int64_t high);
    int16_t coordinate(const std::string& what);
    void comma(const std::string& after);
    void skip_load_options();
    void begin(const Token& statement);
    bool at_end_of_block(const Token& statement);
    ResourceId resource_name();
    void add(const ResourceId& type, const ResourceId& name, std::vector<uint8_t> data,
             const Token& at);

    void string_table(const Token& statement);
    void dialog(const ResourceId& name, const Token& statement);
    void dialog_control(ByteWriter& out, const Token& keyword);
    void menu(const ResourceId& name, const Token& statement);
    // Menu data nests, since a popup's item is followed by a count and items of its own.
    void menu_items(ByteWriter& out, const Token& statement, int depth);
    uint16_t menu_options();
    void accelerators(const ResourceId& name, const Token& statement);
    void icon(const ResourceId& name, const Token& statement);
    void file_resource(const ResourceId& type, const ResourceId& name, const Token& statement);

    TokenCursor m_in;
    ExpressionEvaluator m_eval;
    // Held by reference, so the map given to the constructor must outlive the parser; a temporary
    // passed there would leave this dangling.
    const std::map<std::string, std::filesystem::path>& m_paths;
    ResourceSet m_set;
    // Keyed by type and name together, so icon 1 and menu 1 are separate entries. The ordering of
    // ResourceId ignores ASCII case, which makes "Main" and "MAIN" one key, while the number 1 and
    // the text "1" stay apart.
    std::map<std::pair<ResourceId, ResourceId>, std::pair<std::string, int>> m_defined;
};

} // namespace rc::compiler
