/*
 * Turns the text of a script into a list of steps and a list of errors. ScriptReader cuts the text
 * into lines and has them split into tokens; read_action then picks a reader from one of two
 * tables, and that reader takes its arguments through Arguments. A mistake is thrown as a
 * LineError and caught at its own line, so reading goes on and one pass reports the mistakes of
 * many lines. An include reads another script in place, adding to the same two lists. Callers
 * should look at the errors before playing the steps, since a faulty line leaves no step behind.
 */
#include "app/script/script_parser.h"

#include "app/program_names.h"
#include "app/script/key_names.h"
#include "app/script/line_tokens.h"
#include "base/codepage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <sstream>

namespace script {

namespace {

// Thrown by the argument readers and caught per line: it carries the line's one message.
struct LineError {
    std::string message;
};

// The arguments of one step, taken from the left by what the step expects.
class Arguments {
  public:
    Arguments(std::string_view step, std::span<const Token> tokens)
        : m_step(step), m_tokens(tokens) {}

    bool empty() const { return m_next == m_tokens.size(); }

    // A control id (a bare number) or the control's text.
    Target target() {
        const Token& token = take("a control: its id, or its text in quotes");
        if (token.kind == Token::Kind::Word) {
            // Only an unquoted number in this range is an id. A quoted "12" means the control
            // showing 12, and a bare word such as OK or 70000 is taken as a text as well.
            if (auto id = integer(token.value, -32768, 65535))
                return Target::by_id(*id);
        }
        return Target::by_text(token.value);
    }

    std::string text(std::string_view what) { return take(what).value; }

    // For an argument that may be left out: nullopt means it was not given, which differs from an
    // empty text in quotes.
    std::optional<std::string> optional_text() {
        if (empty())
            return std::nullopt;
        // The empty description never reaches a message, because take complains only when no
        // argument is left.
        return take("").value;
    }

    // Whether the next argument is a bare number (a screen coordinate after a first one).
    bool next_is_number() const {
        return !empty() && m_tokens[m_next].kind == Token::Kind::Word &&
               integer(m_tokens[m_next].value, std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max());
    }

    int number(std::string_view what, int low, int high) {
        const Token& token = take(what);
        auto value =
            token.kind == Token::Kind::Word ? integer(token.value, low, high) : std::nullopt;
        if (!value)
            throw LineError{std::string(m_step) + " needs " + std::string(what) + ", not \"" +
                            token.value + "\""};
        return *value;
    }

    // The step has read all it takes; anything left over is a mistake.
    void finish() const {
        if (!empty())
            throw LineError{"too many arguments for " + std::string(m_step) + ": \"" +
                            m_tokens[m_next].value + "\" is one more than it takes"};
    }

    // The whole text must be a number: from_chars stops at the first foreign character, so "12a"
    // fails because end falls short. It also refuses a leading plus sign or blank, and reports a
    // number too large for int through ec.
    static std::optional<int> integer(std::string_view text, int low, int high) {
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
            return std::nullopt;
        return value;
    }

  private:
    const Token& take(std::string_view what) {
        if (empty())
            throw LineError{std::string(m_step) + " needs " + std::string(what)};
        return m_tokens[m_next++];
    }

