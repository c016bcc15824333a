/*
 * Reads the token list statement by statement and builds the ResourceSet. The main loop takes a
 * name, looks at the type that follows and calls the reader for it; that reader consumes its whole
 * statement, writes the binary layout into a ByteWriter and passes the bytes to add(), which
 * refuses duplicates. String tables have no name and go into a map of their own. Text is turned
 * into cp1252 as it is read, while file names stay as written. The first error throws a
 * CompileError with the place of the token at fault, so no partial set is returned.
 */
#include "rc/compiler/script_parser.h"

#include "base/codepage.h"
#include "rc/compiler/compile_error.h"
#include "rc/compiler/file_data.h"
#include "rc/format/blob_format.h"

#include <cstdio>
#include <limits>

namespace rc::compiler {

namespace {

// These words are accepted where a script has them and have no effect on the output.
constexpr const char* kLoadOptions[] = {"PRELOAD",  "LOADONCALL",  "FIXED",
                                        "MOVEABLE", "DISCARDABLE", "PURE",
                                        "IMPURE",   "SHARED",      "NONSHARED"};

// Used for messages only, so that a duplicate is reported by its keyword and not by a number.
std::string type_label(const ResourceId& type) {
    if (type.is_number()) {
        switch (type.number()) {
        case format::kTypeIcon:
            return "ICON";
        case format::kTypeMenu:
            return "MENU";
        case format::kTypeDialog:
            return "DIALOG";
        case format::kTypeAccelerator:
            return "ACCELERATORS";
        case format::kTypeRcData:
            return "RCDATA";
        default:
            return "type " + std::to_string(type.number());
        }
    }
    return "type " + type.to_string();
}

} // namespace

void ScriptParser::fail(const Token& at, const std::string& message) {
    throw CompileError(at.file, at.line, message);
}

std::string ScriptParser::cp1252(const Token& token) {
    size_t bad = 0;
    auto converted = codepage::utf8_to_cp1252(token.text, &bad);
    if (!converted) {
        // Name the character, so that the author can find it in the line.
        auto lead = static_cast<unsigned char>(token.text[bad]);
        // The lead byte gives the length of the UTF-8 sequence, so the message shows a whole
        // character. An arrow stored as E2 86 92 has the lead E2, which is at least E0 and below
        // F0, so three bytes are shown.
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        fail(token, "'" + token.text.substr(bad, length) + "' is not in code page 1252");
    }
    return *converted;
}

std::string ScriptParser::file_name(const std::string& what) {
    // One string only: a named resource may follow on the next line.
    if (m_in.peek().kind != TokenKind::String)
        fail(m_in.peek(), "expected " + what + " in quotes but found " + m_in.peek().describe());
    return m_in.next().text;
}

// Files are looked for beside the file that holds the token, which may be an included one, and not
// beside the main script. The token carries only the name used in messages, so m_paths supplies
// the real path; a name it does not know is used as a path itself.
std::filesystem::path ScriptParser::beside(const Token& at, const std::string& file) const {
    auto it = m_paths.find(at.file);
    auto script = it != m_paths.end() ? it->second : std::filesystem::path(at.file);
    return script.parent_path() / file;
}

// Goes by the name in messages instead of the real path, so that errors inside a data file look
// like those of the script naming it.
std::string ScriptParser::shown_beside(const Token& at, const std::string& file) const {
    return (std::filesystem::path(at.file).parent_path() / file).lexically_normal().string();
}

std::string ScriptParser::strings(const std::string& what) {
    if (m_in.peek().kind != TokenKind::String)
        fail(m_in.peek(), "expected " + what + " in quotes but found " + m_in.peek().describe());
    // Adjacent strings join into one, so that a long text can be written over several lines.
    std::string text;
    while (m_in.peek().kind == TokenKind::String)
        text += cp1252(m_in.next());
    // The limit counts cp1252 bytes of the joined text, not characters of the source.
    if (text.size() > std::numeric_limits<uint16_t>::max())
        fail(m_in.peek(), what + " is longer than 65535 bytes");
    return text;
}

// NOT is tested by itself because starts_expression does not cover it. Checking first gives a
// message that says what was found.
int64_t ScriptParser::expression(int64_t base) {
    if (!ExpressionEvaluator::starts_expression(m_in.peek()) && !m_in.peek().is_keyword("NOT"))
        fail(m_in.peek(), "expected a number but found " + m_in.peek().describe());
    return m_eval.evaluate(m_in, base);
}

uint16_t ScriptParser::number16(const std::string& what, int64_t low, int64_t high) {
    const Token& at = m_in.peek();
    int64_t value = expression();
    if (value < low || value > high)
        fail(at, what + " " + std::to_string(value) + " is out of range (" + std::to_string(low) +
                     " to " + std::to_string(high) + ")");
    // A negative value that passed the range check wraps to its 16-bit pattern: -1 becomes 65535.
    // Callers that allow a low bound under zero count on this.
    return static_cast<uint16_t>(value);
}

int16_t ScriptParser::coordinate(const std::string& what) {
    // The trip through uint16_t loses nothing: -5 becomes 65531 and the cast turns it back into
    // -5.
    return static_cast<int16_t>(number16(what, -32768, 32767));
}

void ScriptParser::comma(const std::string& after) {
    if (!m_in.accept_punct(','))
        fail(m_in.peek(), "expected ',' after " + after + " but found " + m_in.peek().describe());
}

void ScriptParser::skip_load_options() {
    // Starts over after each hit, so the words may come in any order and number. It ends on the
    // first pass that finds none, which makes a second call harmless.
    for (bool found = true; found;) {
        found = false;
        for (const char* option : kLoadOptions) {
            if (m_in.accept_keyword(option)) {
                found = true;
                break;
            }
        }
    }
}

void ScriptParser::begin(const Token& statement) {
    if (!m_in.accept_keyword("BEGIN") && !m_in.accept_punct('{'))
        fail(m_in.peek(),
             "expected BEGIN after " + statement.text + " but found " + m_in.peek().describe());
}

// Consumes the closing END or '}' when it returns true, so callers must not skip it again. If the
// script runs out, the error points at the statement that was left open and not at the end of the
// file.
bool ScriptParser::at_end_of_block(const Token& statement) {
    if (m_in.peek().kind == TokenKind::End)
        fail(statement, statement.text + " is not closed with END");
    return m_in.accept_keyword("END") || m_in.accept_punct('}');
}

ResourceId ScriptParser::resource_name() {
    const Token& token = m_in.peek();
    if (token.kind == TokenKind::String) {
        std::string name = cp1252(m_in.next());
        if (name.empty())
            fail(token, "a resource name may not be empty");
        return ResourceId(name);
    }
    // An identifier without a macro value is the name itself; one that has a value falls through
    // and is evaluated as a number.
    if (token.kind == TokenKind::Identifier && !m_eval.macro_value(token)) {
        // A keyword here means that the name was left out, as in a line that starts with MENU.
        // Taking it for a name would move the error to a later, unrelated token.
        for (const char* keyword :
             {"DIALOG", "MENU", "ACCELERATORS", "ICON", "RCDATA", "BEGIN", "END"}) {
            if (token.is_keyword(keyword))
                fail(token, "expected a resource name or number before " + token.text);
        }
        m_in.next();
        return ResourceId(token.text);
    }
    if (!ExpressionEvaluator::starts_expression(token))
        fail(token, "expected a resource name or number but found " + token.describe());
    return ResourceId(number16("resource number", 1, 65535));
}

void ScriptParser::add(const ResourceId& type, const ResourceId& name, std::vector<uint8_t> data,
                       const Token& at) {
    // Type and name together must be unique, so menu 1 and icon 1 can stand side by side. The
    // place of the first definition is kept for the message about a second one.
    auto key = std::make_pair(type, name);
    auto [it, inserted] = m_defined.emplace(key, std::make_pair(at.file, at.line));
    if (!inserted)
        fail(at, type_label(type) + " " + name.to_string() + " is already defined at " +
                     it->second.first + ":" + std::to_string(it->second.second));
    if (data.size() > std::numeric_limits<uint32_t>::max())
        fail(at, "resource is too large");
    m_set.resources.push_back(CompiledResource{type, name, std::move(data), at.file, at.line});
}

ResourceSet ScriptParser::parse() {
    while (m_in.peek().kind != TokenKind::End) {
        const Token& first = m_in.peek();
        // Tested before a name is read, since this is the one statement that starts with its
        // keyword.
        if (first.is_keyword("STRINGTABLE")) {
            string_table(m_in.next());
            continue;
        }
        ResourceId name = resource_name();
        const Token& type = m_in.peek();
        // The built-in keywords come before the general identifier case further down, which would
        // otherwise take them for types of the script's own.
        if (type.is_keyword("DIALOG")) {
            dialog(name, m_in.next());
        } else if (type.is_keyword("MENU")) {
            menu(name, m_in.next());
        } else if (type.is_keyword("ACCELERATORS")) {
            accelerators(name, m_in.next());
        } else if (type.is_keyword("ICON")) {
            icon(name, m_in.next());
        } else if (type.is_keyword("RCDATA")) {
            file_resource(ResourceId(format::kTypeRcData), name, m_in.next());
        } else if (type.is_keyword("STRINGTABLE")) {
            fail(type, "STRINGTABLE takes no name");
        } else if (type.kind == TokenKind::String) {
            ResourceId named(cp1252(m_in.next()));
            file_resource(named, name, type);
        } else if (type.kind == TokenKind::Identifier && !m_eval.macro_value(type)) {
            // The options have to be skipped before the check, as they may stand between the type
            // and its file. file_resource skips them again and finds none.
            m_in.next();
            skip_load_options();
            // A named type is always followed by its file; anything else is a misspelt keyword.
            if (m_in.peek().kind != TokenKind::String && !m_in.peek().is_keyword("TEXT"))
                fail(type, "unknown resource type '" + type.text + "'");
            file_resource(ResourceId(type.text), name, type);
        } else if (ExpressionEvaluator::starts_expression(type)) {
            ResourceId numbered(number16("resource type", 1, 65535));
            file_resource(numbered, name, type);
        } else {
            fail(type, "expected a resource type after the name but found " + type.describe());
        }
    }
    // The set is moved out, so a parser is good for one parse.
    return std::move(m_set);
}

void ScriptParser::string_table(const Token& statement) {
    skip_load_options();
    begin(statement);
    while (!at_end_of_block(statement)) {
        const Token& at = m_in.peek();
        uint16_t id = number16("string id", 0, 65535);
        // The comma between id and text is optional.
        m_in.accept_punct(',');
        std::string text = strings("the string");
        // Ids are unique over all string tables of the script, not only within one block, because
        // they share this map.
        auto [it, inserted] = m_set.strings.emplace(id, CompiledString{text, at.file, at.line});
        if (!inserted)
            fail(at, "string " + std::to_string(id) + " is already defined at " + it->second.file +
                         ":" + std::to_string(it->second.line));
    }
}

void ScriptParser::menu(const ResourceId& name, const Token& statement) {
    skip_load_options();
    begin(statement);
    ByteWriter out;
    menu_items(out, statement, 0);
    add(format::kTypeMenu, name, out.take(), statement);
}

uint16_t ScriptParser::menu_options() {
    struct Option {
        const char* word;
        uint16_t flag;
    };
    // The bits are ORed together: "GRAYED, CHECKED" gives 0x0001 | 0x0008 = 0x0009.
    static constexpr Option kOptions[] = {
        {"GRAYED", 0x0001},       {"INACTIVE", 0x0002},  {"CHECKED", 0x0008},
        {"MENUBARBREAK", 0x0020}, {"MENUBREAK", 0x0040}, {"HELP", 0x4000},
    };
    uint16_t flags = 0;
    for (;;) {
        // Options may follow one another with or without commas. A word that is no option ends the
        // list, unless a comma came before it: then an option was promised and it is an error.
        bool had_comma = m_in.accept_punct(',');
        bool found = false;
        for (const auto& option : kOptions) {
            if (m_in.accept_keyword(option.word)) {
                flags |= option.flag;
                found = true;
                break;
            }
        }
        if (found)
            continue;
        if (had_comma)
            fail(m_in.peek(), "unknown menu option " + m_in.peek().describe());
        return flags;
    }
}

void ScriptParser::menu_items(ByteWriter& out, const Token& statement, int depth) {
    constexpr int kMaxDepth = 16;
    // The menu itself is depth 0, so popups may nest 15 deep. The limit keeps the recursion
    // bounded.
    if (depth >= kMaxDepth)
        fail(statement, "menus nest too deeply");
    // The count comes first in the layout; patch it in once the items are known.
    ByteWriter items;
    uint16_t count = 0;
    while (!at_end_of_block(statement)) {
        const Token& keyword = m_in.next();
        if (keyword.is_keyword("MENUITEM")) {
            if (m_in.accept_keyword("SEPARATOR")) {
                // A separator writes the same four fields as the other kinds, with zeros and an
                // empty text, so that items share one shape.
                items.u8(static_cast<uint8_t>(format::MenuItemKind::Separator));
                items.u16(0);
                items.u16(0);
                items.text("");
            } else {
                std::string text = strings("the item's text");
                comma("the item's text");
                // Command ids may be written as signed or unsigned 16-bit numbers; -1 and 65535
                // give the same bytes.
                uint16_t id = number16("command id", -32768, 65535);
                uint16_t flags = menu_options();
                items.u8(static_cast<uint8_t>(format::MenuItemKind::Command));
                items.u16(flags);
                items.u16(id);
                items.text(text);
            }
        } else if (keyword.is_keyword("POPUP")) {
            std::string text = strings("the popup's text");
            uint16_t flags = menu_options();
            begin(keyword);
            items.u8(static_cast<uint8_t>(format::MenuItemKind::Popup));
            items.u16(flags);
            items.u16(0);
            items.text(text);
            // The popup's own fields are already in items, so its count and children land right
            // behind them. Passing the POPUP token makes a missing END point at that popup and not
            // at the outer menu.
            menu_items(items, keyword, depth + 1);
        } else {
            fail(keyword, "expected MENUITEM, POPUP or END but found " + keyword.describe());
        }
        ++count;
    }
    out.u16(count);
    out.bytes(items.data());
}

void ScriptParser::accelerators(const ResourceId& name, const Token& statement) {
    skip_load_options();
    begin(statement);
    ByteWriter entries;
    uint16_t count = 0;
    while (!at_end_of_block(statement)) {
        const Token& event = m_in.peek();
        // A quoted key is kept as text until the options are read, because what it means depends
        // on VIRTKEY. A numeric key goes in unchanged.
        std::optional<std::string> key_text;
        uint16_t key = 0;
        if (event.kind == TokenKind::String)
            key_text = strings("the key");
        else
            key = number16("key code", 0, 65535);
        comma("the key");
        uint16_t command = number16("command id", -32768, 65535);
        uint8_t flags = 0;
        // ASCII sets no flag, since it is the meaning without VIRTKEY. It is remembered only to
        // refuse the two together.
        bool ascii = false;
        while (m_in.accept_punct(',')) {
            const Token& option = m_in.next();
            if (option.is_keyword("ASCII"))
                ascii = true;
            else if (option.is_keyword("VIRTKEY"))
                flags |= 0x01;
            else if (option.is_keyword("NOINVERT"))
                flags |= 0x02;
            else if (option.is_keyword("SHIFT"))
                flags |= 0x04;
            else if (option.is_keyword("CONTROL"))
                flags |= 0x08;
            else if (option.is_keyword("ALT"))
                flags |= 0x10;
            else
                fail(option, "unknown accelerator option " + option.describe());
        }
        bool virtkey = flags & 0x01;
        if (ascii && virtkey)
            fail(event, "an accelerator is ASCII or VIRTKEY, not both");
        // ALT is not in this test and may go with a plain character key.
        if (!virtkey && (flags & (0x04 | 0x08)))
            fail(event, "SHIFT and CONTROL need VIRTKEY (write \"^X\" for a control character)");
        if (key_text) {
            const std::string& t = *key_text;
            if (t.size() == 2 && t[0] == '^') {
                char letter = t[1];
                if (letter >= 'a' && letter <= 'z')
                    letter = static_cast<char>(letter - 'a' + 'A');
                if (letter < 'A' || letter > 'Z')
                    fail(event, "\"^\" takes a letter");
                if (virtkey)
                    fail(event, "a \"^X\" key cannot be VIRTKEY");
                // Control characters count from the letter A: "^C" and "^c" both give 'C' - 'A' +
                // 1 = 3.
                key = static_cast<uint16_t>(letter - 'A' + 1);
            } else if (t.size() == 1) {
                char c = t[0];
                // A letter's virtual key code equals its capital, so "a" with VIRTKEY is stored as
                // 0x41. Without VIRTKEY the case is kept and 0x61 is stored.
                if (virtkey && c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
                // The cast avoids sign extension where char is signed: 0xE9 has to become 0x00E9,
                // not 0xFFE9.
                key = static_cast<unsigned char>(c);
            } else {
                fail(event, "an accelerator key is one character or \"^\" and a letter");
            }
        }
        entries.u8(flags);
        entries.u16(key);
        entries.u16(command);
        ++count;
    }
    ByteWriter out;
    // As with menus, the count is known only after the entries are read but stands before them.
    out.u16(count);
    out.bytes(entries.data());
    add(format::kTypeAccelerator, name, out.take(), statement);
}

void ScriptParser::icon(const ResourceId& name, const Token& statement) {
    skip_load_options();
    // The token is noted before file_name consumes it, as it gives both the folder to look in and
    // the place for errors.
    const Token& file_token = m_in.peek();
    std::string file = file_name("the icon's file name");
    auto path = beside(file_token, file);
    bool ok = false;
    std::string text = read_whole_file(path, ok);
    if (!ok)
        fail(file_token, "cannot read icon file '" + file + "'");
    // Noted for the depfile as soon as the file has been read, before its picture is compiled.
    m_set.data_files.push_back(path);
    add(format::kTypeIcon, name, compile_icon_picture(text, shown_beside(file_token, file)),
        statement);
}

void ScriptParser::file_resource(const ResourceId& type, const ResourceId& name,
                                 const Token& statement) {
    skip_load_options();
    bool text = m_in.accept_keyword("TEXT");
    // NONUL is recognised only after TEXT, since raw data gets no NUL in the first place.
    bool no_nul = text && m_in.accept_keyword("NONUL");
    const Token& file_token = m_in.peek();
    std::string file = file_name("the data file's name");
    auto path = beside(file_token, file);
    bool ok = false;
    std::string content = read_whole_file(path, ok);
    if (!ok)
        fail(file_token, "cannot read data file '" + file + "'");
    m_set.data_files.push_back(path);
    std::vector<uint8_t> data;
    // With TEXT the content is converted to cp1252 with CR LF line ends; without it the bytes of
    // the file go in unchanged.
    if (text)
        data = convert_text_file(content, shown_beside(file_token, file),
                                 no_nul ? TextEnd::None : TextEnd::Nul);
    else
        data.assign(content.begin(), content.end());
    add(type, name, std::move(data), statement);
}

} // namespace rc::compiler
