/*
 * Turns the arguments into a CommandLine or an error text. The first word picks a parser, and a
 * first word that is no command goes to the parser of run, so "run" can be left out. The parsers
 * of run and groups share one option table and one option reader; each passes the names it
 * accepts. Errors come back as text without the program's name or a line end, which the caller
 * adds, and parsing stops at the first one. A request for help counts as a successful parse.
 */
#include "app/command_line.h"

#include "app/program_names.h"

#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace launcher {

namespace {

// What one option of `run` does to the options when it is met with its value.
struct OptionEntry {
    // The option as typed, dashes included. It is compared whole, so a shortened name does not
    // match.
    std::string_view name;
    // When false, "=value" is refused, the next argument is left to the caller and apply gets an
    // empty value.
    bool takes_value;
    // Applies the value; an error text when the value is not acceptable.
    std::string (*apply)(RunOptions&, std::string_view value);
};

// The match is exact, so "Window" is refused where "window" is taken. On an error the display
// stays as it was.
std::string set_display(RunOptions& options, std::string_view value) {
    // The modes are spelled out again in the error text below and in run_help; a new one has to be
    // added in all three.
    constexpr std::array<std::pair<std::string_view, Display>, 4> modes{{
        {"auto", Display::Auto},
        {"window", Display::Window},
        {"browser", Display::Browser},
        {"headless", Display::Headless},
    }};
    for (const auto& [name, mode] : modes)
        if (value == name) {
            options.display = mode;
            return {};
        }
    return "--display takes auto, window, browser or headless, not \"" + std::string(value) + "\"";
}

// Leaving the option out is the way to get any free port: 0 is refused rather than taken as that
// wish.
std::string set_port(RunOptions& options, std::string_view value) {
    unsigned port = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    // Three kinds of bad input meet here: "abc" gives an error code, "80x" stops before the x so
    // end is short of the text's end, and "70000" parses but is out of range.
    if (ec != std::errc() || end != value.data() + value.size() || port < 1 || port > 65535)
        return "--port takes a port number from 1 to 65535, not \"" + std::string(value) + "\"";
    // The range check above makes this narrowing lossless.
    options.port = static_cast<uint16_t>(port);
    return {};
}

// Reads a signed number, so "-1" parses and is turned away by the range, while "2.5" fails because
// reading stops at the dot. 0, the default that stands for the largest fit, cannot be asked for by
// name.
std::string set_scale(RunOptions& options, std::string_view value) {
    int scale = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
    if (ec != std::errc() || end != value.data() + value.size() || scale < 1 || scale > 8)
        return "--scale takes a whole factor from 1 to 8, not \"" + std::string(value) + "\"";
    options.scale = scale;
    return {};
}

// The assignment copies the characters, so the options do not depend on the arguments staying
// alive. Whether the folder exists is not looked at here.
std::string set_machine(RunOptions& options, std::string_view value) {
    options.machine = value;
    return {};
}

std::string set_script(RunOptions& options, std::string_view value) {
    options.script = value;
    return {};
}

// A lone "-" gets here as a value, since parse_option only turns away a following argument that
// starts with two dashes.
std::string set_trace(RunOptions& options, std::string_view value) {
    options.trace = value;
    return {};
}

std::string set_screenshots(RunOptions& options, std::string_view value) {
    options.screenshots = value;
    return {};
}

// Repeating the option changes nothing, and no option sets progman back to true.
std::string set_no_progman(RunOptions& options, std::string_view) {
    options.progman = false;
    return {};
}

// Adding an option takes an entry here, a larger array size and its name in the accepted list of
// each command that knows it; without the last, parse_option still calls it unknown.
constexpr std::array<OptionEntry, 8> run_options{{
    {"--machine", true, set_machine},
    {"--display", true, set_display},
    {"--port", true, set_port},
    {"--scale", true, set_scale},
    {"--script", true, set_script},
    {"--trace", true, set_trace},
    {"--screenshots", true, set_screenshots},
    {"--no-progman", false, set_no_progman},
}};

// Callers test this before is_option, which is true for both spellings as well and would lead to
// an "unknown option" error.
bool is_help(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// A lone "-" is a plain word, not an option. A single dash with a letter is one, so "-x" is
// reported as an unknown option instead of being tried as a program.
bool is_option(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-';
}

// The missing command line is what marks the failure; callers test that and not the text.
ParsedCommandLine failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

ParsedCommandLine success(CommandLine command_line) {
    return {std::move(command_line), {}};
}

// Starts from a new CommandLine, so options read before the help request are dropped.
ParsedCommandLine help(std::string topic) {
    CommandLine line;
    line.command = Command::Help;
    line.help_topic = std::move(topic);
    return success(std::move(line));
}

// Splits "--name=value" into its parts; "--name" alone has no value.
std::pair<std::string_view, std::optional<std::string_view>> split_option(std::string_view arg) {
    // Only the first '=' splits: "--script=a=b" gives the value "a=b". "--script=" gives an empty
    // value, which is different from none and is refused later.
    auto eq = arg.find('=');
    if (eq == std::string_view::npos)
        return {arg, std::nullopt};
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// Takes the option at args[i], its value from "=value" or from the next argument (advancing i);
// accepted names the options that the command knows. An error text, or empty.
std::string parse_option(std::span<const std::string_view> args, size_t& i, RunOptions& options,
                         std::span<const std::string_view> accepted) {
    // Both parts are views into the argument, so nothing is copied until a setter stores the
    // value.
    auto [name, inline_value] = split_option(args[i]);
    const OptionEntry* entry = nullptr;
    for (const auto& candidate : run_options)
        if (candidate.name == name)
            entry = &candidate;
    // Being in the table is not enough. "--port" given to groups has an entry but is not accepted
    // there, and is reported just like a name that does not exist.
    bool allowed = false;
    for (auto accepted_name : accepted)
        allowed = allowed || accepted_name == name;
    if (!entry || !allowed)
        return "unknown option " + std::string(name);
    // Settled before a value is looked for, so in "--no-progman PROGRAM" the program is not
    // swallowed as the option's value.
    if (!entry->takes_value) {
        if (inline_value)
            return std::string(name) + " takes no value";
        return entry->apply(options, {});
    }
    std::string_view value;
    // An inline value may itself begin with dashes: "--script=--x" is accepted, whereas in
    // "--script --x" the second argument is taken for another option and the value counts as
    // missing.
    if (inline_value)
        value = *inline_value;
    else if (i + 1 < args.size() && !args[i + 1].starts_with("--"))
        value = args[++i];
    else
        return std::string(name) + " needs a value";
    // Catches "--machine=" as well as an empty following argument, so the setters that take a
    // value do not have to deal with an empty one.
    if (value.empty())
        return std::string(name) + " needs a value";
    return entry->apply(options, value);
}

// Has to name the same options as run_options, because both lists are consulted.
constexpr std::array<std::string_view, 8> all_run_options{"--machine",     "--display",   "--port",
                                                          "--scale",       "--script",    "--trace",
                                                          "--screenshots", "--no-progman"};
constexpr std::array<std::string_view, 1> groups_options{"--machine"};

// command_named tells whether "run" was written, so that a mistyped command is named as such.
ParsedCommandLine parse_run(std::span<const std::string_view> args, bool command_named) {
    CommandLine line;
    // Optional instead of an empty view, so that an empty argument still counts as a program given
    // and a second one is refused.
    std::optional<std::string_view> program;
    for (size_t i = 0; i < args.size(); ++i) {
        // Arguments are judged from left to right: "--help --bad" shows the help, "--bad --help"
        // reports the unknown option.
        if (is_help(args[i]))
            return help("run");
        if (is_option(args[i])) {
            // parse_option may move i onto the option's value, and the loop's own step then passes
            // it. With "--port 80 X", i goes from 0 to 1 here and the next round sees X.
            if (auto error = parse_option(args, i, line.run, all_run_options); !error.empty())
                return failure(error);
            continue;
        }
        // Words after the program are not handed to it as its arguments; they are an error.
        if (program)
            return failure("unexpected argument \"" + std::string(args[i]) +
                           "\" (one program at a time)");
        program = args[i];
    }
    if (program) {
        // The name is resolved after the loop, so a bad option is reported before an unknown
        // program.
        auto path = resolve_program(*program);
        std::string programs =
            "a DOS path such as D:\\INSTALL.EXE, or " + std::string(program_short_names());
        // The wider message is for a first word that may have been meant as a command, such as
        // "demoo". In "--port 80 demoo" the first argument is the option, so only the program is
        // called unknown. args[0] exists because a program was found.
        if (!path && !command_named && *program == args[0])
            return failure("\"" + std::string(*program) +
                           "\" is neither a command (run, demo, machine, groups) nor a program (" +
                           programs + ")");
        if (!path)
            return failure("unknown program \"" + std::string(*program) + "\": give " + programs);
        line.run.program = *path;
    } else {
        // Also reached when only options were given, so "--scale 2" alone starts the default
        // program at that scale.
        line.run.program = std::string(default_program);
    }
    return success(std::move(line));
}

// The directory stays empty when no folder is given, which leaves the choice of a default to
// run_demo.
ParsedCommandLine parse_demo(std::span<const std::string_view> args) {
    CommandLine line;
    line.command = Command::Demo;
    for (auto arg : args) {
        if (is_help(arg))
            return help("demo");
        if (is_option(arg))
            return failure("unknown option " + std::string(arg) + " for demo");
        if (!line.directory.empty())
            return failure("demo takes one folder, not \"" + std::string(arg) + "\" as well");
        line.directory = arg;
    }
    return success(std::move(line));
}

ParsedCommandLine parse_machine(std::span<const std::string_view> args) {
    // Help is looked for in the whole list first, so "machine --help" is not read as a subcommand
    // and a request after a wrong word is still answered.
    for (auto arg : args)
        if (is_help(arg))
            return help("machine");
    constexpr std::string_view subcommands =
        "(there are: create DIR, reset DIR, image DIR LETTER FILE)";
    // Has to come before args[0] is read.
    if (args.empty())
        return failure("machine needs a subcommand " + std::string(subcommands));
    // Since other words end here, the choice of command below can take whatever is neither create
    // nor reset as image.
    if (args[0] != "create" && args[0] != "reset" && args[0] != "image")
        return failure("unknown machine subcommand \"" + std::string(args[0]) + "\" " +
                       std::string(subcommands));
    const std::string sub(args[0]);
    CommandLine line;
    line.command = sub == "create"  ? Command::MachineCreate
                   : sub == "reset" ? Command::MachineReset
                                    : Command::MachineImage;
    // Plain words are gathered apart from the options, so "--floppy-image" may stand before or
    // after the folder. Their count is checked once all are known.
    std::vector<std::string_view> words;
    for (auto arg : args.subspan(1)) {
        if (sub == "create" && arg == "--floppy-image")
            line.floppy_image = true;
        else if (is_option(arg))
            return failure("unknown option " + std::string(arg) + " for machine " + sub);
        else
            words.push_back(arg);
    }
    // image takes folder, letter and file; create and reset take the folder alone.
    const size_t wanted = line.command == Command::MachineImage ? 3 : 1;
    if (words.empty() || words[0].empty())
        return failure(
            "machine " + sub +
            (sub == "create" ? " needs the folder to make" : " needs the machine's folder"));
    // words[wanted] is the first word too many: "create a b" names b.
    if (words.size() > wanted)
        return failure("unexpected argument \"" + std::string(words[wanted]) + "\" after " +
                       (wanted == 1 ? "the folder" : "the image file"));
    line.directory = words[0];
    if (line.command == Command::MachineImage) {
        // One or two words get this far. More than three were refused above, so past this check
        // there are exactly three.
        if (words.size() < 3)
            return failure("machine image needs the machine's folder, a drive letter and the "
                           "image file to write");
        // "a:" is cut to "a", while "ab" keeps its two characters and is refused below.
        std::string_view letter = words[1];
        if (letter.size() == 2 && letter[1] == ':')
            letter.remove_suffix(1);
        // The casts matter: std::isalpha is undefined for a negative char, which a byte above 127
        // can be.
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
            return failure("machine image takes a drive letter such as A or C, not \"" +
                           std::string(words[1]) + "\"");
        // Upper case makes "c", "c:" and "C" the same drive, 'C'.
        line.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
        if (words[2].empty())
            return failure("machine image needs the image file to write");
        line.image_file = words[2];
    }
    return success(std::move(line));
}

ParsedCommandLine parse_groups(std::span<const std::string_view> args) {
    CommandLine line;
    line.command = Command::Groups;
    for (size_t i = 0; i < args.size(); ++i) {
        if (is_help(args[i]))
            return help("groups");
        // A plain word is refused here, yet the folder in "--machine DIR" passes: parse_option has
        // already stepped over it.
        if (!is_option(args[i]))
            return failure("unexpected argument \"" + std::string(args[i]) + "\" for groups");
        // Only the unknown option gets the command's name appended; the errors about values
        // already stand on their own.
        if (auto error = parse_option(args, i, line.run, groups_options); !error.empty())
            return failure(error.starts_with("unknown") ? error + " for groups" : error);
    }
    // The shared setter wrote into run.machine. The folder is moved to the field the groups
    // command reads before run is reset, or it would be lost with it.
    line.machine = line.run.machine;
    line.run = RunOptions{};
    return success(std::move(line));
}

// The help texts end in a line end and are printed as they are. Defaults and short names are
// written out by hand, so a change to them in the code has to be repeated here.
constexpr std::string_view overview_help =
    "usage: quillex [run] [PROGRAM] [options]   run PROGRAM in a session (default "
    "D:\\INSTALL.EXE)\n"
    "       quillex demo [DIR]                  unattended walkthrough on a fresh machine\n"
    "       quillex machine create DIR [--floppy-image]\n"
    "                                           make a fresh machine (its floppy an image)\n"
    "       quillex machine reset DIR           make a machine fresh again, keeping its\n"
    "                                           machine.ini\n"
    "       quillex machine image DIR LETTER FILE\n"
    "                                           write a drive as a FAT disk image\n"
    "       quillex groups [--machine DIR]      print Program Manager's groups\n"
    "\n"
    "PROGRAM is a DOS path on the machine, or install, kestrim, progman or controls.\n"
    "'quillex COMMAND --help' tells more about a command.\n";

// The ranges of the port and scale setters and the exit statuses of commands.h are repeated in
// this text and have to be kept in step with them.
constexpr std::string_view run_help =
    "usage: quillex [run] [PROGRAM] [options]\n"
    "Runs PROGRAM (a DOS path on the machine, or install, kestrim, progman or controls;\n"
    "default D:\\INSTALL.EXE) in a Windows session on a machine.\n"
    "\n"
    "  --machine DIR       the machine folder (default ./machine, made on first use)\n"
    "  --display MODE      auto, window, browser or headless (auto: a window where a\n"
    "                      display server is reachable, else the browser)\n"
    "  --port N            the browser page's port on 127.0.0.1\n"
    "  --scale N           the window's whole factor at start (1 to 8; default: the\n"
    "                      largest that fits the desktop)\n"
    "  --script FILE       play FILE's steps instead of waiting for a user\n"
    "  --trace FILE        write one line per platform event to FILE (- = standard output)\n"
    "  --screenshots DIR   where a script's screenshot steps save their pictures\n"
    "                      (default ./screenshots)\n"
    "  --no-progman        run without Program Manager\n"
    "\n"
    "A session locks its machine: a second one on the same machine refuses.\n"
    "Exit status: the program's exit code; 2 for a usage error; 3 when a script fails\n"
    "(a step left when the session ends among others); 4 when the session cannot be set\n"
    "up (the machine is in use or no machine, no display, the trace cannot be written).\n";

constexpr std::string_view demo_help =
    "usage: quillex demo [DIR]\n"
    "Makes a fresh machine in DIR (default: a new ./demo-machine) and walks through an\n"
    "installation, a backup, an uninstall and a restore unattended, without a display, with\n"
    "one line per step. Screenshots go to DIR/screenshots and the trace to DIR/trace.txt.\n"
    "Exit status: 0 when every step went as expected, 1 when one did not, 2 when DIR is\n"
    "not empty, 4 when another session holds it.\n";

constexpr std::string_view machine_help =
    "usage: quillex machine create DIR [--floppy-image]\n"
    "       quillex machine reset DIR\n"
    "       quillex machine image DIR LETTER FILE\n"
    "create makes a fresh machine in DIR, which must not exist or be empty: DIR/machine.ini,\n"
    "DIR/C (the hard disk, with C:\\WINDOWS), DIR/D (the bundled CD) and DIR/A (an empty\n"
    "floppy). With --floppy-image the floppy is DIR/A.IMG instead, a blank formatted\n"
    "1.44 MB disk image (machine.ini: A=floppy image A.IMG) that mtools and dd take as it is.\n"
    "reset makes the machine in DIR fresh again: every drive as create makes it, everything\n"
    "on them gone (an image drive formatted afresh at its size), its machine.ini kept. It\n"
    "refuses a folder that is no machine, a machine a session is using, and a drive folder\n"
    "that is a link to a folder of its own.\n"
    "image writes what the programs see of drive LETTER (a folder or an image, the CD\n"
    "included) into FILE, a new FAT disk image: a floppy's geometry for a floppy drive, a\n"
    "hard disk sized to the drive's capacity (or its content) otherwise. Host files without\n"
    "an 8.3 name are left out, and it says how many.\n"
    "Each takes the machine's lock: none runs while a session uses the machine.\n"
    "Exit status: 0 when done; 1 when the host refuses or the drive does not fit or is not\n"
    "ready; 2 for a usage error or when create's folder is not empty; 4 when the folder is\n"
    "no machine or a session holds the machine.\n";

constexpr std::string_view groups_help =
    "usage: quillex groups [--machine DIR]\n"
    "Prints each Program Manager group of the machine (default ./machine), followed by one\n"
    "line per item: a tab, the title, a tab, the command line.\n";

} // namespace

// The views in args need to last only for the call, because the result holds its own strings.
ParsedCommandLine parse_command_line(std::span<const std::string_view> args) {
    // No arguments at all means the default program; this also guards the read of args[0].
    if (args.empty())
        return parse_run(args, false);
    std::string_view first = args[0];
    auto rest = args.subspan(1);
    if (is_help(first))
        return help("");
    if (first == "help") {
        if (rest.size() > 1)
            return failure("help takes one command");
        // Topics are commands, not subcommands: "help machine" works, "help create" is refused. An
        // empty topic asks for the overview.
        std::string topic = rest.empty() ? "" : std::string(rest[0]);
        if (!topic.empty() && topic != "run" && topic != "demo" && topic != "machine" &&
            topic != "groups")
            return failure("no help on \"" + topic + "\" (commands: run, demo, machine, groups)");
        return help(topic);
    }
    // The word itself is cut off, so in "run demo" the second word is a program name and not the
    // command.
    if (first == "run")
        return parse_run(rest, true);
    if (first == "demo")
        return parse_demo(rest);
    if (first == "machine")
        return parse_machine(rest);
    if (first == "groups")
        return parse_groups(rest);
    // Passes args and not rest, because the first word is itself a program or an option.
    return parse_run(args, false);
}

std::string help_text(std::string_view topic) {
    if (topic == "run")
        return std::string(run_help);
    if (topic == "demo")
        return std::string(demo_help);
    if (topic == "machine")
        return std::string(machine_help);
    if (topic == "groups")
        return std::string(groups_help);
    // An unknown topic gets the overview too, not an error; parse_command_line has refused such
    // topics before.
    return std::string(overview_help);
}

} // namespace launcher
