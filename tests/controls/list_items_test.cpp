// The list box's strings and searches, without a window.
#include <gtest/gtest.h>

#include "user/controls/list_items.h"

namespace controls {
namespace {

// Each add answers the index where the string landed. "Apple" goes in front of "banana" at 0, and
// the later "apple" compares equal to it and so lands behind it, at 1. An unsorted add goes to the
// end whatever the order, here index 4.
TEST(ListItems, SortedAddIgnoresCaseAndKeepsEqualOnesInArrivalOrder) {
    ListItems items;
    EXPECT_EQ(items.add("banana", Sorted::Yes), 0u);
    EXPECT_EQ(items.add("Apple", Sorted::Yes), 0u);
    EXPECT_EQ(items.add("cherry", Sorted::Yes), 2u);
    EXPECT_EQ(items.add("apple", Sorted::Yes), 1u);
    EXPECT_EQ(items.at(0), "Apple");
    EXPECT_EQ(items.at(1), "apple");
    EXPECT_EQ(items.add("zz", Sorted::No), 4u);
}

TEST(ListItems, InsertAndErase) {
    ListItems items;
    items.add("a", Sorted::No);
    items.add("c", Sorted::No);
    EXPECT_EQ(items.insert(1, "b"), 1u);
    // -1 means append. Any other index outside the list is refused with a result that tests false.
    EXPECT_EQ(items.insert(-1, "d"), 3u);
    EXPECT_FALSE(items.insert(9, "x"));
    EXPECT_FALSE(items.insert(-2, "x"));
    EXPECT_TRUE(items.erase(0));
    // Three items are left after the first erase, so 3 is one past the last.
    EXPECT_FALSE(items.erase(3));
    ASSERT_EQ(items.count(), 3u);
    EXPECT_EQ(items.at(0), "b");
}

TEST(ListItems, PrefixSearchStartsAfterAndWraps) {
    ListItems items;
    for (const char* s : {"Belgique", "Brasil", "Canada", "\xD6sterreich", "bulgaria"}) {
        items.add(s, Sorted::No);
    }
    // The index is the item to start after, so -1 begins at the top. From 1 the search passes
    // "Canada" and "\xD6sterreich" before it finds "bulgaria" at 4.
    EXPECT_EQ(items.find_prefix("b", -1), 0u);
    EXPECT_EQ(items.find_prefix("b", 0), 1u);
    EXPECT_EQ(items.find_prefix("B", 1), 4u);
    EXPECT_EQ(items.find_prefix("b", 4), 0u) << "wraps round to the top";
    EXPECT_EQ(items.find_prefix("\xF6", -1), 3u) << "accented letters ignore case too";
    EXPECT_FALSE(items.find_prefix("x", -1));
}

TEST(AnsiUpper, AccentedLetters) {
    EXPECT_EQ(ansi_upper(0xE9), 0xC9); // e acute
    EXPECT_EQ(ansi_upper(0xFC), 0xDC); // u diaeresis
    EXPECT_EQ(ansi_upper(0xF7), 0xF7); // division sign stays
    EXPECT_EQ(ansi_upper(0xDF), 0xDF); // sharp s has no capital here
    // Its capital is not 0x20 below it as for the other accented letters here, so it needs a case
    // of its own.
    EXPECT_EQ(ansi_upper(0xFF), 0x9F);
}

} // namespace
} // namespace controls
