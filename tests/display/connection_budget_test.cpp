// How the page's server shares its connections out between those that have shown the token
// and those that have not.
#include "display/connection_budget.h"

#include <gtest/gtest.h>

namespace {

using display::ConnectionBudget;

TEST(ConnectionBudget, TheOldestUnverifiedGoesWhenOneMoreComes) {
    ConnectionBudget budget({3, 2});
    for (ConnectionBudget::Id id = 1; id <= 3; ++id)
        EXPECT_EQ(budget.admit(id), std::nullopt) << id;
    EXPECT_EQ(budget.admit(4), 1u);
    ASSERT_TRUE(budget.verify(2)); // 2 shows the token: it no longer counts with the others
    EXPECT_EQ(budget.admit(5), std::nullopt);
    EXPECT_EQ(budget.admit(6), 3u) << "2 is verified and out of reach";
    EXPECT_EQ(budget.unverified_count(), 3u);
    budget.release(4);
    EXPECT_EQ(budget.admit(7), std::nullopt) << "a released one frees its place";
}

TEST(ConnectionBudget, VerifiedConnectionsHaveALimitOfTheirOwn) {
    ConnectionBudget budget({10, 2});
    for (ConnectionBudget::Id id = 1; id <= 3; ++id)
        budget.admit(id);
    EXPECT_TRUE(budget.verify(1));
    EXPECT_TRUE(budget.verify(1)) << "verifying again changes nothing";
    EXPECT_TRUE(budget.verify(2));
    EXPECT_FALSE(budget.verify(3));
    EXPECT_FALSE(budget.verified(3)) << "it stays unverified, to be answered and closed";
    budget.release(1);
    EXPECT_TRUE(budget.verify(3));
    EXPECT_EQ(budget.verified_count(), 2u);
}

} // namespace
