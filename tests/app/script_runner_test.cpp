// The runner's timing rules and end of script, with steps that need no window (keys and
// expectations on the program's end), and the key presses that typing makes.
#include "app/script/actions.h"
#include "app/script/runner.h"
#include "app/script/script_parser.h"

#include <gtest/gtest.h>

#include <win16/win16.h>

#include <optional>

namespace {

using user::InputKind;
using user::WaitKind;

// A parse error marks the test failed but does not stop it; the runner is then built from whatever
// steps were parsed. The name t.txt matches the one the tests pass to to_string.
script::ScriptRunner runner_for(const char* text) {
    script::ParsedScript parsed = script::parse_script(text, "t.txt");
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors[0].to_string());
    return script::ScriptRunner(std::move(parsed.steps), {});
}

// What one wait answers, in a word: "-" for nothing, else the event kind and key.
std::string at(script::ScriptRunner& runner, WaitKind wait) {
    // Takes at most one event, so every call moves the script on by one event or, when it answers
    // "-", leaves it waiting. The order of the calls in a test is therefore part of what it
    // checks.
    auto e = runner.next_event(wait);
    if (!e)
        return "-";
    switch (e->kind) {
    case InputKind::KeyDown:
        return "down " + std::to_string(e->virtual_key);
    case InputKind::KeyUp:
        return "up " + std::to_string(e->virtual_key);
    case InputKind::EndSession:
        return "end";
    default:
        return "other";
    }
}

constexpr WaitKind idle = WaitKind::Idle;
constexpr WaitKind busy = WaitKind::Busy;

// One key step makes two events, 13 (VK_RETURN) going down and then up, and each of them needs its
// own idle wait.
TEST(ScriptRunner, PlainStepsWaitForAnIdlePointEvenHalfDone) {
    auto runner = runner_for("key Enter\n");
    EXPECT_EQ(at(runner, busy), "-");
    EXPECT_EQ(at(runner, idle), "down 13");
    EXPECT_EQ(at(runner, busy), "-") << "the rest of a plain step waits for idle too";
    EXPECT_EQ(at(runner, idle), "up 13");
}

// Escape is 27 and Space is 32. A busy step may begin at one kind of wait and finish at the other,
// as Space does here.
TEST(ScriptRunner, BusyStepsRunAtTheNextPumpOrIdlePoint) {
    auto runner = runner_for("busy key Escape\nbusy key Space\n");
    EXPECT_EQ(at(runner, busy), "down 27");
    EXPECT_EQ(at(runner, busy), "up 27");
    EXPECT_EQ(at(runner, idle), "down 32") << "an idle point comes first this time";
    EXPECT_EQ(at(runner, busy), "up 32");
}

// Steps are played strictly in order: the first busy wait gets nothing although a busy step stands
// second, because the plain Tab (9) before it is still unplayed.
TEST(ScriptRunner, ABusyStepBehindAPlainOneWaitsForIt) {
    auto runner = runner_for("key Tab\nbusy key Escape\n");
    EXPECT_EQ(at(runner, busy), "-");
    EXPECT_EQ(at(runner, idle), "down 9");
    EXPECT_EQ(at(runner, idle), "up 9");
    EXPECT_EQ(at(runner, busy), "down 27");
}

TEST(ScriptRunner, RunningOutWhileTheProgramWaitsIsAFailure) {
    auto runner = runner_for("key Enter\n");
    // These two waits use up the press and the release of Enter, so the script has no step left
    // from here on.
    at(runner, idle);
    at(runner, idle);
    EXPECT_EQ(at(runner, busy), "-") << "a busy program is not waiting for input";
    EXPECT_FALSE(runner.failure());
    EXPECT_EQ(at(runner, idle), "end");
    ASSERT_TRUE(runner.failure());
    // No step is to blame, so the message has the file name without a line number.
    EXPECT_EQ(runner.failure()->to_string("t.txt"),
              "t.txt: the script ended while the program waits for input");
    EXPECT_EQ(at(runner, busy), "end") << "after a failure every wait ends the session";
}

TEST(ScriptRunner, RunningOutAfterTheProgramEndedIsNoFailure) {
    auto runner = runner_for("key Enter\n");
    at(runner, idle);
    at(runner, idle);
    // Reported before the next wait: the same idle wait that fails the script of the test above
    // now just ends the session.
    runner.program_ended(0);
    EXPECT_EQ(at(runner, idle), "end");
    EXPECT_FALSE(runner.failure());
}

