// Find first / next: which entries each attribute mask takes, "." and "..", patterns, the
// error codes, and both places where attributes can be kept.
#include "support/machine_fixture.h"

#include "win16/dos.h"

#include <map>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using dos::AttributeStore;
using dos::DosError;
using test_support::BareMachineFixture;

// Runs one search from findfirst through findnext until a non-zero code and returns the names in
// the order reported. *attribs, when wanted, grows in step with the names, so index i in both is
// the same entry. *first_rc receives findfirst's code alone, before the loop reuses rc.
std::vector<std::string> find_all(const char* pattern, unsigned mask, unsigned* first_rc = nullptr,
                                  std::vector<unsigned>* attribs = nullptr) {
    std::vector<std::string> names;
    dos::find_t found;
    unsigned rc = dos::findfirst(pattern, mask, &found);
    if (first_rc)
        *first_rc = rc;
    unsigned last = rc;
    while (rc == 0) {
        // The string takes its own copy here because findnext writes the next entry into the same
        // record.
        names.push_back(found.name);
        if (attribs)
            attribs->push_back(found.attrib);
        rc = dos::findnext(&found);
        last = rc;
    }
    // A search that found nothing may fail with another code, such as 3 for a missing folder, so
    // only one that reported an entry must end in 18. The other codes are left to the caller
    // through first_rc.
    if (!names.empty()) {
        EXPECT_EQ(last, 18u) << pattern; // the end of a search is "no more files"
    }
    return names;
}

using Names = std::vector<std::string>;

// Tries the real operation, since support depends on the file system under the temporary folder.
// The process id in the name keeps test processes running at the same time off each other's probe.
bool host_keeps_xattrs() {
    auto probe =
        std::filesystem::temp_directory_path() / ("qx-xattr-" + std::to_string(::getpid()));
    // The unnamed stream is destroyed at the end of this statement, so the file exists and is
    // closed before the attribute is set on it.
    std::ofstream(probe) << "x";
    // The 3 is the length of "0x2" without its terminating zero. Whatever makes the call fail
    // counts as no support.
    bool kept = ::setxattr(probe.c_str(), "user.DOSATTRIB", "0x2", 3, 0) == 0;
    std::filesystem::remove(probe);
    return kept;
}

// Every TEST_P below runs once for each attribute store against the same tree, so both stores must
// give identical results.
class FileSearch : public BareMachineFixture, public ::testing::WithParamInterface<AttributeStore> {
  protected:
    void SetUp() override {
        BareMachineFixture::SetUp();
        // Only the extended attribute runs depend on the host. A skip in SetUp returns at once and
        // keeps the test body from running.
        if (GetParam() == AttributeStore::ExtendedAttribute && !host_keeps_xattrs())
            GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
        put("C/WORK/NORMAL.TXT");
        put("C/WORK/RO.TXT");
        put("C/WORK/ARCH.TXT");
        put("C/WORK/HIDDEN.TXT");
        put("C/WORK/SYSTEM.SYS");
        put("C/WORK/NOEXT");
        put("C/WORK/This is a long name.txt"); // no 8.3 form: never reported
        folder("C/WORK/SUB");
        folder("C/WORK/RODIR");
        folder("C/WORK/HIDDIR");
        folder("C/WORK/ARCDIR");
        dos::FileSystemOptions options;
        options.attributes = GetParam();
        // A: is a drive without a disk and B: is not defined at all, which gives PatternsAndErrors
        // two different drive errors. The options passed here select the store under test.
        auto& fs = boot("A=floppy absent\nC=fixed\nD=cdrom\n", "6.22", options);
        namespace attr = dos::attr;
        ASSERT_EQ(fs.set_attributes("C:\\WORK\\RO.TXT", attr::read_only), DosError::None);
        ASSERT_EQ(fs.set_attributes("C:\\WORK\\ARCH.TXT", attr::archive), DosError::None);
        ASSERT_EQ(fs.set_attributes("C:\\WORK\\HIDDEN.TXT", attr::hidden), DosError::None);
        // Two bits make 0x24. Mask 0x04 still finds this file, which shows that the archive bit
        // does not have to be in the mask.
        ASSERT_EQ(fs.set_attributes("C:\\WORK\\SYSTEM.SYS", attr::system | attr::archive),
                  DosError::None);
        ASSERT_EQ(fs.set_attributes("C:\\WORK\\RODIR", attr::read_only), DosError::None);
        ASSERT_EQ(fs.set_attributes("C:\\WORK\\HIDDIR", attr::hidden), DosError::None);
        ASSERT_EQ(fs.set_attributes("C:\\WORK\\ARCDIR", attr::archive), DosError::None);
    }
};

