/*
 * Checks the global atom calls: names shared between callers and counted, integer atoms that stand
 * for their own number, and the limits on names and buffers. The calls take no kernel argument, so
 * the fixture's scope makes its kernel the current one. Each test has a kernel of its own and
 * starts with an empty table.
 */
#include "kernel/kernel.h"
#include "win16/kernel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AtomTest : public ::testing::Test {
  protected:
    // The size told to the call can be smaller than the buffer, to test cutting. The returned
    // length must match the text, so an unknown atom gives 0 and "".
    std::string name_of(ATOM atom, int size = 64) {
        char buffer[300] = {};
        UINT length = GlobalGetAtomName(atom, buffer, size);
        EXPECT_EQ(length, std::string(buffer).size());
        return buffer;
    }
    kernel::Kernel m_kernel;
    kernel::KernelScope m_scope{m_kernel};
};

TEST_F(AtomTest, StringAtomsAreSharedWithoutRegardToCase) {
    ATOM progman = GlobalAddAtom("PROGMAN");
    // String atoms start at 0xC000; the numbers below are integer atoms.
    EXPECT_GE(progman, 0xC000);
    EXPECT_EQ(GlobalAddAtom("progman"), progman);
    EXPECT_EQ(GlobalFindAtom("ProgMan"), progman);
    EXPECT_EQ(name_of(progman), "PROGMAN"); // the first spelling stays
    ATOM other = GlobalAddAtom("Other");
    EXPECT_NE(other, progman);
    EXPECT_EQ(GlobalFindAtom("Missing"), 0);
    // ANSI letters fold too.
    ATOM accented = GlobalAddAtom("\xE9t\xE9");
    EXPECT_EQ(GlobalFindAtom("\xC9T\xC9"), accented);
}

TEST_F(AtomTest, EachAddNeedsADelete) {
    ATOM a1 = GlobalAddAtom("PROGMAN");
    ATOM a2 = GlobalAddAtom("PROGMAN");
    // The two adds count 2, so the first delete leaves the name in place and the second removes
    // it. Success is 0, failure the atom itself.
    EXPECT_EQ(GlobalDeleteAtom(a1), 0);
    EXPECT_EQ(GlobalFindAtom("PROGMAN"), a2);
    EXPECT_EQ(GlobalDeleteAtom(a2), 0);
    EXPECT_EQ(GlobalFindAtom("PROGMAN"), 0);
    EXPECT_EQ(GlobalDeleteAtom(a2), a2) << "a deleted atom cannot be deleted again";
    EXPECT_EQ(name_of(a2), "");
    // The number is not handed at once to another string.
    EXPECT_NE(GlobalAddAtom("Next"), a1);
}

TEST_F(AtomTest, IntegerAtoms) {
    EXPECT_EQ(GlobalAddAtom("#123"), 123);
    EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(456)), 456);
    EXPECT_EQ(GlobalFindAtom(MAKEINTATOM(456)), 456);
    EXPECT_EQ(name_of(123), "#123");
    EXPECT_EQ(GlobalDeleteAtom(123), 0);
    EXPECT_EQ(GlobalAddAtom("#0"), 0);
    // 49152 is 0xC000, the first number past the integer atoms.
    EXPECT_EQ(GlobalAddAtom("#49152"), 0);
    EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(0xC000)), 0);
    // "#" without a number is an ordinary string.
    EXPECT_GE(GlobalAddAtom("#abc"), 0xC000);
}

TEST_F(AtomTest, NamesAndBuffers) {
    EXPECT_EQ(GlobalAddAtom(""), 0);
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
    ATOM longest = GlobalAddAtom(std::string(255, 'x').c_str());
    EXPECT_NE(longest, 0);
    EXPECT_EQ(name_of(longest, 300), std::string(255, 'x'));
    // Size 4 has room for three characters and the closing null; the length returned is 3.
    EXPECT_EQ(name_of(longest, 4), "xxx");
    char untouched = '#';
    EXPECT_EQ(GlobalGetAtomName(longest, &untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
}

TEST(AtomWithoutKernel, CallsFailQuietly) {
    EXPECT_EQ(GlobalAddAtom("X"), 0);
    EXPECT_EQ(GlobalDeleteAtom(0xC000), 0xC000);
}

} // namespace
