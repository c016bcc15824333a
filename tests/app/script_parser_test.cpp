/*
 * Feeds script text to the parser and compares the steps and errors that come back. One table
 * holds lines that parse and another holds lines that do not, each with a part of its message;
 * further tests cover line numbers, the busy prefix and includes. Most include tests hand the
 * parser a function that looks scripts up in a map, so paths and nesting are checked without a
 * disk, and the last tests read through load_script. A bad line does not stop the parser, so the
 * error tests check the steps around it as well.
 */
#include "app/script/script_parser.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace script;

Target id(int n) {
    return Target::by_id(n);
}
Target text(std::string t) {
    return Target::by_text(std::move(t));
}

// Parses one line, which must give exactly one step.
Step one_step(std::string_view line) {
    // No ScriptFiles function is passed, so this helper suits lines without an include.
    ParsedScript parsed = parse_script(line, "t.txt");
    EXPECT_TRUE(parsed.ok()) << line << ": "
                             << (parsed.errors.empty() ? "" : parsed.errors[0].to_string());
    EXPECT_EQ(parsed.steps.size(), 1u) << line;
    // The checks above do not end the calling test, so a line that gave no step yields a default
    // Step here instead of an index into an empty list.
    return parsed.steps.empty() ? Step{} : parsed.steps[0];
}

TEST(ScriptParser, LinesGiveSteps) {
    // A bare number is a control id, while a quoted one is a text: click 1 and click "1" give
    // different targets. The C++ strings add a layer of escapes, so the row with four backslashes
    // is the script text "C:\\QLX4" and gives C:\QLX4, whereas an unquoted word such as D:\QLX.EXE
    // keeps its backslash as it is. A # starts a comment outside quotes only, and a screenshot
    // name loses its .png.
    const std::pair<std::string_view, Action> cases[] = {
        {"click 1", Click{id(1)}},
        {"click -1", Click{id(-1)}},
        {"click \"&Continue\"", Click{text("&Continue")}},
        {"click \"1\"", Click{text("1")}},
        {"click Yes", Click{text("Yes")}},
        {"dblclick 101", DoubleClick{id(101), std::nullopt}},
        {"dblclick 101 \"Deutschland\"", DoubleClick{id(101), "Deutschland"}},
        {"select 102 \"Österreich\"", Select{id(102), "Österreich"}},
        {"type \"C:\\\\QLX4\"", Type{"C:\\QLX4"}},
        {"type \"say \\\"hi\\\"\\n\\tend\"", Type{"say \"hi\"\n\tend"}},
        {"type \"\"", Type{""}},
        {"type \"  spaced  \"", Type{"  spaced  "}},
        {"type \"# not a comment\"", Type{"# not a comment"}},
        {"fill 103 \"Jane Doe\"", Fill{id(103), "Jane Doe"}},
        {"fill \"Name\" \"x\"", Fill{text("Name"), "x"}},
        {"key Enter", Key{{0x0D}}},
        {"key Shift+Tab", Key{{0x09, true, false, false}}},
        {"key \"Alt+F4\"", Key{{0x73, false, false, true}}},
        {"close", Close{}},
        {"start kestrim", Start{"D:\\KESTRIM.EXE"}},
        {"start \"D:\\\\FREE\\\\PC\\\\BROWSER\\\\BROWSER.EXE\"",
         Start{"D:\\FREE\\PC\\BROWSER\\BROWSER.EXE"}},
        {"start D:\\QLX.EXE", Start{"D:\\QLX.EXE"}},
        {"open \"Backup or Remove QLX\"", Open{"Backup or Remove QLX"}},
        {"screenshot welcome", Screenshot{"welcome"}},
        {"screenshot \"step 2.png\"", Screenshot{"step 2"}},
        {"expect window \"Install\"", ExpectWindow{"Install"}},
        {"expect dialog 160", ExpectDialog{160}},
        {"expect text \"Stop installation?\"", ExpectText{"Stop installation?"}},
        {"expect control 105 \"C:\\\\QLX4\\\\\"", ExpectControl{id(105), "C:\\QLX4\\"}},
        {"expect focus \"OK\"", ExpectFocus{text("OK")}},
        {"expect enabled 1", ExpectEnabled{id(1)}},
        {"expect disabled \"&Back\"", ExpectDisabled{text("&Back")}},
        {"expect ended", ExpectEnded{std::nullopt}},
        {"expect ended 0", ExpectEnded{0}},
        {"expect ended -1", ExpectEnded{-1}},
        {"  click\t2   # press the second button", Click{id(2)}},
    };
    for (const auto& [line, action] : cases) {
        Step step = one_step(line);
        EXPECT_EQ(step.action, action) << line;
        // No row starts with busy, so each one has to come out with the default timing.
        EXPECT_EQ(step.timing, Timing::Idle) << line;
    }
}