TEST_P(FileSearch, EachMaskTakesItsEntries) {
    struct Case {
        unsigned mask;
        Names names;
    };
    // An entry is taken when its hidden, system and folder bits are all in the mask; read-only and
    // archive bits shut nothing out. HIDDIR, with 0x12, is therefore missing under 0x10 and under
    // 0x02 but present under 0x16. The comparison includes order, so the lists must stay sorted by
    // name.
    const Case cases[] = {
        {0x00, {"ARCH.TXT", "NOEXT", "NORMAL.TXT", "RO.TXT"}},
        {0x01, {"ARCH.TXT", "NOEXT", "NORMAL.TXT", "RO.TXT"}},
        {0x20, {"ARCH.TXT", "NOEXT", "NORMAL.TXT", "RO.TXT"}},
        {0x10, {".", "..", "ARCDIR", "ARCH.TXT", "NOEXT", "NORMAL.TXT", "RO.TXT", "RODIR", "SUB"}},
        {0x31, {".", "..", "ARCDIR", "ARCH.TXT", "NOEXT", "NORMAL.TXT", "RO.TXT", "RODIR", "SUB"}},
        {0x02, {"ARCH.TXT", "HIDDEN.TXT", "NOEXT", "NORMAL.TXT", "RO.TXT"}},
        {0x04, {"ARCH.TXT", "NOEXT", "NORMAL.TXT", "RO.TXT", "SYSTEM.SYS"}},
        {0x16,
         {".", "..", "ARCDIR", "ARCH.TXT", "HIDDEN.TXT", "HIDDIR", "NOEXT", "NORMAL.TXT", "RO.TXT",
          "RODIR", "SUB", "SYSTEM.SYS"}},
        {0x08, {}}, // volume labels: there are none
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_all("C:\\WORK\\*.*", c.mask), c.names) << "mask " << c.mask;
}

TEST_P(FileSearch, AttributesAsReported) {
    std::vector<unsigned> attribs;
    // 0x37 is every attribute bit except the volume label's 0x08, so no entry of the folder is
    // held back by its attributes.
    Names names = find_all("C:\\WORK\\*.*", 0x37, nullptr, &attribs);
    std::map<std::string, unsigned> by_name;
    for (size_t i = 0; i < names.size(); ++i)
        by_name[names[i]] = attribs[i];
    EXPECT_EQ(by_name["."], 0x10u);
    EXPECT_EQ(by_name[".."], 0x10u);
    EXPECT_EQ(by_name["SUB"], 0x10u); // exactly the folder bit: the tree walk enters it
    EXPECT_EQ(by_name["RODIR"], 0x11u);
    EXPECT_EQ(by_name["HIDDIR"], 0x12u);
    EXPECT_EQ(by_name["ARCDIR"], 0x30u);
    EXPECT_EQ(by_name["RO.TXT"], 0x01u);
    EXPECT_EQ(by_name["ARCH.TXT"], 0x20u);
    EXPECT_EQ(by_name["HIDDEN.TXT"], 0x02u);
    EXPECT_EQ(by_name["SYSTEM.SYS"], 0x24u);
    EXPECT_EQ(by_name["NORMAL.TXT"], 0x00u);
}

TEST_P(FileSearch, PatternsAndErrors) {
    struct Case {
        const char* pattern;
        unsigned mask;
        unsigned first_rc;
        Names names;
    };
    // With mask 0 the empty SUB yields nothing, as "." and ".." carry the folder bit; 0x10 brings
    // them in. Code 2 means no match in an existing folder, 3 a path that is missing or runs
    // through a file, 15 an undefined drive and 21 a drive that is not ready.
    const Case cases[] = {
        {"C:\\WORK\\*.TXT", 0, 0, {"ARCH.TXT", "NORMAL.TXT", "RO.TXT"}},
        {"c:\\work\\n*.*", 0, 0, {"NOEXT", "NORMAL.TXT"}},
        {"C:\\WORK\\*", 0, 0, {"NOEXT"}}, // "*" alone: names without an extension
        {"C:\\WORK\\??.TXT", 0, 0, {"RO.TXT"}},
        {"C:\\WORK\\NORMAL.TXT", 0, 0, {"NORMAL.TXT"}},
        {"C:\\WORK\\SUB\\*.*", 0, 18 /*unused*/, {}},
        {"C:\\WORK\\SUB\\*.*", 0x10, 0, {".", ".."}},
        {"C:\\*.*", 0x10, 0, {"WORK"}}, // no "." and ".." in a root
        {"C:\\WORK\\*.DOC", 0, 2, {}},
        {"C:\\NOWHERE\\*.*", 0, 3, {}},
        {"C:\\WORK\\NORMAL.TXT\\*.*", 0, 3, {}},
        {"B:\\*.*", 0, 15, {}},
        {"A:\\*.*", 0, 21, {}},
    };
    for (const auto& c : cases) {
        unsigned rc = 99;
        Names names = find_all(c.pattern, c.mask, &rc);
        EXPECT_EQ(names, c.names) << c.pattern;
        // first_rc counts only in rows that expect no names. A row with 18 there accepts any
        // non-zero code, through the check below.
        if (c.names.empty() && c.first_rc != 18) {
            EXPECT_EQ(rc, c.first_rc) << c.pattern;
        }
        if (c.names.empty()) {
            EXPECT_NE(rc, 0u) << c.pattern;
        }
    }
    // A zeroed record that no findfirst has filled reports the end of a search.
    dos::find_t blank{};
    EXPECT_EQ(dos::findnext(&blank), 18u);
}

