/*
 * Checks how the launcher's command line is understood, from the words typed to the exit status.
 * Most tests are tables: each row holds a line, which words splits and parse hands to
 * launcher::parse_command_line, and the fields expected back. The result carries either a
 * command_line or an error, so the tests of valid lines assert the first before reading it, and
 * the test of bad lines looks for a fragment of the second. The last test goes through
 * launcher_main itself, with temporary files in place of the output streams.
 */
#include "app/command_line.h"

#include "app/commands.h"
#include "captured_output.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using launcher::Command;
using launcher::CommandLine;
using launcher::Display;

// Splits at single spaces with no quoting, so a row cannot hold an argument with a space in it,
// and two spaces in a row would give an empty word. An empty line gives no words at all, which is
// how the bare launcher call is tested. The results are views into line and are valid only as long
// as its text.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    while (!line.empty()) {
        auto space = line.find(' ');
        out.push_back(line.substr(0, space));
        // At the last word space is npos, and npos + 1 would wrap to 0 and leave the line as it
        // was, so the whole rest is removed instead.
        line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
    }
    return out;
}

// The list of words ends with this call, but the words themselves point into the caller's text,
// which for the tables here is a string literal.
launcher::ParsedCommandLine parse(std::string_view line) {
    auto args = words(line);
    return launcher::parse_command_line(args);
}

// One line and all the run settings it should give. Every row spells out the settings it does not
// touch as well, so a changed default or an option that leaks into another field fails too.
struct RunCase {
    std::string_view line;
    std::string program;
    std::string machine;
    Display display;
    // Empty when no --port was given, which keeps "not chosen" apart from any number.
    std::optional<uint16_t> port;
    std::string script;
    std::string trace;
    std::string screenshots;
    bool progman;
};

// The rows cover three rules about programs: a known short name becomes a full path whatever its
// case ("run KESTRIM" gives D:\\KESTRIM.EXE), a path stays as typed, and so does a bare file name
// such as qlx.exe. For options, the value may follow as the next word or after "=", options may
// stand before the program, and the last of a repeated option wins.
TEST(CommandLine, RunOptionsAreParsed) {
    const RunCase cases[] = {
        {"", "D:\\INSTALL.EXE", "machine", Display::Auto, {}, "", "", "", true},
        {"run", "D:\\INSTALL.EXE", "machine", Display::Auto, {}, "", "", "", true},
        {"kestrim", "D:\\KESTRIM.EXE", "machine", Display::Auto, {}, "", "", "", true},
        {"run KESTRIM", "D:\\KESTRIM.EXE", "machine", Display::Auto, {}, "", "", "", true},
        {"Install", "D:\\INSTALL.EXE", "machine", Display::Auto, {}, "", "", "", true},
        {"progman", "C:\\WINDOWS\\PROGMAN.EXE", "machine", Display::Auto, {}, "", "", "", true},
        {"controls", "C:\\WINDOWS\\CONTROLS.EXE", "machine", Display::Auto, {}, "", "", "", true},
        {"D:\\FREE\\PC\\BROWSER\\BROWSER.EXE",
         "D:\\FREE\\PC\\BROWSER\\BROWSER.EXE",
         "machine",
         Display::Auto,
         {},
         "",
         "",
         "",
         true},
        {"qlx.exe", "qlx.exe", "machine", Display::Auto, {}, "", "", "", true},
        {"--machine m2 --display headless",
         "D:\\INSTALL.EXE",
         "m2",
         Display::Headless,
         {},
         "",
         "",
         "",
         true},
        {"run --display=browser --port 8123", "D:\\INSTALL.EXE", "machine", Display::Browser, 8123,
         "", "", "", true},
        {"--display window", "D:\\INSTALL.EXE", "machine", Display::Window, {}, "", "", "", true},
        {"kestrim --script s.txt --trace - --screenshots shots --no-progman",
         "D:\\KESTRIM.EXE",
         "machine",
         Display::Auto,
         {},
         "s.txt",
         "-",
         "shots",
         false},
        {"--trace=out.trace install --machine=/tmp/m",
         "D:\\INSTALL.EXE",
         "/tmp/m",
         Display::Auto,
         {},
         "",
         "out.trace",
         "",
         true},
        {"--machine a --machine b", "D:\\INSTALL.EXE", "b", Display::Auto, {}, "", "", "", true},
        {"--port 65535", "D:\\INSTALL.EXE", "machine", Display::Auto, 65535, "", "", "", true},
    };
    for (const auto& c : cases) {
        auto parsed = parse(c.line);
        // ASSERT rather than EXPECT, since the next line dereferences the result. The first row
        // that fails to parse therefore ends the test, and the rows after it are not tried.
        ASSERT_TRUE(parsed.command_line) << "\"" << c.line << "\": " << parsed.error;
        const auto& line = *parsed.command_line;
        EXPECT_EQ(line.command, Command::Run) << c.line;
        EXPECT_EQ(line.run.program, c.program) << c.line;
        EXPECT_EQ(line.run.machine, c.machine) << c.line;
        EXPECT_EQ(line.run.display, c.display) << c.line;
        EXPECT_EQ(line.run.port, c.port) << c.line;
        EXPECT_EQ(line.run.script, c.script) << c.line;
        EXPECT_EQ(line.run.trace, c.trace) << c.line;
        EXPECT_EQ(line.run.screenshots, c.screenshots) << c.line;
        EXPECT_EQ(line.run.progman, c.progman) << c.line;
    }
}