TEST(ScriptParser, BusyMarksTheStepItWraps) {
    Step step = one_step("busy click \"Cancel\"");
    EXPECT_EQ(step.timing, Timing::Busy);
    // The prefix changes the timing alone: the action equals the one the line gives without busy.
    EXPECT_EQ(step.action, Action(Click{text("Cancel")}));
    Step expectation = one_step("busy expect dialog 300");
    EXPECT_EQ(expectation.timing, Timing::Busy);
    EXPECT_TRUE(is_expectation(expectation.action));
    // Both steps are busy, so the different answers show that the kind of action decides, not the
    // timing.
    EXPECT_FALSE(is_expectation(step.action));
}

TEST(ScriptParser, StepsKeepTheirLineAndSource) {
    ParsedScript parsed = parse_script("\xEF\xBB\xBF# a walk through the wizard\r\n"
                                       "\r\n"
                                       "expect dialog 160   # read-me\r\n"
                                       "   \t\r\n"
                                       "click \"&Continue\"\r\n"
                                       "key Enter",
                                       "walk.txt");
    // The text after << is evaluated only when the assertion fails, so errors[0] is not read from
    // the empty list of a good parse.
    ASSERT_TRUE(parsed.ok()) << parsed.errors[0].to_string();
    ASSERT_EQ(parsed.steps.size(), 3u);
    EXPECT_EQ(parsed.steps[0].line, 3);
    // The source is the line without its comment, the spaces before that and the CR.
    EXPECT_EQ(parsed.steps[0].source, "expect dialog 160");
    EXPECT_EQ(parsed.steps[1].line, 5);
    EXPECT_EQ(parsed.steps[1].source, "click \"&Continue\"");
    EXPECT_EQ(parsed.steps[2].line, 6);
    EXPECT_EQ(parsed.steps[2].action, Action(Key{{0x0D}}));
}

TEST(ScriptParser, BadLinesGiveErrorsWithTheirLineNumbers) {
    // Names are matched with their case, so Click is unknown, and a quoted word is never taken for
    // a step or expectation name. Quoting also matters for numbers: expect dialog "160" is refused
    // where the bare 160 is accepted. In the row with two characters outside ASCII, the second, a
    // snowman, has no place in Windows-1252, unlike the euro sign before it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"clik 3", "unknown step \"clik\""},
        {"Click 3", "unknown step \"Click\""},
        {"\"click\" 3", "a line starts with a step name"},
        {"click", "click needs a control"},
        {"click 1 2 3", "too many arguments for click"},
        {"close now", "too many arguments for close"},
        {"dblclick 1 \"a\" \"b\"", "too many arguments for dblclick"},
        {"select 101", "select needs the list box item's text"},
        {"type", "type needs the text to type"},
        {"fill 103", "fill needs the text to fill in"},
        {"key", "key needs a key"},
        {"key Foo", "unknown key \"Foo\""},
        {"start", "start needs a program"},
        {"start instal", "unknown program \"instal\""},
        {"open", "open needs the title"},
        {"screenshot", "screenshot needs a name"},
        {"screenshot ../up", "a screenshot name is a plain file name"},
        {"screenshot \"a/b\"", "a screenshot name is a plain file name"},
        {"screenshot .png", "a screenshot name is a plain file name"},
        {"expect", "expect needs what to expect"},
        {"expect colour 1", "unknown expectation \"colour\""},
        {"expect \"window\" \"x\"", "unknown expectation \"window\""},
        {"expect window", "expect window needs the window's caption"},
        {"expect dialog", "expect dialog needs a dialog resource number"},
        {"expect dialog x", "expect dialog needs a dialog resource number, not \"x\""},
        {"expect dialog \"160\"", "expect dialog needs a dialog resource number"},
        {"expect dialog 70000", "expect dialog needs a dialog resource number"},
        {"expect control 1", "expect control needs the control's text"},
        {"expect focus", "expect focus needs a control"},
        {"expect ended zero", "expect ended needs an exit code, not \"zero\""},
        {"expect ended 0 1", "too many arguments for expect ended"},
        {"busy", "busy needs the step to carry out"},
        {"busy busy click 1", "busy cannot wrap another busy"},
        {"busy clik 1", "unknown step \"clik\""},
        {"type \"open", "the text has no closing quote"},
        {"type \"ends in a backslash\\", "the text has no closing quote"},
        {"type \"a\\qb\"", "unknown escape \"\\q\""},
        {"type \"a\"b", "a space must follow the closing quote"},
        {"type a\"b\"", "a quote inside a word"},
        {"type \"\xE2\x82\xAC \xE2\x98\x83\"", "outside the Windows character set"},
        {"type \"\xFF\xFE\"", "is not UTF-8"},
    };
    for (const auto& [line, message] : cases) {
        // Puts the bad line third, after a comment and a good step, so the line number in the
        // message has to be counted and cannot be a fixed 1.
        std::string text = "# first line\nclick 1\n" + std::string(line) + "\n";
        ParsedScript parsed = parse_script(text, "script.txt");
        ASSERT_EQ(parsed.errors.size(), 1u) << line;
        EXPECT_EQ(parsed.errors[0].line, 3) << line;
        std::string shown = parsed.errors[0].to_string();
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a test for a prefix.
        EXPECT_EQ(shown.rfind("script.txt:3: ", 0), 0u) << shown;
        EXPECT_NE(shown.find(message), std::string::npos) << line << " gave " << shown;
        EXPECT_EQ(parsed.steps.size(), 1u) << line;
    }
}

