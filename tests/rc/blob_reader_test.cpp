// The readers refuse damaged data instead of reading past it.
#include "rc/accelerator_table.h"
#include "rc/dialog_template.h"
#include "rc/format/resource_id.h"
#include "rc/icon_image.h"
#include "rc/menu_template.h"
#include "rc/resource_table.h"
#include "sample_blob.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rc::ResourceId;

TEST(BlobReader, EveryTruncationOfTheBlobIsRefused) {
    auto blob = rc_test::sample_blob();
    // The whole blob must parse first; otherwise the refusals below would prove nothing about the
    // cuts. The lengths run from 0, the empty blob, to one byte short of the full size.
    ASSERT_TRUE(rc::ResourceTable::parse(blob));
    for (size_t length = 0; length < blob.size(); ++length)
        EXPECT_FALSE(rc::ResourceTable::parse(blob.first(length))) << length;
}

TEST(BlobReader, EveryTruncationOfEachResourceIsRefused) {
    auto table = rc::ResourceTable::parse(rc_test::sample_blob());
    ASSERT_TRUE(table);
    int checked = 0;
    for (const auto& resource : table->resources()) {
        // The types are told apart by number below, so a resource with a named type is left out
        // before its number is asked for.
        if (!resource.type.is_number())
            continue;
        // Picks the reader by the Win16 resource type: 3 is an icon image, 4 a menu, 5 a dialog
        // and 9 an accelerator table.
        auto parses = [&](std::span<const uint8_t> data) -> bool {
            switch (resource.type.number()) {
            case 3:
                return rc::IconImage::parse(data).has_value();
            case 4:
                return rc::MenuTemplate::parse(data).has_value();
            case 5:
                return rc::DialogTemplate::parse(data).has_value();
            case 9:
                return rc::AcceleratorTable::parse(data).has_value();
            }
            return true;
        };
        int type = resource.type.number();
        // Must let through just the types that the lambda has a reader for. For another type it
        // answers true whatever the data, and the loop over the cuts would fail.
        if (type != 3 && type != 4 && type != 5 && type != 9)
            continue;
        ++checked;
        EXPECT_TRUE(parses(resource.data)) << resource.name.to_string();
        for (size_t length = 0; length < resource.data.size(); ++length)
            EXPECT_FALSE(parses(resource.data.first(length)))
                << resource.name.to_string() << " cut to " << length;
        std::vector<uint8_t> longer(resource.data.begin(), resource.data.end());
        // A reader has to use up its data exactly, so even a single zero byte at the end is
        // refused.
        longer.push_back(0);
        EXPECT_FALSE(parses(longer)) << resource.name.to_string() << " with a byte too many";
    }
    // Guards against a loop that skipped everything and passed. The number follows the sample blob
    // and changes with the resources in it.
    EXPECT_EQ(checked, 5) << "two dialogs, a menu, accelerators and an icon";
}

TEST(BlobReader, WrongMagicOrVersionAndDuplicatesAreRefused) {
    auto blob = rc_test::sample_blob();
    std::vector<uint8_t> bad(blob.begin(), blob.end());
    bad[0] = 'X';
    EXPECT_FALSE(rc::ResourceTable::parse(bad));
    // Restores the first byte, so that the version in byte 4 is the one thing wrong in the second
    // check.
    bad.assign(blob.begin(), blob.end());
    bad[4] = 2;
    EXPECT_FALSE(rc::ResourceTable::parse(bad));

    // Two entries of type 1, name 1: a blob no compiler run writes.
    std::vector<uint8_t> twice = {'Q', 'X', 'R', 'C', 1, 0, 0, 0, 2, 0, 0, 0};
    // The same entry goes in twice, so both have the same type and name.
    for (int i = 0; i < 2; ++i)
        twice.insert(twice.end(), {1, 1, 0, 1, 1, 0, 0, 0, 0, 0});
    EXPECT_FALSE(rc::ResourceTable::parse(twice));
}

TEST(BlobReader, ResourceIdsOrderNumbersFirstAndNamesWithoutCase) {
    EXPECT_EQ(ResourceId(std::string("MainMenu")), ResourceId(std::string("MAINMENU")));
    EXPECT_NE(ResourceId(std::string("MainMenu")), ResourceId(std::string("MainMenu2")));
    // 65535 is the largest number a 16-bit id can hold, and it still sorts before a name.
    EXPECT_LT(ResourceId(65535), ResourceId(std::string("A")));
    // Win16 passes a numeric id as a pointer with a small value, so this pointer is the number 7
    // and is not read as text.
    EXPECT_EQ(ResourceId::from_win16(reinterpret_cast<const char*>(uintptr_t{7})), ResourceId(7));
    EXPECT_EQ(ResourceId::from_win16("#268"), ResourceId(268));
    // Text after # becomes a number only if it is all digits and fits 16 bits: 268 does, 99999 is
    // above 65535, and 12a has a letter. The last two stay names, with the # kept.
    EXPECT_EQ(ResourceId::from_win16("#99999"), ResourceId(std::string("#99999")));
    EXPECT_EQ(ResourceId::from_win16("#12a"), ResourceId(std::string("#12a")));
}

} // namespace