    std::string_view m_step;
    std::span<const Token> m_tokens;
    size_t m_next = 0;
};

using StepReader = Action (*)(Arguments&);

// Serves the steps whose only argument is a control; T must be constructible from a Target in
// braces.
template <typename T>
Action with_target(Arguments& args) {
    T step{args.target()};
    args.finish();
    return step;
}

constexpr int max_coordinate = 32767;

// click X Y / dblclick X Y: a control id followed by a second number is a screen point.
std::optional<ClickAt> read_point(Arguments& args, const Target& first, bool twice) {
    // next_is_number accepts any int, so click 10 99999 is still read as a point and gets the
    // message about the y coordinate instead of one about too many arguments.
    if (first.kind != Target::Kind::Id || !args.next_is_number())
        return std::nullopt;
    ClickAt step{first.id, args.number("the y coordinate", -max_coordinate, max_coordinate), twice};
    args.finish();
    return step;
}

Action read_click(Arguments& args) {
    Target target = args.target();
    if (auto point = read_point(args, target, false))
        return *point;
    args.finish();
    return Click{std::move(target)};
}

Action read_dblclick(Arguments& args) {
    Target target = args.target();
    if (auto point = read_point(args, target, true))
        return *point;
    // The optional text is an item within the control, as in dblclick 10 "Item". An item whose
    // text is a number needs quotes after an id, or read_point takes the pair for a screen point.
    DoubleClick step{std::move(target), args.optional_text()};
    args.finish();
    return step;
}

Action read_drag(Arguments& args) {
    Drag step;
    step.x = args.number("the x coordinate to press at", -max_coordinate, max_coordinate);
    step.y = args.number("the y coordinate to press at", -max_coordinate, max_coordinate);
    step.to_x = args.number("the x coordinate to release at", -max_coordinate, max_coordinate);
    step.to_y = args.number("the y coordinate to release at", -max_coordinate, max_coordinate);
    args.finish();
    return step;
}

// Takes all the arguments that are left as the path down the menus, at least one, so no call to
// finish is needed.
Action read_menu(Arguments& args) {
    MenuChoice step;
    step.path.push_back(args.text("the menu bar item's text, in quotes"));
    while (!args.empty())
        step.path.push_back(args.text(""));
    return step;
}

Action read_sysmenu(Arguments& args) {
    MenuChoice step;
    step.system = true;
    step.path.push_back(args.text("the system menu item's text, in quotes, such as \"Minimize\""));
    args.finish();
    return step;
}

Action read_select(Arguments& args) {
    // Initialisers in braces are evaluated from left to right, so the target is sure to be taken
    // before the text. Function arguments in parentheses would give no such guarantee.
    Select step{args.target(), args.text("the list box item's text")};
    args.finish();
    return step;
}

Action read_type(Arguments& args) {
    Type step{args.text("the text to type, in quotes")};
    args.finish();
    return step;
}

Action read_fill(Arguments& args) {
    Target target = args.target();
    Fill step{std::move(target), args.text("the text to fill in, in quotes")};
    args.finish();
    return step;
}

Action read_key(Arguments& args) {
    std::string name = args.text("a key, such as Enter, Shift+Tab or Alt+F4");
    // Leftover arguments are reported before the name is looked at, so key Ctrl + N complains
    // about the extra words and not about an unknown key.
    args.finish();
    auto key = parse_key(name);
    if (!key)
        throw LineError{"unknown key \"" + name +
                        "\" (keys: Enter, Escape, Tab, Up, Down, Left, Right, Home, End, PageUp, "
                        "PageDown, Backspace, Delete, Insert, Space, F1 to F12, Alt, -, a letter "
                        "or digit, after Alt+, Ctrl+ or Shift+)"};
    return Key{*key};
}

Action read_close(Arguments& args) {
    args.finish();
    return Close{};
}

Action read_start(Arguments& args) {
    std::string name =
        args.text("a program: a DOS path, or " + std::string(launcher::program_short_names()));
    args.finish();
    // The program is resolved while the script is read, so an unknown name is an error at its line
    // before any step is played.
    auto path = launcher::resolve_program(name);
    if (!path)
        throw LineError{"unknown program \"" + name + "\": give a DOS path such as " +
                        "\"D:\\\\KESTRIM.EXE\", or " +
                        std::string(launcher::program_short_names())};
    return Start{*path};
}

Action read_open(Arguments& args) {
    Open step{args.text("the title of a Program Manager item, in quotes")};
    args.finish();
    return step;
}

Action read_screenshot(Arguments& args) {
    std::string name = args.text("a name for the picture");
    args.finish();
    // The name becomes NAME.png inside the screenshots folder and must stay there.
    if (name.size() > 4) {
        std::string suffix = name.substr(name.size() - 4);
        for (char& c : suffix)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (suffix == ".png")
            name.resize(name.size() - 4);
    }
    // The leading dot rules out ".." as well as hidden names. The explicit length 3 is needed to
    // include the NUL character in the set; without it the view would stop after the backslash.
    if (name.empty() || name[0] == '.' ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        throw LineError{"a screenshot name is a plain file name, not \"" + name + "\""};
    return Screenshot{name};
}

Action read_expect_window(Arguments& args) {
    ExpectWindow step{args.text("the window's caption, in quotes")};
    args.finish();
    return step;
}

Action read_expect_dialog(Arguments& args) {
    ExpectDialog step{args.number("a dialog resource number", 0, 65535)};
    args.finish();
    return step;
}

Action read_expect_text(Arguments& args) {
    ExpectText step{args.text("the text, in quotes")};
    args.finish();
    return step;
}

Action read_expect_control(Arguments& args) {
    Target target = args.target();
    ExpectControl step{std::move(target), args.text("the control's text, in quotes")};
    args.finish();
    return step;
}

Action read_expect_ended(Arguments& args) {
    ExpectEnded step;
    // Without an argument step.code is not set here, and the check then accepts whatever code the
    // program ended with.
    if (!args.empty())
        step.code = args.number("an exit code", std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max());
    args.finish();
    return step;
}

// Ties a step's name to the function that reads its arguments. A new step needs an entry in one of
// the tables below, and a new expectation also a place in the messages of read_action that list
// them.
struct StepEntry {
    std::string_view name;
    StepReader read;
};

constexpr std::array action_steps{
    StepEntry{"click", read_click},
    StepEntry{"dblclick", read_dblclick},
    StepEntry{"select", read_select},
    StepEntry{"type", read_type},
    StepEntry{"fill", read_fill},
    StepEntry{"key", read_key},
    StepEntry{"close", read_close},
    StepEntry{"start", read_start},
    StepEntry{"open", read_open},
    StepEntry{"drag", read_drag},
    StepEntry{"menu", read_menu},
    StepEntry{"sysmenu", read_sysmenu},
    StepEntry{"screenshot", read_screenshot},
};

constexpr std::array expectations{
    StepEntry{"window", read_expect_window},
    StepEntry{"dialog", read_expect_dialog},
    StepEntry{"text", read_expect_text},
    StepEntry{"control", read_expect_control},
    StepEntry{"focus", with_target<ExpectFocus>},
    StepEntry{"enabled", with_target<ExpectEnabled>},
    StepEntry{"disabled", with_target<ExpectDisabled>},
    StepEntry{"ended", read_expect_ended},
};

// Names are compared exactly, so "Click" is not found; key names, by contrast, ignore case.
const StepEntry* find(std::span<const StepEntry> entries, std::string_view name) {
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// The action of a line's tokens after any "busy"; tokens is not empty.
Action read_action(std::span<const Token> tokens) {
    const Token& head = tokens[0];
    if (head.kind == Token::Kind::Text)
        throw LineError{"a line starts with a step name, not a text in quotes"};
    // read_file has already removed one leading busy, so one seen here is the second.
    if (head.value == "busy")
        throw LineError{"busy cannot wrap another busy"};
    if (head.value == "expect") {
        if (tokens.size() < 2)
            throw LineError{"expect needs what to expect: window, dialog, text, control, focus, "
                            "enabled, disabled or ended"};
        const Token& kind = tokens[1];
        const StepEntry* entry =
            kind.kind == Token::Kind::Word ? find(expectations, kind.value) : nullptr;
        if (!entry)
            throw LineError{"unknown expectation \"" + kind.value +
                            "\" (there are window, dialog, text, control, focus, enabled, "
                            "disabled and ended)"};
        // Kept in a local variable because Arguments only views it; a temporary passed directly
        // would be gone before the reader builds its messages.
        std::string name = "expect " + kind.value;
        Arguments args(name, tokens.subspan(2));
        return entry->read(args);
    }
    const StepEntry* entry = find(action_steps, head.value);
    if (!entry)
        throw LineError{"unknown step \"" + head.value + "\""};
    Arguments args(head.value, tokens.subspan(1));
    return entry->read(args);
}

// Every text must be one the programs could show, so that the runner can convert it.
void check_characters(const std::vector<Token>& tokens) {
    for (const auto& token : tokens)
        if (!codepage::utf8_to_cp1252(token.value))
            throw LineError{"\"" + token.value +
                            "\" is not UTF-8 or holds a character outside the Windows character "
                            "set"};
}

// How deep includes may nest: far more than a script needs, and a stop for folder links that
// name one script by ever longer paths.
constexpr size_t max_include_depth = 16;

// Where an include's path leads from the script that names it.
std::string included_path(std::string_view including, const std::string& target) {
    std::filesystem::path path(target);
    if (path.is_relative())
        path = std::filesystem::path(including).parent_path() / path;
    return path.lexically_normal().string();
}

// One spelling for each file, so that "a/../b.txt" and "b.txt" are seen to be the same script.
std::string identity_of(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// Reads a script and, depth first, the scripts it includes, into one list of steps.
class ScriptReader {
  public:
    explicit ScriptReader(const ScriptFiles& files) : m_files(files) {}

    // Moves the result out, so a reader serves for one script only.
    ParsedScript read(std::string_view text, const std::string& file_name) {
        read_file(text, file_name);
        return std::move(m_out);
    }

  private:
    void read_file(std::string_view text, const std::string& file_name);
    // The steps of the script that an include line names, read in place of the line.
    void include(const std::string& from, std::span<const Token> arguments);

    // Only a reference is kept, so the function must outlive the reader.
    const ScriptFiles& m_files;
    std::vector<std::string> m_names;      // the scripts being read, outermost first
    std::vector<std::string> m_identities; // the same, one spelling each
    ParsedScript m_out;
};

// No LineError leaves this function, since the code that throws one runs inside the try block.
// That keeps m_names and m_identities in step: what is pushed here is popped at the end, even
// after bad lines or failed includes.
void ScriptReader::read_file(std::string_view text, const std::string& file_name) {
    m_names.push_back(file_name);
    m_identities.push_back(identity_of(file_name));
    // A UTF-8 byte order mark would otherwise become part of the first word and make it an unknown
    // step.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so the number matches what an editor shows. It
        // starts again in an included script, whose steps carry their own file name.
        ++number;
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break is taken whole; adding 1 to npos would wrap round to 0
        // and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        LineTokens tokens = tokenize_line(line);
        try {
            if (!tokens.error.empty())
                throw LineError{tokens.error};
            if (tokens.tokens.empty())
                continue;
            // A view into tokens, which lives until the end of this turn of the loop. is_word
            // holds rest by reference, so after busy is cut off below it tests the word that
            // follows.
            std::span<const Token> rest(tokens.tokens);
            const auto is_word = [&rest](std::string_view word) {
                return !rest.empty() && rest[0].kind == Token::Kind::Word && rest[0].value == word;
            };
            // Its path is the host's, not a text the programs show: no code page check.
            if (is_word("include")) {
                include(file_name, rest.subspan(1));
                continue;
            }
            // Comes before the step is read, so an unconvertible character is reported even when
            // the step has other mistakes.
            check_characters(tokens.tokens);
            Step step;
            step.file = file_name;
            step.line = number;
            step.source = tokens.source;
            if (is_word("busy")) {
                if (rest.size() == 1)
                    throw LineError{
                        "busy needs the step to carry out, as in busy click \"Cancel\""};
                step.timing = Timing::Busy;
                rest = rest.subspan(1);
                if (is_word("include"))
                    throw LineError{"busy cannot wrap an include; it carries out one step"};
            }
            step.action = read_action(rest);
            m_out.steps.push_back(std::move(step));
        } catch (const LineError& error) {
            // Mistakes inside an included script were recorded there under its own name; the
            // including line gets an error only when the include itself cannot be carried out.
            m_out.errors.push_back({file_name, number, error.message});
        }
    }
    m_names.pop_back();
    m_identities.pop_back();
}

void ScriptReader::include(const std::string& from, std::span<const Token> arguments) {
    Arguments args("include", arguments);
    const std::string target = args.text("a script file, in quotes");
    args.finish();
    if (target.empty())
        throw LineError{"include needs a script file, not an empty text"};
    const std::string path = included_path(from, target);
    // Only scripts still being read are searched, so including the same file twice in a row is
    // allowed and adds its steps twice. If a.txt includes b.txt and that includes a.txt, the
    // message shows a.txt -> b.txt -> a.txt.
    const auto open = std::find(m_identities.begin(), m_identities.end(), identity_of(path));
    if (open != m_identities.end()) {
        std::string chain;
        for (auto name = m_names.begin() + (open - m_identities.begin()); name != m_names.end();
             ++name)
            chain += *name + " -> ";
        throw LineError{"a script cannot include itself: " + chain + path};
    }
    // The outermost script counts as well: with 16 names on the stack, the innermost script may
    // not include another.
    if (m_names.size() >= max_include_depth)
        throw LineError{"includes nest more than " + std::to_string(max_include_depth) +
                        " scripts deep at " + path};
    const std::optional<std::string> text = m_files(path);
    if (!text)
        throw LineError{"cannot read the included script " + path};
    // The text is only viewed during the call, and the optional above keeps it alive until the
    // call returns.
    read_file(*text, path);
}

} // namespace

std::string ScriptError::to_string() const {
    if (line == 0)
        return file + ": " + message;
    return file + ":" + std::to_string(line) + ": " + message;
}

ParsedScript parse_script(std::string_view text, std::string_view file_name,
                          const ScriptFiles& files) {
    return ScriptReader(files).read(text, std::string(file_name));
}

std::optional<std::string> read_host_script(const std::string& path) {
    // A folder opens as a stream on some systems and reads as an empty script.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (in)
        content << in.rdbuf();
    // The test is on the input stream and not on content: copying an empty file puts content into
    // a failed state although nothing went wrong, and an empty script is valid.
    if (!in)
        return std::nullopt;
    return content.str();
}

ParsedScript load_script(const std::string& path, const ScriptFiles& files) {
    const std::optional<std::string> text = files(path);
    if (!text) {
        // A script that cannot be read gives the same kind of result as a faulty one, so callers
        // have one list of errors to look at.
        ParsedScript out;
        out.errors.push_back({path, 0, "cannot read the script"});
        return out;
    }
    return parse_script(*text, path, files);
}

} // namespace script
