// Broken scripts: each is refused with the place and the reason.
#include "rc/compiler/compile_error.h"
#include "rc/dialog_template.h"
#include "rc/resource_table.h"
#include "sample_blob.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Compiles small resource scripts written to a fresh folder and checks either the refusal message
// or the compiled result. The table of broken scripts goes through compile_error_of, which writes
// the files, compiles and returns the message without the folder's path, so the expected texts
// hold wherever the folder lies. The other two tests compile good scripts, parse the blob with
// ResourceTable and then DialogTemplate, and check ids, sizes and style. In those, the compiler
// must succeed before either reader has anything to parse.
struct BrokenScript {
    const char* what;
    std::string script;
    // Name to content of the files written beside bad.rc before it is compiled; empty when the
    // script needs no other file.
    std::map<std::string, std::string> files;
    // The whole message, compared for equality, so a change of wording, file or line in the
    // compiler must be matched here.
    std::string error;
};

// Returns the CompileError's text. A script that compiles yields a sentence that equals none of
// the expected errors, so the case fails in the caller's comparison. Exceptions of other types are
// not caught here and end the test.
std::string compile_error_of(const BrokenScript& c) {
    const test_support::TestFolder dir("rc");
    for (const auto& [name, content] : c.files)
        dir.write(name, content);
    // The script is written after its companions and always under the name bad.rc, which is why
    // the expected messages begin with that name unless the error lies in an included or data
    // file.
    auto script = dir.write("bad.rc", c.script);
    try {
        rc::compiler::compile_file(script, script.string(), rc_test::compile_options());
    } catch (const rc::compiler::CompileError& error) {
        // Messages name files as the tool was given them; drop the folder for the table.
        std::string message = error.what();
        // The slash belongs to the prefix, so "<folder>/bad.rc:4" becomes "bad.rc:4" and not
        // "/bad.rc:4".
        std::string prefix = dir.path().string() + "/";
        // A message can name two places, as the duplicate cases do, so the search repeats until no
        // folder is left. It ends because the prefix holds at least the slash and each erase
        // shortens the message.
        for (size_t at; (at = message.find(prefix)) != std::string::npos;)
            message.erase(at, prefix.size());
        return message;
    }
    return "(compiled without an error)";
}

