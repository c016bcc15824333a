// Steps written as lines read back as the same steps: what a recording writes is what its
// replay plays.
#include "app/script/script_parser.h"
#include "app/script/step_text.h"

#include <gtest/gtest.h>

namespace {

using namespace script;

// The exact written line is checked as well as the round trip, so a writer and parser that change
// in the same wrong way still fail here.
TEST(StepText, EveryKindOfStepReadsBackAsItself) {
    const std::pair<Action, std::string_view> cases[] = {
        {Click{Target::by_text("Continue")}, "click \"Continue\""},
        {Click{Target::by_id(301)}, "click 301"},
        {Click{Target::by_text("42")}, "click \"42\""},
        {DoubleClick{Target::by_id(103), "España"}, "dblclick 103 \"España\""},
        {DoubleClick{Target::by_text("OK"), std::nullopt}, "dblclick \"OK\""},
        {Select{Target::by_id(580), "U.S.A."}, "select 580 \"U.S.A.\""},
        {Type{"a \"quoted\" \\ word"}, "type \"a \\\"quoted\\\" \\\\ word\""},
        {Fill{Target::by_id(201), "C:\\QLX4\\"}, "fill 201 \"C:\\\\QLX4\\\\\""},
        {Fill{Target::by_id(102), "two\nlines\tand a tab"}, "fill 102 \"two\\nlines\\tand a tab\""},
        {Fill{Target::by_id(301), ""}, "fill 301 \"\""},
        {Key{{0x73, false, false, true}}, "key Alt+F4"},
        {Key{{0x12}}, "key Alt"},
        {Close{}, "close"},
        {Start{"D:\\KESTRIM.EXE"}, "start \"D:\\\\KESTRIM.EXE\""},
        {Open{"Backup or Remove QLX"}, "open \"Backup or Remove QLX\""},
        {ClickAt{10, 20, false}, "click 10 20"},
        {ClickAt{0, 479, true}, "dblclick 0 479"},
        {Drag{300, 67, 340, 120}, "drag 300 67 340 120"},
        {MenuChoice{{"File", "Run..."}, false}, "menu \"File\" \"Run...\""},
        {MenuChoice{{"Minimize"}, true}, "sysmenu \"Minimize\""},
        {ExpectWindow{"Program Manager"}, "expect window \"Program Manager\""},
        {ExpectDialog{160}, "expect dialog 160"},
        {ExpectText{"Stop installation?\nYes or no"},
         "expect text \"Stop installation?\\nYes or no\""},
        {ExpectControl{Target::by_id(201), "C:\\"}, "expect control 201 \"C:\\\\\""},
        {ExpectFocus{Target::by_text("Exit")}, "expect focus \"Exit\""},
        {ExpectEnabled{Target::by_id(1)}, "expect enabled 1"},
        {ExpectDisabled{Target::by_id(2)}, "expect disabled 2"},
        {ExpectEnded{0}, "expect ended 0"},
        {ExpectEnded{-3}, "expect ended -3"},
        {ExpectEnded{std::nullopt}, "expect ended"},
    };
    for (const auto& [action, written] : cases) {
        // Only Busy is spelled out, as a prefix: Close gives "busy close" or plain "close", so a
        // line without the prefix must parse as Idle.
        for (Timing timing : {Timing::Idle, Timing::Busy}) {
            const std::optional<std::string> line = step_line(action, timing);
            // An assertion, since the empty optional must not be dereferenced below; a failure
            // ends the test and skips the remaining cases.
            ASSERT_TRUE(line) << written;
            const std::string expected =
                (timing == Timing::Busy ? "busy " : "") + std::string(written);
            EXPECT_EQ(*line, expected);
            const ParsedScript parsed = parse_script(*line, "recording.txt");
            ASSERT_TRUE(parsed.ok()) << *line << ": " << parsed.errors[0].to_string();
            // Checked before steps[0] is read, and it also catches a text whose newline split the
            // line into two steps.
            ASSERT_EQ(parsed.steps.size(), 1u) << *line;
            EXPECT_EQ(parsed.steps[0].action, action) << *line;
            EXPECT_EQ(parsed.steps[0].timing, timing) << *line;
        }
    }
}

TEST(StepText, AKeyWithoutANameMakesNoLine) {
    EXPECT_FALSE(step_line(Key{{0x14}}));
    // The timing prefix must not turn the missing line into a bare "busy ".
    EXPECT_FALSE(step_line(Key{{0x14}}, Timing::Busy));
}

} // namespace
