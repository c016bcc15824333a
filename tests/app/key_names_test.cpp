/*
 * Runs key names through parse_key and checks the virtual key code and the three modifier flags it
 * gives, or that it gives no key. Upper and lower case give the same key in the names tried, and
 * modifiers may stand in more than one order before the key.
 */
#include "app/script/key_names.h"

#include <gtest/gtest.h>

namespace {

using script::KeyPress;
using script::parse_key;

TEST(KeyNames, NamesGiveVirtualKeysAndModifiers) {
    // The flags stand in the order Shift, Ctrl, Alt, so "Ctrl+N" is {'N', false, true, false}; a
    // row that leaves them out expects no modifier.
    const std::pair<std::string_view, KeyPress> cases[] = {
        {"Enter", {0x0D}},
        {"enter", {0x0D}},
        {"Escape", {0x1B}},
        {"Tab", {0x09}},
        {"Shift+Tab", {0x09, true, false, false}},
        {"Up", {0x26}},
        {"Down", {0x28}},
        {"Left", {0x25}},
        {"Right", {0x27}},
        {"Home", {0x24}},
        {"End", {0x23}},
        {"PageUp", {0x21}},
        {"PageDown", {0x22}},
        {"Backspace", {0x08}},
        {"Delete", {0x2E}},
        {"Insert", {0x2D}},
        {"Shift+Insert", {0x2D, true, false, false}},
        {"Space", {0x20}},
        {"F1", {0x70}},
        {"F10", {0x79}},
        {"F12", {0x7B}},
        {"a", {'A'}},
        {"Z", {'Z'}},
        {"7", {'7'}},
        {"Alt+F4", {0x73, false, false, true}},
        {"Ctrl+N", {'N', false, true, false}},
        {"alt+c", {'C', false, false, true}},
        {"Ctrl+Shift+Tab", {0x09, true, true, false}},
        {"Shift+Alt+Ctrl+Delete", {0x2E, true, true, true}},
    };
    for (const auto& [name, expected] : cases) {
        auto key = parse_key(name);
        ASSERT_TRUE(key) << name;
        EXPECT_EQ(*key, expected) << name;
    }
}

TEST(KeyNames, UnknownNamesAreRefused) {
    // A modifier needs a key after it ("Ctrl+"), and a space cannot take the place of the plus
    // sign ("Ctrl A").
    for (std::string_view name : {"", "Return", "F0", "F13", "F1x", "Ctrl+", "+A", "Meta+A",
                                  "Ctrl+Foo", "AB", "Alt++", "é", "Ctrl A"})
        EXPECT_FALSE(parse_key(name)) << "\"" << name << "\"";
}

} // namespace