TEST(CommandLine, ScaleIsTheWindowsFactorAtStart) {
    // Only the first row names std::pair: the list's element type is deduced from it, as the bare
    // braces after it cannot supply one. Keep it on whichever row comes first. A scale of 0 stands
    // for no --scale given; it cannot be typed, because the option itself takes 1 to 8.
    for (const auto& [line, scale] :
         {std::pair{"--display window --scale 3", 3}, {"--scale=1", 1}, {"--display window", 0}}) {
        auto parsed = parse(line);
        ASSERT_TRUE(parsed.command_line) << line << ": " << parsed.error;
        EXPECT_EQ(parsed.command_line->run.scale, scale) << line;
    }
}

// The directory is the folder given as a plain argument, while machine is the value of --machine.
// They are separate fields, so "machine create m1" sets directory to "m1" and leaves machine at
// its default.
struct OtherCase {
    std::string_view line;
    Command command;
    std::string directory;
    std::string machine;
    std::string help_topic;
};

// Help takes over the whole line: "kestrim --machine m --help" yields the topic "run" with machine
// back at its default, so options read before --help are dropped. A program name counts as the run
// command, and a subcommand gives the topic of its parent, as "machine create --help" gives
// "machine".
TEST(CommandLine, OtherCommandsAreParsed) {
    const OtherCase cases[] = {
        {"machine create m1", Command::MachineCreate, "m1", "machine", ""},
        {"machine create /tmp/x/y", Command::MachineCreate, "/tmp/x/y", "machine", ""},
        {"demo", Command::Demo, "", "machine", ""},
        {"demo d1", Command::Demo, "d1", "machine", ""},
        {"groups", Command::Groups, "", "machine", ""},
        {"groups --machine m3", Command::Groups, "", "m3", ""},
        {"groups --machine=m4", Command::Groups, "", "m4", ""},
        {"--help", Command::Help, "", "machine", ""},
        {"-h", Command::Help, "", "machine", ""},
        {"help", Command::Help, "", "machine", ""},
        {"help groups", Command::Help, "", "machine", "groups"},
        {"run --help", Command::Help, "", "machine", "run"},
        {"kestrim --machine m --help", Command::Help, "", "machine", "run"},
        {"demo --help", Command::Help, "", "machine", "demo"},
        {"machine --help", Command::Help, "", "machine", "machine"},
        {"machine create --help", Command::Help, "", "machine", "machine"},
        {"groups --help", Command::Help, "", "machine", "groups"},
    };
    for (const auto& c : cases) {
        auto parsed = parse(c.line);
        ASSERT_TRUE(parsed.command_line) << "\"" << c.line << "\": " << parsed.error;
        const auto& line = *parsed.command_line;
        EXPECT_EQ(line.command, c.command) << c.line;
        EXPECT_EQ(line.directory, c.directory) << c.line;
        EXPECT_EQ(line.machine, c.machine) << c.line;
        EXPECT_EQ(line.help_topic, c.help_topic) << c.line;
    }
}

TEST(CommandLine, ImageCommandsAreParsed) {
    // Here drive is 0 for commands that take none. A given letter comes back in upper case without
    // its colon, so "a:" becomes 'A'. The --floppy-image switch is tried on both sides of the
    // folder, as its place must not matter.
    const struct {
        std::string_view line;
        Command command;
        std::string directory;
        bool floppy_image;
        char drive;
        std::string image_file;
    } cases[] = {
        {"machine create m --floppy-image", Command::MachineCreate, "m", true, 0, ""},
        {"machine create --floppy-image m", Command::MachineCreate, "m", true, 0, ""},
        {"machine create m", Command::MachineCreate, "m", false, 0, ""},
        {"machine image m C c.img", Command::MachineImage, "m", false, 'C', "c.img"},
        {"machine image /tmp/m a: /tmp/a.img", Command::MachineImage, "/tmp/m", false, 'A',
         "/tmp/a.img"},
    };
    for (const auto& c : cases) {
        auto parsed = parse(c.line);
        ASSERT_TRUE(parsed.command_line) << "\"" << c.line << "\": " << parsed.error;
        const auto& line = *parsed.command_line;
        EXPECT_EQ(line.command, c.command) << c.line;
        EXPECT_EQ(line.directory, c.directory) << c.line;
        EXPECT_EQ(line.floppy_image, c.floppy_image) << c.line;
        EXPECT_EQ(line.drive, c.drive) << c.line;
        EXPECT_EQ(line.image_file, c.image_file) << c.line;
    }
}