TEST(ScriptRunner, ExpectEndedWhileTheProgramRunsFailsWithItsLine) {
    auto runner = runner_for("# waits\n\nexpect ended\nkey Enter\n");
    EXPECT_EQ(at(runner, idle), "end");
    ASSERT_TRUE(runner.failure());
    EXPECT_EQ(runner.failure()->line, 3);
    EXPECT_EQ(runner.failure()->to_string("t.txt"),
              "t.txt:3: expect ended: the program has not ended: it waits for input");
}

// Whatever ended the session, a step it left was never checked: only an expect ended that
// holds may follow the end.
TEST(ScriptRunner, StepsLeftWhenTheSessionEndsFailTheScript) {
    struct Case {
        const char* script;
        std::optional<int> exit_code; // none: the program was still running
        const char* failure;          // empty: none
    };
    const Case cases[] = {
        {"expect ended\n", 4, ""},
        {"expect ended 4\nexpect ended\n", 4, ""},
        {"expect ended 0\n", 4,
         "t.txt:1: expect ended 0: the program ended with exit code 4, not 0"},
        {"expect ended 4\nkey Enter\n", 4,
         "t.txt:2: key Enter: the session ended before this step: WHY"},
        {"expect window \"Setup\"\n", 0,
         "t.txt:1: expect window \"Setup\": the session ended before this step: WHY"},
        {"expect ended\nscreenshot last\n", 0,
         "t.txt:2: screenshot last: the session ended before this step: WHY"},
        {"expect ended\n", std::nullopt, ""},
        {"expect ended 0\n", std::nullopt,
         "t.txt:1: expect ended 0: the program left no exit code: the session ended while it "
         "ran"},
        {"\n# the tail\nexpect window \"X\"\nexpect ended\n", std::nullopt,
         "t.txt:3: expect window \"X\": the session ended before this step: WHY"},
    };
    for (const Case& c : cases) {
        auto runner = runner_for(c.script);
        // The exit code has to be known before the session ends, since session_ended checks the
        // expect ended steps that are left against it: 4 satisfies "expect ended 4" and fails
        // "expect ended 0".
        if (c.exit_code)
            runner.program_ended(*c.exit_code);
        // The reason is copied into the message of the first step that cannot be played, which is
        // why WHY shows up in the expected texts.
        runner.session_ended("WHY");
        EXPECT_EQ(runner.failure() ? runner.failure()->to_string("t.txt") : "", c.failure)
            << c.script;
    }
}

TEST(ScriptRunner, TheRestOfTheStepThatEndedTheSessionIsNoStepLeft) {
    auto runner = runner_for("key Enter\n");
    // Only half of the step has been given, the press; the release is still outstanding when the
    // session ends.
    EXPECT_EQ(at(runner, idle), "down 13");
    runner.session_ended("WHY"); // the key press ended it; its release is never given
    EXPECT_FALSE(runner.failure());
}

TEST(ScriptRunner, TypingPressesAKeyPerCharacter) {
    struct Case {
        char character;
        int virtual_key;
        uint8_t modifiers;
        char produces;
    };
    // Letters share the virtual key of their capital, so only the modifier tells 'q' from 'Q'. A
    // newline becomes the carriage return that Enter produces, and characters with no key listed
    // here travel with virtual key 0.
    const Case cases[] = {
        {'a', 'A', 0, 'a'},         {'Q', 'Q', user::modifier::kShift, 'Q'},
        {'7', '7', 0, '7'},         {' ', VK_SPACE, 0, ' '},
        {'\n', VK_RETURN, 0, '\r'}, {'\t', VK_TAB, 0, '\t'},
        {'&', 0, 0, '&'},           {'\xE9', 0, 0, '\xE9'}, // e acute in cp1252
    };
    for (const Case& c : cases) {
        auto events = script::typing(std::string(1, c.character));
        ASSERT_EQ(events.size(), 2u) << c.character;
        EXPECT_EQ(events[0].kind, InputKind::KeyDown);
        EXPECT_EQ(events[1].kind, InputKind::KeyUp);
        // Press and release must both carry the key, the modifiers and the character.
        for (const auto& e : events) {
            EXPECT_EQ(e.virtual_key, c.virtual_key) << int(c.character);
            EXPECT_EQ(e.modifiers, c.modifiers) << int(c.character);
            EXPECT_EQ(e.character, c.produces) << int(c.character);
        }
    }
}

} // namespace