// Each case gets its own call and folder, so no file leaks from one to the next. EXPECT_EQ lets
// the loop go on after a mismatch, and the case's description tells which row failed.
TEST(CompileErrors, EachBrokenScriptIsRefusedWithFileLineAndReason) {
    const std::string dialog_head = "100 DIALOG 0, 0, 100, 50\nBEGIN\n";
    const BrokenScript cases[] = {
        {"duplicate string",
         "STRINGTABLE\nBEGIN\n  1, \"a\"\n  1, \"b\"\nEND\n",
         {},
         "bad.rc:4: string 1 is already defined at bad.rc:3"},
        {"unknown escape",
         "STRINGTABLE\nBEGIN\n  1, \"C:\\QLX4\"\nEND\n",
         {},
         "bad.rc:3: unknown escape '\\Q' in string (write \\\\ for a backslash)"},
        {"string left open",
         "STRINGTABLE\nBEGIN\n  1, \"open\nEND\n",
         {},
         "bad.rc:3: string is not closed on its line"},
        {"character outside cp1252",
         "STRINGTABLE\nBEGIN\n  7, \"to \xE2\x86\x92 there\"\nEND\n",
         {},
         "bad.rc:3: '\xE2\x86\x92' is not in code page 1252"},
        {"table left open",
         "\nSTRINGTABLE\nBEGIN\n  1, \"a\"\n",
         {},
         "bad.rc:2: STRINGTABLE is not closed with END"},
        {"unknown style name",
         "100 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP |\n WS_NOSUCH\nBEGIN\nEND\n",
         {},
         "bad.rc:3: unknown name 'WS_NOSUCH'"},
        {"NOT inside &",
         "100 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP & NOT WS_BORDER\nBEGIN\nEND\n",
         {},
         "bad.rc:2: NOT may only begin a term of '|'"},
        {"unknown dialog statement",
         "100 DIALOG 0, 0, 10, 10\nEXSTYLE 1\nBEGIN\nEND\n",
         {},
         "bad.rc:2: expected STYLE, CAPTION, FONT, CLASS, MENU or BEGIN but found 'EXSTYLE'"},
        {"missing comma",
         dialog_head + "  PUSHBUTTON \"OK\" 1, 1, 1, 10, 10\nEND\n",
         {},
         "bad.rc:3: expected ',' after the control's text but found number 1"},
        {"unknown control",
         dialog_head + "  BUTTON \"OK\", 1, 1, 1, 10, 10\nEND\n",
         {},
         "bad.rc:3: expected a control statement or END but found 'BUTTON'"},
        {"control class missing",
         dialog_head + "  CONTROL \"\", 1, 0, 0, 1, 1, 10, 10\nEND\n",
         {},
         "bad.rc:3: expected the control's class (\"name\", BUTTON, EDIT, STATIC, LISTBOX, "
         "SCROLLBAR or COMBOBOX) but found number 0"},
        {"dialog left open",
         dialog_head + "  LTEXT \"a\", 1, 1, 1, 10, 10\n",
         {},
         "bad.rc:1: DIALOG is not closed with END"},
        {"size out of range",
         "100 DIALOG 0, 0, 40000, 10\nBEGIN\nEND\n",
         {},
         "bad.rc:1: width 40000 is out of range (-32768 to 32767)"},
        {"duplicate dialog",
         dialog_head + "END\n" + dialog_head + "END\n",
         {},
         "bad.rc:4: DIALOG 100 is already defined at bad.rc:1"},
        {"misspelt type",
         "100 DIALGO 0, 0, 10, 10\n",
         {},
         "bad.rc:1: unknown resource type 'DIALGO'"},
        {"stray character", "100 DIALOG 0, 0, 10, 10;\n", {}, "bad.rc:1: unexpected character ';'"},
        {"product beyond 32 bits",
         "STRINGTABLE\nBEGIN\n  1, \"a\"\n  0x10000 * 0x10000 * 0x10000 * 0x10000, \"b\"\nEND\n",
         {},
         "bad.rc:4: a product is larger than 32 bits"},
        {"product without its second term",
         "STRINGTABLE\nBEGIN\n  10 *, \"a\"\nEND\n",
         {},
         "bad.rc:3: expected a number but found ','"},
        {"shift without virtkey",
         "A ACCELERATORS\nBEGIN\n  \"a\", 1, SHIFT\nEND\n",
         {},
         "bad.rc:3: SHIFT and CONTROL need VIRTKEY (write \"^X\" for a control character)"},
        {"caret and digit",
         "A ACCELERATORS\nBEGIN\n  \"^1\", 1\nEND\n",
         {},
         "bad.rc:3: \"^\" takes a letter"},
        {"two-character key",
         "A ACCELERATORS\nBEGIN\n  \"ab\", 1\nEND\n",
         {},
         "bad.rc:3: an accelerator key is one character or \"^\" and a letter"},
        {"unknown menu option",
         "M MENU\nBEGIN\n  MENUITEM \"x\", 1, BOLD\nEND\n",
         {},
         "bad.rc:3: unknown menu option 'BOLD'"},
        {"popup left open",
         "M MENU\nBEGIN\n  POPUP \"x\"\n  BEGIN\nEND\n",
         {},
         "bad.rc:1: MENU is not closed with END"},
        {"missing data file",
         "\n20100 268 TEXT \"nofile.txt\"\n",
         {},
         "bad.rc:2: cannot read data file 'nofile.txt'"},
        {"text file outside cp1252",
         "20100 268 TEXT \"t.txt\"\n",
         {{"t.txt", "fine\nnot \xE2\x86\x92 fine\n"}},
         "t.txt:2: character not in code page 1252 (or not UTF-8)"},
        {"text file not UTF-8",
         "20100 268 TEXT \"t.txt\"\n",
         {{"t.txt", "caf\xE9\n"}},
         "t.txt:1: character not in code page 1252 (or not UTF-8)"},
        {"icon row too short",
         "I ICON \"i.icon\"\n",
         {{"i.icon", "ICON 4 2\n....\n...\n"}},
         "i.icon:3: row has 3 pixels, not 4"},
        {"icon without header",
         "I ICON \"i.icon\"\n",
         {{"i.icon", "....\n"}},
         "i.icon:1: an icon picture begins with \"ICON width height\" (1 to 256)"},
        {"two-colour look in a colour",
         "I ICON \"i.icon\"\n",
         {{"i.icon", "ICON 2 1\n07\nMONOCHROME\n07\n"}},
         "i.icon:4: pixel '7' of the two-colour look is not '.', '0' or 'F'"},
        {"two-colour look before the picture's last row",
         "I ICON \"i.icon\"\n",
         {{"i.icon", "ICON 2 2\n0F\nMONOCHROME\n0F\n0F\n"}},
         "i.icon:3: MONOCHROME comes once, after the icon's rows"},
        {"two two-colour looks",
         "I ICON \"i.icon\"\n",
         {{"i.icon", "ICON 1 1\n0\nMONOCHROME\nF\nMONOCHROME\n0\n"}},
         "i.icon:5: MONOCHROME comes once, after the icon's rows"},
        {"two-colour look cut short",
         "I ICON \"i.icon\"\n",
         {{"i.icon", "ICON 2 2\n0F\nF0\nMONOCHROME\n0F\n"}},
         "i.icon:5: the two-colour look has 1 rows, not 2"},
        {"missing include",
         "#include \"nothere.h\"\n",
         {},
         "bad.rc:1: cannot find included file 'nothere.h'"},
        {"broken value in a header",
         "#include \"ids.h\"\n100 DIALOG 0, 0, SIZE, 10\nBEGIN\nEND\n",
         {{"ids.h", "// ids\n#define SIZE (1 +\n"}},
         "ids.h:2: expected a number but found end of file"},
        {"error inside an included script",
         "#include \"part.rc\"\n",
         {{"part.rc", "STRINGTABLE\nBEGIN\n  1 2\nEND\n"}},
         "part.rc:3: expected the string in quotes but found number 2"},
        {"#if without #endif", "#ifdef X\n", {}, "bad.rc:1: #if without #endif"},
        {"unknown directive", "\n#bogus 1\n", {}, "bad.rc:2: unknown directive '#bogus'"},
        {"comment left open", "/* one\ntwo\n", {}, "bad.rc:1: comment is not closed"},
        {"runaway parentheses",
         "STRINGTABLE\nBEGIN\n  " + std::string(1000, '(') + "1" + std::string(1000, ')') +
             ", \"a\"\nEND\n",
         {},
         "bad.rc:3: expression nests too deeply"},
        {"name defined by itself",
         "#define A (B + 1)\n#define B A\nSTRINGTABLE\nBEGIN\n  A, \"a\"\nEND\n",
         {},
         "bad.rc:1: 'A' is defined by itself"},
        {"number too large",
         "STRINGTABLE\nBEGIN\n  70000, \"a\"\nEND\n",
         {},
         "bad.rc:3: string id 70000 is out of range (0 to 65535)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compile_error_of(c), c.error) << c.what;
}

// Ids written from a shared header's names: * binds before + and -, and those before & and |.
TEST(CompileErrors, IdsAreExpressionsOfNamesWithCPrecedence) {
    const test_support::TestFolder dir("rc");
    // N keeps its parentheses, so STEP * N is 10 * 3 = 30 and its id 19030.
    dir.write("ids.h",
              "#define BASE 19000\n#define STEP 10\n#define FRENCH 1\n#define N (1 + 2)\n");
    struct Case {
        const char* expression;
        uint16_t id;
    };
    // Reading strictly left to right would give other ids: BASE + 2 * 3 * 4 must be 19000 + 24 =
    // 19024. BASE | 2 * 3 is 19000 | 6, and as the low three bits of 19000 are clear this makes
    // 19006; binding | first would give 19002 * 3. The ids must differ from one another, because a
    // repeated string id is refused.
    const Case cases[] = {
        {"BASE + STEP * 30 + FRENCH", 19301},
        {"BASE + 2 * 3 * 4", 19024},
        {"BASE - 2 * 5", 18990},
        {"BASE + STEP * N", 19030},
        {"(BASE + 1) * 1", 19001},
        {"BASE | 2 * 3", 19006},
        {"-2 * -3 + 100", 106},
        {"0x10 * 0x10", 256},
    };
    std::string script = "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n";
    // Each expression serves as the id and, in quotes, as the string itself. Looking up the
    // expected number must then return the very expression that should produce it; a wrong
    // precedence stores the text under another id.
    for (const Case& c : cases)
        script += std::string("  ") + c.expression + ", \"" + c.expression + "\"\n";
    // Expressions in the other places that take numbers: the dialog's name is 19000 + 10 * 2 =
    // 19020, the control's id 10 * 10 + 1 = 101 and its width 4 * 2 = 8.
    script += "END\nBASE + STEP * 2 DIALOG 0, 0, 10, 10\nBEGIN\n"
              "  LTEXT \"\", STEP * STEP + FRENCH, 0, 0, 4 * 2, 10\nEND\n";
    auto path = dir.write("ids.rc", script);
    auto result = rc::compiler::compile_file(path, path.string(), rc_test::compile_options());
    auto table = rc::ResourceTable::parse(result.blob);
    // Fatal, since the table is dereferenced in the loop below.
    ASSERT_TRUE(table);
    for (const Case& c : cases) {
        auto text = table->string(c.id);
        EXPECT_TRUE(text && *text == c.expression) << c.expression << " gives " << c.id;
    }
    // Type 5 is the number of dialog resources.
    const rc::Resource* found = table->find(rc::ResourceId(5), rc::ResourceId(19020));
    ASSERT_NE(found, nullptr) << "a dialog named by an expression";
    auto dialog = rc::DialogTemplate::parse(found->data);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->controls.size(), 1u);
    EXPECT_EQ(dialog->controls[0].id, 101);
    EXPECT_EQ(dialog->controls[0].cx, 8);
}

TEST(CompileErrors, HeadersMayHoldCodeAndConditionsChooseDefinitions) {
    const test_support::TestFolder dir("rc");
    // The header mixes what the script needs, WIDE, with a C++ include and a struct that the
    // compiler has to pass over without an error.
    dir.write("ids.h", "#pragma once\n#include <cstdint>\n#define WIDE 2\nstruct X { int a; };\n");
    // WIDE comes from the header, so the first branch defines W as 200 and the #else with W 1 is
    // skipped. W is then defined, so the #error inside #ifndef must stay silent, and the plain
    // words under #if 0 must not be read as a statement. The header is included twice on purpose.
    auto script = dir.write(
        "good.rc", "#include \"ids.h\"\n#include \"ids.h\"\n#if defined(WIDE)\n#define W 200\n"
                   "#else\n#define W 1\n#endif\n#ifndef W\n#error W must be defined\n#endif\n"
                   "#if 0\n this is not a statement\n#endif\n"
                   "100 DIALOG 0, 0, W, 10\nBEGIN\nEND\n");
    auto result = rc::compiler::compile_file(script, script.string(), rc_test::compile_options());
    auto table = rc::ResourceTable::parse(result.blob);
    ASSERT_TRUE(table);
    auto dialog =
        rc::DialogTemplate::parse(table->find(rc::ResourceId(5), rc::ResourceId(100))->data);
    ASSERT_TRUE(dialog);
    // 200 proves that the first branch was taken; the #else would have given 1.
    EXPECT_EQ(dialog->cx, 200);
    // 0x80000000 | 0x00800000 | 0x00080000. The script has no FONT either, so the DS_SETFONT bit
    // must be absent too.
    EXPECT_EQ(dialog->style, 0x80880000u) << "no STYLE: popup, border, system menu";
}

} // namespace