// Number ranges are tried just outside their ends: 0 and 65536 for the port, 0 and 9 for the
// scale. "--trace --no-progman" shows that a following option is not swallowed as a value,
// although a single "-" is accepted as one in the run table.
TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"--bogus", "unknown option --bogus"},
        {"--machine", "--machine needs a value"},
        {"--machine=", "--machine needs a value"},
        {"--script", "--script needs a value"},
        {"--trace --no-progman", "--trace needs a value"},
        {"groups --machine", "--machine needs a value"},
        {"--display", "--display needs a value"},
        {"--display tv", "--display takes auto, window, browser or headless"},
        {"--port 0", "--port takes a port number from 1 to 65535"},
        {"--port 65536", "--port takes a port number from 1 to 65535"},
        {"--port 80x", "--port takes a port number"},
        {"--scale 0", "--scale takes a whole factor from 1 to 8"},
        {"--scale 9", "--scale takes a whole factor from 1 to 8"},
        {"--scale 1.5", "--scale takes a whole factor"},
        {"--no-progman=yes", "--no-progman takes no value"},
        {"install kestrim", "unexpected argument \"kestrim\""},
        {"grups", "\"grups\" is neither a command (run, demo, machine, groups) nor a program"},
        {"run instal", "unknown program \"instal\""},
        {"machine", "machine needs a subcommand"},
        {"machine make m", "unknown machine subcommand \"make\""},
        {"machine create", "machine create needs the folder"},
        {"machine create a b", "unexpected argument \"b\""},
        {"machine create --machine", "unknown option --machine for machine create"},
        {"machine reset m --floppy-image", "unknown option --floppy-image for machine reset"},
        {"machine image", "machine image needs the machine's folder"},
        {"machine image m C", "machine image needs the machine's folder, a drive letter and"},
        {"machine image m 3 c.img", "machine image takes a drive letter such as A or C, not \"3\""},
        {"machine image m C c.img d.img", "unexpected argument \"d.img\" after the image file"},
        {"demo a b", "demo takes one folder"},
        {"demo --display headless", "unknown option --display for demo"},
        {"groups --display headless", "unknown option --display for groups"},
        {"groups extra", "unexpected argument \"extra\" for groups"},
        {"help nothing", "no help on \"nothing\""},
    };
    // The messages are fragments found anywhere in the error, so the real text may say more around
    // them. Both halves are checked: no command may come back, and the reason must be the expected
    // one.
    for (const auto& [line, message] : cases) {
        auto parsed = parse(line);
        EXPECT_FALSE(parsed.command_line) << line;
        EXPECT_NE(parsed.error.find(message), std::string::npos)
            << "\"" << line << "\" gave \"" << parsed.error << "\"";
    }
}

// The process-level contract: usage errors exit 2 on standard error, help exits 0.
TEST(CommandLine, LauncherExitStatus) {
    // One call of the launcher: out and err are fragments to be found in what it printed, not the
    // full text. Each argv starts with the program's name and needs at least a second word,
    // because the failure messages print argv[1].
    struct Case {
        std::vector<const char*> argv;
        int status;
        std::string_view out;
        std::string_view err;
    };
    const Case cases[] = {
        {{"quillex", "--bogus"}, 2, "", "quillex: unknown option --bogus\nTry 'quillex --help'."},
        {{"quillex", "--help"}, 0, "usage: quillex [run] [PROGRAM] [options]", ""},
        {{"quillex", "groups", "--help"}, 0, "usage: quillex groups [--machine DIR]", ""},
        {{"quillex", "machine", "create", "--help"}, 0, "usage: quillex machine create DIR", ""},
        {{"quillex", "machine", "image", "--help"}, 0, "quillex machine image DIR LETTER FILE", ""},
        {{"quillex", "demo", "--help"}, 0, "usage: quillex demo [DIR]", ""},
        {{"quillex", "run", "--help"}, 0, "--no-progman", ""},
    };
    for (const auto& c : cases) {
        // tmpfile returns null when it cannot create a file, hence the assertion before either is
        // used.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);
        // launcher_main takes char** as main does, while the rows hold literals. The cast is sound
        // only as long as the launcher does not write into its arguments.
        std::vector<char*> argv;
        for (const char* arg : c.argv)
            argv.push_back(const_cast<char*>(arg));
        int status = launcher::launcher_main(static_cast<int>(argv.size()), argv.data(), out, err);
        // Reading waits until the launcher has returned, so the text is complete. read_and_close
        // also closes the file, so it may be called just once for each.
        std::string out_text = apptest::read_and_close(out);
        std::string err_text = apptest::read_and_close(err);
        EXPECT_EQ(status, c.status) << c.argv[1];
        EXPECT_NE(out_text.find(c.out), std::string::npos) << c.argv[1] << ": " << out_text;
        EXPECT_NE(err_text.find(c.err), std::string::npos) << c.argv[1] << ": " << err_text;
        // Finding a fragment cannot show that a stream stayed silent, so successful calls get this
        // separate check that nothing went to standard error.
        if (c.status == 0) {
            EXPECT_EQ(err_text, "") << c.argv[1];
        }
    }
}

} // namespace
