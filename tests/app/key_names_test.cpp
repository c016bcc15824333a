#include "app/script/key_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using script::KeyPress;
using script::parse_key;

TEST(KeyNames, NamesGiveVirtualKeysAndModifiers) {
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
    for (std::string_view name : {"", "Return", "F0", "F13", "F1x", "Ctrl+", "+A", "Meta+A",
                                  "Ctrl+Foo", "AB", "Alt++", "é", "Ctrl A"})
        EXPECT_FALSE(parse_key(name)) << "\"" << name << "\"";
}

// Every key a script can name is written back under a name that reads as the same key.
TEST(KeyNames, EveryNamedKeyIsWrittenAsANameThatReadsBack) {
    std::vector<uint16_t> keys = {0x08, 0x09, 0x0D, 0x1B, 0x12, 0xBD, 0x20, 0x21, 0x22,
                                  0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E};
    for (uint16_t vk = 0x70; vk <= 0x7B; ++vk)
        keys.push_back(vk);
    for (char c : std::string_view("AZ09"))
        keys.push_back(static_cast<uint16_t>(c));
    for (uint16_t vk : keys)
        for (int held = 0; held < 8; ++held) {
            const KeyPress press{vk, (held & 1) != 0, (held & 2) != 0, (held & 4) != 0};
            const auto name = script::key_name(press);
            ASSERT_TRUE(name) << "virtual key " << vk;
            EXPECT_EQ(parse_key(*name), press) << *name;
        }
    EXPECT_EQ(script::key_name({0x0D, false, false, true}), "Alt+Enter");
    EXPECT_EQ(script::key_name({'N', true, true, false}), "Ctrl+Shift+N");
}

TEST(KeyNames, KeysWithoutANameHaveNone) {
    for (uint16_t vk : {0x10, 0x11, 0x14, 0x60, 0x7C, 0xBA, 0})
        EXPECT_FALSE(script::key_name({vk})) << "virtual key " << vk;
}

} // namespace