// Emptying a folder deletes entries while its search is open: the search goes on with the
// rest, and what has gone is not reported.
TEST_P(FileSearch, EntriesRemovedDuringASearchArePassedOver) {
    dos::find_t found;
    ASSERT_EQ(dos::findfirst("C:\\WORK\\*.*", 0, &found), 0u);
    EXPECT_STREQ(found.name, "ARCH.TXT");
    // NOEXT is still ahead of the search and ARCH.TXT is the entry just reported. Removing either
    // must not make the search skip NORMAL.TXT.
    ASSERT_EQ(dos::unlink("C:\\WORK\\NOEXT"), 0);
    ASSERT_EQ(dos::unlink("C:\\WORK\\ARCH.TXT"), 0);
    Names rest;
    while (dos::findnext(&found) == 0)
        rest.push_back(found.name);
    EXPECT_EQ(rest, (Names{"NORMAL.TXT", "RO.TXT"}));
}

// Nested searches keep their own places, as a tree walk needs.
TEST_P(FileSearch, NestedSearchesAreIndependent) {
    put("C/WORK/SUB/INNER.TXT");
    dos::find_t outer;
    dos::find_t inner;
    ASSERT_EQ(dos::findfirst("C:\\WORK\\*.*", 0x10, &outer), 0u);
    Names names;
    do {
        names.push_back(outer.name);
        // The inner search runs to its end between two steps of the outer one. If they shared a
        // position, the outer search would lose its place and the count at the end would not be 9,
        // the number of entries mask 0x10 takes.
        if (std::string(outer.name) == "SUB") {
            ASSERT_EQ(dos::findfirst("C:\\WORK\\SUB\\*.*", 0, &inner), 0u);
            EXPECT_STREQ(inner.name, "INNER.TXT");
            EXPECT_EQ(inner.size, 4u);
            EXPECT_EQ(dos::findnext(&inner), 18u);
        }
    } while (dos::findnext(&outer) == 0);
    EXPECT_EQ(names.size(), 9u);
}

INSTANTIATE_TEST_SUITE_P(BothStores, FileSearch,
                         ::testing::Values(AttributeStore::ExtendedAttribute,
                                           AttributeStore::SideFile),
                         [](const auto& info) {
                             // The generated text becomes part of each test's name, where
                             // googletest accepts only letters, digits and underscores.
                             return info.param == AttributeStore::SideFile
                                        ? std::string("SideFile")
                                        : std::string("ExtendedAttribute");
                         });

// The side file follows renames and deletions, and lives outside the drive folders.
class SideFileAttributes : public BareMachineFixture {};

TEST_F(SideFileAttributes, FollowRenamesAndDeletes) {
    put("C/DIR/A.TXT");
    dos::FileSystemOptions options;
    options.attributes = AttributeStore::SideFile;
    auto& fs = boot("C=fixed\n", "6.22", options);
    ASSERT_EQ(fs.set_attributes("C:\\DIR\\A.TXT", dos::attr::hidden), DosError::None);
    // The folder is renamed, not the file that has the attribute, so the entries of everything
    // beneath it have to move to the new path.
    ASSERT_EQ(fs.rename("C:\\DIR", "C:\\MOVED"), DosError::None);
    EXPECT_EQ(fs.stat("C:\\MOVED\\A.TXT", nullptr)->attributes, dos::attr::hidden);
    EXPECT_TRUE(host_exists(".dosattrib/C"));
    // The listing shows that the side file, kept under .dosattrib by drive letter, does not turn
    // up among the drive's own entries.
    EXPECT_EQ(listing("C"), Names{"MOVED"});
    // The state survives a new session on the same
    auto& again = boot("C=fixed\n", "6.22", options);
    EXPECT_EQ(again.stat("C:\\MOVED\\A.TXT", nullptr)->attributes, dos::attr::hidden);
    ASSERT_EQ(again.set_attributes("C:\\MOVED\\A.TXT", 0), DosError::None);
    ASSERT_EQ(again.remove_file("C:\\MOVED\\A.TXT"), DosError::None);
    // With the attributes cleared and the file deleted, no entry may stay behind that a later file
    // of the same name could pick up.
    EXPECT_EQ(get(".dosattrib/C"), "");
}

} // namespace