TEST(ScriptParser, EveryBadLineIsReported) {
    ParsedScript parsed = parse_script("clik 1\nclick 2\nkey Foo\r\nexpect nothing\n", "s.txt");
    ASSERT_EQ(parsed.errors.size(), 3u);
    EXPECT_EQ(parsed.errors[0].to_string(), "s.txt:1: unknown step \"clik\"");
    EXPECT_EQ(parsed.errors[1].line, 3);
    EXPECT_EQ(parsed.errors[2].line, 4);
    EXPECT_EQ(parsed.steps.size(), 1u);
}

// Script files in memory, by the path the parser asks for.
ScriptFiles files_of(std::map<std::string, std::string> files) {
    // The map is moved into the function returned, which therefore depends on nothing that ends
    // with this call. Paths are compared exactly, so the parser has to ask for flows/common.txt
    // and not for flows/walk/../common.txt. An empty optional stands for a script that cannot be
    // read.
    return [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
        auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    };
}

// "file:line source" for each step, to compare a whole walk at once.
std::vector<std::string> origins(const ParsedScript& parsed) {
    std::vector<std::string> out;
    for (const Step& step : parsed.steps)
        out.push_back(step.file + ":" + std::to_string(step.line) + " " + step.source);
    return out;
}

TEST(ScriptParser, AnIncludeReadsTheStepsOfAnotherScriptInItsPlace) {
    // An include is looked up from the folder of the script that contains it: licence.txt, named
    // in flows/walk/to_setup.txt, is found as flows/walk/licence.txt and not beside main.txt.
    const ScriptFiles files = files_of({
        {"flows/walk/to_setup.txt", "# the first pages\nclick \"English\"\n"
                                    "include \"licence.txt\"\nexpect dialog 110\n"},
        {"flows/walk/licence.txt", "\xEF\xBB\xBF"
                                   "click \"Accept\"\r\n"},
        {"flows/common.txt", "key Enter\n"},
    });
    // The same script is included twice on purpose. Only a script that is still being read may not
    // be included again, so a second walk after the first has finished gives its steps once more.
    ParsedScript parsed = parse_script("start install\n"
                                       "include \"walk/to_setup.txt\"   # the usual walk\n"
                                       "include \"walk/../common.txt\"\n"
                                       "include \"walk/to_setup.txt\"\n"
                                       "fill 301 \"Ann\"\n",
                                       "flows/main.txt", files);
    ASSERT_TRUE(parsed.ok()) << parsed.errors[0].to_string();
    EXPECT_EQ(origins(parsed), (std::vector<std::string>{
                                   "flows/main.txt:1 start install",
                                   "flows/walk/to_setup.txt:2 click \"English\"",
                                   "flows/walk/licence.txt:1 click \"Accept\"",
                                   "flows/walk/to_setup.txt:4 expect dialog 110",
                                   "flows/common.txt:1 key Enter",
                                   "flows/walk/to_setup.txt:2 click \"English\"",
                                   "flows/walk/licence.txt:1 click \"Accept\"",
                                   "flows/walk/to_setup.txt:4 expect dialog 110",
                                   "flows/main.txt:5 fill 301 \"Ann\"",
                               }));
    EXPECT_EQ(parsed.steps[2].action, Action(Click{text("Accept")}));
}

