/*
 * Checks that a new token is 32 lower-case hex digits and that fifty in a row are all different,
 * and that the comparison accepts identical text but not empty, shorter, longer or altered text.
 */
#include "display/access_token.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(AccessToken, Is128BitsOfHexAndDiffersEachTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string token = display::make_access_token();
        ASSERT_EQ(token.size(), 32u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(AccessToken, MatchesOnlyTheSameText) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(display::same_token(token, token));
    EXPECT_FALSE(display::same_token("", token));
    EXPECT_FALSE(display::same_token(token.substr(0, 31), token));
    EXPECT_FALSE(display::same_token(token + "0", token));
    // Same length, with only the first character changed here and only the last below, so a
    // comparison that skips either end fails.
    EXPECT_FALSE(display::same_token("1123456789abcdef0123456789abcdef", token)) << "first";
    EXPECT_FALSE(display::same_token("0123456789abcdef0123456789abcdee", token)) << "last";
}

} // namespace
