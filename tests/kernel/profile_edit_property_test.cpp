// Random files and random edits: what an edit does not name must read the same afterwards,
// and what it names must read as written.
#include "kernel/ansi_text.h"
#include "kernel/profile_text.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kernel::profile;

// Spelt in another case than some headers in random_file, such as b against [B], so lookups have
// to ignore case.
const std::vector<std::string> sections = {"A", "b", "Settings"};
const std::vector<std::string> keys = {"x", "Y", "Working", "z"};

// Builds 0 to 11 lines from fragments that include repeated sections, [A] and [a], and repeated
// keys, x=1 and X=dup. About one line in four ends in a bare LF.
std::string random_file(std::mt19937& random) {
    const std::vector<std::string> fragments = {
        "[A]",       "[B]",        "[ settings ]",
        "x=1",       " Y = two ",  "working=\"C:\\QLX4\"",
        "z=",        ";x=comment", "",
        "junk line", "\t",         "X=dup",
        "[a]",
    };
    std::string file;
    int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
        file += fragments[random() % fragments.size()];
        file += random() % 4 == 0 ? "\n" : "\r\n";
    }
    if (random() % 3 == 0 && !file.empty())
        file.pop_back(); // no final line end, or a lone CR
    return file;
}

// Looks up all 12 pairs of section and key. A missing entry is kept as nullopt, so one that turns
// from absent to empty counts as a change.
std::map<std::pair<std::string, std::string>, std::optional<std::string>>
snapshot(const std::string& file) {
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> values;
    for (const auto& s : sections)
        for (const auto& k : keys)
            values[{s, k}] = find_value(file, s, k);
    return values;
}

TEST(ProfileEditProperty, EditsChangeOnlyWhatTheyName) {
    // The fixed seed makes each run repeat the same files and edits, so a failing round can be
    // reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string before = random_file(random);
        const std::string& section = sections[random() % sections.size()];
        const std::string& key = keys[random() % keys.size()];
        // 0 sets a key, 1 deletes a key, 2 deletes a section. The deletions return nullopt when
        // there is nothing to remove, and the text then stands as it was.
        int operation = static_cast<int>(random() % 3);
        std::string after = before;
        if (operation == 0)
            after = set_value(before, section, key, "v" + std::to_string(round));
        else if (operation == 1)
            after = delete_key(before, section, key).value_or(before);
        else
            after = delete_section(before, section).value_or(before);

        auto old_values = snapshot(before);
        auto new_values = snapshot(after);
        for (const auto& [name, value] : old_values) {
            // Names are compared without case, as the edits do; deleting a section names all its
            // keys.
            bool named = kernel::ansi_equal_nocase(name.first, section);
            bool named_key =
                named && (operation == 2 || kernel::ansi_equal_nocase(name.second, key));
            if (!named_key) {
                EXPECT_EQ(new_values[name], value)
                    << "[" << name.first << "] " << name.second << " changed by op " << operation
                    << " on [" << section << "] " << key << " in:\n"
                    << before;
            }
        }
        auto edited = find_value(after, section, key);
        if (operation == 0) {
            EXPECT_EQ(edited, "v" + std::to_string(round)) << before;
        } else {
            // Holds even if the section had both x=1 and X=dup: no second entry may come to light
            // once the first is gone.
            EXPECT_FALSE(edited) << "op " << operation << " left a value in:\n" << after;
        }
        if (operation == 2) {
            // No list at all, not an empty one: a later section of the same name must be gone too.
            EXPECT_FALSE(key_names(after, section));
        }
    }
}

} // namespace