TEST(ScriptParser, IncludeErrorsNameTheFileAndLineTheyAreIn) {
    const ScriptFiles listed = files_of({
        {"f/self.txt", "include \"self.txt\"\n"},
        {"f/a.txt", "click 1\ninclude \"sub/b.txt\"\n"},
        {"f/sub/b.txt", "include \"../a.txt\"\n"},
        {"f/bad.txt", "click 1\n\nclik 2\n"},
        {"f/inner.txt", "include \"nowhere.txt\"\n"},
    });
    // As a folder link to its own folder gives it: the same script under ever longer paths.
    const ScriptFiles files = [&listed](const std::string& path) -> std::optional<std::string> {
        // The first include asks for f/deep.txt, the next for f/x/deep.txt, then f/x/x/deep.txt.
        // No path comes up twice, so looking for a repeated path would never end this; the limit
        // on nesting does.
        if (path.ends_with("/deep.txt"))
            return "include \"x/deep.txt\"\n";
        return listed(path);
    };
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"include \"missing.txt\"", "f/main.txt:2: cannot read the included script f/missing.txt"},
        {"include \"inner.txt\"", "f/inner.txt:1: cannot read the included script f/nowhere.txt"},
        {"include \"main.txt\"",
         "f/main.txt:2: a script cannot include itself: f/main.txt -> f/main.txt"},
        {"include \"self.txt\"",
         "f/self.txt:1: a script cannot include itself: f/self.txt -> f/self.txt"},
        {"include \"./a.txt\"",
         "f/sub/b.txt:1: a script cannot include itself: f/a.txt -> f/sub/b.txt -> f/a.txt"},
        {"include \"bad.txt\"", "f/bad.txt:3: unknown step \"clik\""},
        {"include \"deep.txt\"", "includes nest more than 16 scripts deep"},
        {"include", "f/main.txt:2: include needs a script file"},
        {"include \"\"", "f/main.txt:2: include needs a script file, not an empty text"},
        {"include \"a.txt\" \"b.txt\"", "f/main.txt:2: too many arguments for include"},
        {"busy include \"a.txt\"", "f/main.txt:2: busy cannot wrap an include"},
    };
    for (const auto& [line, message] : cases) {
        std::string text = "key Enter\n" + std::string(line) + "\nkey Tab\nclik\n";
        ParsedScript parsed = parse_script(text, "f/main.txt", files);
        ASSERT_EQ(parsed.errors.size(), 2u) << line;
        std::string shown = parsed.errors[0].to_string();
        EXPECT_NE(shown.find(message), std::string::npos) << line << " gave " << shown;
        EXPECT_EQ(parsed.errors[1].to_string(), "f/main.txt:4: unknown step \"clik\"")
            << line << ": the lines after a bad include are read as ever";
        EXPECT_EQ(parsed.steps.front().source, "key Enter") << line;
        EXPECT_EQ(parsed.steps.back().source, "key Tab") << line;
    }
}

TEST(ScriptParser, IncludesAreFoundBesideTheScriptOnTheHost) {
    const test_support::TestFolder folder("include");
    // main.txt may name a script that is not written yet, because nothing is read before
    // load_script is called.
    const std::string main = folder.write("main.txt", "include \"walk/first.txt\"\nkey Tab\n");
    const std::string first = folder.write("walk/first.txt", "key Enter\n");
    ParsedScript parsed = load_script(main);
    ASSERT_TRUE(parsed.ok()) << parsed.errors[0].to_string();
    // The path put together for the included script has to equal, as text, the one the test folder
    // returned when it wrote the file.
    EXPECT_EQ(origins(parsed),
              (std::vector<std::string>{first + ":1 key Enter", main + ":2 key Tab"}));
}

TEST(ScriptParser, AMissingFileIsAnError) {
    ParsedScript parsed = load_script("/nonexistent/dir/script.txt");
    ASSERT_EQ(parsed.errors.size(), 1u);
    // No line of the script was reached, so the message has the path alone, without the line
    // number that other errors carry.
    EXPECT_EQ(parsed.errors[0].to_string(), "/nonexistent/dir/script.txt: cannot read the script");
}

} // namespace
