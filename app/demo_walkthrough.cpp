/*
 * Holds the demo's script as a table of stages and turns a list of stages into one parsed script.
 * build_demo_script joins the steps into a single text and notes the line at which each stage
 * starts. stage_of later searches those starts to lead a script line back to its stage. The two
 * agree only while the line counter moves exactly as the joined text does, so a change to how
 * stages are joined must also change how they are counted.
 */
#include "app/demo_walkthrough.h"

#include <algorithm>
#include <array>

namespace launcher {

namespace {

// Each stage ends by leaving its screen, so that the next stage's expectations see where the
// user has arrived. The copy's screenshot is a busy step: it is taken at the progress
// dialog's own pump, in the middle of the copy, and the expectation before it proves that.
constexpr std::array<DemoStage, 22> walkthrough{{
    {"language page", R"(start "D:\\INSTALL.EXE"
expect dialog 100
screenshot 01-language
click "English")"},
    {"read-me page", R"(expect dialog 160
screenshot 02-read-me
click "Continue")"},
    {"country", R"(expect dialog 170
select 580 "U.S.A."
screenshot 03-country
click "OK")"},
    {"licence", R"(expect dialog 120
screenshot 04-licence
click "Accept")"},
    {"user setup", R"(expect dialog 110
fill 301 "Ann Smith"
screenshot 05-user-setup
click "Continue")"},
    {"copying", R"(busy expect window "Quillex Installation - Please wait..."
busy screenshot 06-copying)"},
    {"installed", R"(expect dialog 180
expect text "Quillex installed successfully."
screenshot 07-installed
click "OK")"},
    {"reader offer", R"(expect window "Korvu Folivo Reader"
screenshot 08-reader-offer
click "Cancel")"},
    {"Program Manager's new group", R"(expect window "Program Manager"
screenshot 09-program-manager)"},
    {"utility opened from the group", R"(open "Backup or Remove QLX"
expect window "Quillex Backup/Restore Utility"
screenshot 10-utility)"},
    {"backup: where to", R"(click "Backup"
expect window "QLX Backup"
expect control 3002 "A:\\"
screenshot 11-backup
click "OK")"},
    {"backup: confirm", R"(expect text "Select OK to begin backup or Cancel to exit."
screenshot 12-backup-confirm
click "OK")"},
    {"backup done", R"(expect window "Success"
screenshot 13-backup-done
click "OK")"},
    {"uninstall: confirm", R"(click "UnInstall"
expect text "Select OK to begin Uninstall or Cancel to exit."
screenshot 14-uninstall
click "OK")"},
    {"uninstall done", R"(expect window "Success"
screenshot 15-uninstall-done
click "OK")"},
    {"restore: where from", R"(click "Restore"
expect text "Please enter the drive or directory from which to restore QLX."
screenshot 16-restore
click "OK")"},
    {"restore: confirm", R"(expect text "Select OK to begin Restore or Cancel to exit."
screenshot 17-restore-confirm
click "OK")"},
    {"restore done", R"(expect window "Success"
screenshot 18-restore-done
click "OK")"},
    {"utility closed", R"(click "Exit"
expect window "Program Manager"
screenshot 19-end)"},
    {"instructions in Write", R"(open "Instructions"
expect window "Write - README.WRI"
screenshot 20-instructions
close
expect window "Program Manager")"},
    {"Task List", R"(key Ctrl+Escape
expect window "Task List"
screenshot 21-task-list
click "Cancel"
expect window "Program Manager")"},
    {"Program Manager closed", R"(close
expect ended 0)"},
}};

// Lines are counted as newlines plus one, so an empty text is one line and a text ending in a
// newline counts the empty line after it. That matches the single newline build_demo_script adds
// after each stage.
int line_count(std::string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

} // namespace

// The span looks at a constant table whose texts are literals, so it stays valid for the whole run
// and the caller owns nothing.
std::span<const DemoStage> demo_stages() {
    return walkthrough;
}

size_t DemoScript::stage_of(int line) const {
    auto after = std::upper_bound(first_lines.begin(), first_lines.end(), line);
    return after == first_lines.begin() ? 0 : static_cast<size_t>(after - first_lines.begin()) - 1;
}

DemoScript build_demo_script(std::span<const DemoStage> stages) {
    DemoScript result;
    std::string text;
    int line = 1;
    for (const DemoStage& stage : stages) {
        // Recorded before the counter moves on. The starts rise strictly, since a stage counts at
        // least one line, and the binary search in stage_of needs that order. The walkthrough's
        // first stage has four lines and its second three, so the first starts are 1, 5 and 8.
        result.first_lines.push_back(line);
        text.append(stage.steps);
        text.push_back('\n');
        line += line_count(stage.steps);
    }
    // Parsed as one text, so that line numbers run through all the stages instead of starting
    // again in each.
    result.parsed = script::parse_script(text, "demo");
    return result;
}

} // namespace launcher
