// Files made or emptied for writing: written beside their place, put there at close or when
// their folder is used, given up by discard; what the image holds at each point, as mtools
// and fsck.fat see it.
#include "fat_tools.h"

#include <gtest/gtest.h>

namespace {

using dos::DosError;
using dos::fat::FileId;
using fattest::ImageFolder;
using fattest::Mounted;

FileId open_for(dos::fat::Volume& volume, std::string_view path, dos::Creation creation,
                dos::Access access = dos::Access::Write) {
    dos::OpenRequest request;
    request.access = access;
    request.creation = creation;
    DosError error;
    const FileId file = volume.open(path, request, &error);
    EXPECT_NE(file, 0u) << path << ": error " << dos::to_int(error);
    return file;
}

// "DIR\\NAME" as mtools writes it.
std::string tool_path(std::string_view path) {
    std::string text = "/" + std::string(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

void write_text(dos::fat::Volume& volume, FileId file, std::string_view text) {
    DosError error;
    EXPECT_EQ(volume.write(file, text.data(), text.size(), &error),
              static_cast<int64_t>(text.size()));
}

class WrittenFile : public ::testing::Test {
  protected:
    void SetUp() override {
        m_image = m_folder.make_image("disk.img", 1440);
        m_folder.make_folder(m_image, "/DIR");
        m_folder.put(m_image, "/DIR/OLD.TXT", m_old);
    }

    ImageFolder m_folder;
    std::string m_image;
    const std::string m_old = fattest::pattern(3000, 1);
    const std::string m_new = fattest::pattern(5000, 2);
};

// Until its handle is closed the image knows nothing of a new file, and an emptied one still
// has its old content there; both images are clean for fsck.fat meanwhile.
TEST_F(WrittenFile, TheImageChangesOnlyAtClose) {
    Mounted volume(m_image);
    ASSERT_TRUE(volume);
    const uint16_t free_before = volume->free_space().avail_clusters;
    const FileId made = open_for(*volume, "DIR\\NEW.TXT", dos::Creation::CreateNew);
    const FileId emptied = open_for(*volume, "DIR\\OLD.TXT", dos::Creation::CreateOrTruncate);
    // Opening OLD.TXT used the folder, which put NEW.TXT in place, empty: write it after.
    write_text(*volume, emptied, m_new);
    // The emptied file's six clusters are free at once, as DOS reports them.
    EXPECT_EQ(volume->free_space().avail_clusters, free_before + 6 - 10);

    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/OLD.TXT"), m_old);
    EXPECT_TRUE(fattest::fsck_clean(m_image));
    EXPECT_EQ(volume->close(emptied), DosError::None);
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/OLD.TXT"), m_new);
    EXPECT_EQ(volume->close(made), DosError::None);
    volume.unmount();
    EXPECT_TRUE(fattest::fsck_clean(m_image));
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/NEW.TXT"), "");
}

TEST_F(WrittenFile, ANewFileAppearsAtClose) {
    Mounted volume(m_image);
    ASSERT_TRUE(volume);
    const FileId made = open_for(*volume, "NEW.TXT", dos::Creation::CreateOrTruncate);
    write_text(*volume, made, m_new);
    EXPECT_EQ(fattest::tool_read(m_image, "/NEW.TXT"), std::nullopt);
    EXPECT_TRUE(fattest::fsck_clean(m_image));
    EXPECT_EQ(volume->close(made), DosError::None);
    EXPECT_EQ(fattest::tool_read(m_image, "/NEW.TXT"), m_new);
    EXPECT_TRUE(fattest::fsck_clean(m_image));
}

// Any other use of the file's folder puts it in place first, as it stands; its handle then
// writes the file itself. A use of another folder leaves it where it is.
TEST_F(WrittenFile, UsingTheFolderPutsItInPlace) {
    Mounted volume(m_image);
    ASSERT_TRUE(volume);
    const FileId file = open_for(*volume, "DIR\\NEW.TXT", dos::Creation::CreateNew);
    write_text(*volume, file, "first ");
    dos::EntryInfo info;
    EXPECT_EQ(volume->stat("OTHER", &info), DosError::FileNotFound);
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/NEW.TXT"), std::nullopt);

    std::vector<dos::EntryInfo> entries;
    ASSERT_EQ(volume->list("DIR", &entries), DosError::None);
    bool listed = false;
    for (const dos::EntryInfo& entry : entries)
        listed = listed || (entry.name == "NEW.TXT" && entry.size == 6);
    EXPECT_TRUE(listed);
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/NEW.TXT"), "first ");
    write_text(*volume, file, "second");
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/NEW.TXT"), "first second");
    EXPECT_EQ(volume->close(file), DosError::None);
    volume.unmount();
    EXPECT_TRUE(fattest::fsck_clean(m_image));
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/NEW.TXT"), "first second");
}

// Discard leaves no file where the open made one, and the old content where it emptied one,
// whether or not the folder's use put the new file in place meanwhile.
TEST_F(WrittenFile, DiscardGivesItUp) {
    struct Case {
        const char* what;
        const char* path;
        bool placed_early;
        std::optional<std::string> left; // what the image holds afterwards
    };
    const Case cases[] = {
        {"a made file", "DIR\\NEW.TXT", false, std::nullopt},
        {"a made file in place", "DIR\\NEW.TXT", true, std::nullopt},
        {"an emptied file", "DIR\\OLD.TXT", false, m_old},
        {"an emptied file in place", "DIR\\OLD.TXT", true, m_old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetUp());
        Mounted volume(m_image);
        ASSERT_TRUE(volume);
        ASSERT_EQ(volume->set_attributes("DIR\\OLD.TXT", dos::attr::hidden), DosError::None);
        const uint16_t free_before = volume->free_space().avail_clusters;
        const FileId file = open_for(*volume, c.path, dos::Creation::CreateOrTruncate);
        write_text(*volume, file, m_new);
        if (c.placed_early) {
            std::vector<dos::EntryInfo> entries;
            ASSERT_EQ(volume->list("DIR", &entries), DosError::None);
            EXPECT_EQ(fattest::tool_read(m_image, tool_path(c.path)), m_new);
        }
        EXPECT_EQ(volume->discard(file), DosError::None);
        EXPECT_EQ(volume->free_space().avail_clusters, free_before);
        volume.unmount();
        EXPECT_TRUE(fattest::fsck_clean(m_image));
        EXPECT_EQ(fattest::tool_read(m_image, tool_path(c.path)), c.left);
        const fattest::ToolRun attributes = fattest::run_tool(
            "MTOOLS_SKIP_CHECK=1 mattrib -i " + fattest::shell_word(m_image) + " ::/DIR/OLD.TXT");
        EXPECT_NE(attributes.output.find("H"), std::string::npos) << attributes.output;
    }
}

// A file written in place, or one another open shares, cannot be taken back: discard closes
// the handle and says so; a handle that wrote nothing gives nothing up.
TEST_F(WrittenFile, WhatCannotBeTakenBack) {
    Mounted volume(m_image);
    ASSERT_TRUE(volume);
    FileId file =
        open_for(*volume, "DIR\\OLD.TXT", dos::Creation::OpenExisting, dos::Access::ReadWrite);
    write_text(*volume, file, "in place");
    EXPECT_EQ(volume->discard(file), DosError::AccessDenied);
    file = open_for(*volume, "DIR\\OLD.TXT", dos::Creation::OpenExisting);
    EXPECT_EQ(volume->discard(file), DosError::None);

    const FileId writer = open_for(*volume, "DIR\\NEW.TXT", dos::Creation::CreateNew);
    write_text(*volume, writer, "shared");
    const FileId reader =
        open_for(*volume, "DIR\\NEW.TXT", dos::Creation::OpenExisting, dos::Access::Read);
    char bytes[16] = {};
    DosError error;
    EXPECT_EQ(volume->read(reader, bytes, sizeof bytes, &error), 6);
    write_text(*volume, writer, " more");
    EXPECT_EQ(volume->read(reader, bytes, sizeof bytes, &error), 5);
    EXPECT_EQ(volume->discard(writer), DosError::AccessDenied);

    // Emptied while another handle has it open, a file is emptied in place, for good.
    const FileId emptier = open_for(*volume, "DIR\\NEW.TXT", dos::Creation::TruncateExisting);
    EXPECT_EQ(volume->length(reader, &error), 0);
    EXPECT_EQ(volume->discard(emptier), DosError::AccessDenied);
    EXPECT_EQ(volume->close(reader), DosError::None);
    volume.unmount();
    EXPECT_TRUE(fattest::fsck_clean(m_image));
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/NEW.TXT"), "");
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/OLD.TXT"), "in place" + m_old.substr(8));
}

// A file rewritten whole on a disk without room for both contents still fits, as it does in
// DOS: the old content is given up when its clusters are needed, and cannot come back then.
TEST_F(WrittenFile, ADiskTooFullForBothContents) {
    const std::string image = m_folder.make_image("small.img", 360); // 354 clusters of 1 KB
    const std::string old_content = fattest::pattern(300 * 1024, 3);
    const std::string new_content = fattest::pattern(320 * 1024, 4);
    for (bool discarding : {false, true}) {
        SCOPED_TRACE(discarding ? "discarded" : "closed");
        m_folder.make_image("small.img", 360);
        {
            Mounted volume(image);
            ASSERT_TRUE(volume);
            ASSERT_EQ(fattest::write_whole(*volume, "BIG.DAT", old_content), DosError::None);
            const FileId file = open_for(*volume, "BIG.DAT", dos::Creation::CreateOrTruncate);
            EXPECT_EQ(volume->free_space().avail_clusters, 354);
            write_text(*volume, file, new_content);
            EXPECT_EQ(volume->free_space().avail_clusters, 354 - 320);
            EXPECT_EQ(discarding ? volume->discard(file) : volume->close(file),
                      discarding ? DosError::AccessDenied : DosError::None);
        }
        EXPECT_TRUE(fattest::fsck_clean(image));
        EXPECT_EQ(fattest::tool_read(image, "/BIG.DAT"), discarding ? "" : new_content);
    }
}

// A handle that cannot write makes its file at once; the end of the volume puts every file
// still open in place.
TEST_F(WrittenFile, ReadOnlyOpensAndTheVolumesEnd) {
    {
        Mounted volume(m_image);
        ASSERT_TRUE(volume);
        const FileId reader =
            open_for(*volume, "DIR\\EMPTY.TXT", dos::Creation::OpenOrCreate, dos::Access::Read);
        EXPECT_EQ(fattest::tool_read(m_image, "/DIR/EMPTY.TXT"), "");
        EXPECT_EQ(volume->discard(reader), DosError::None);
        EXPECT_EQ(fattest::tool_read(m_image, "/DIR/EMPTY.TXT"), std::nullopt);
        const FileId left_open = open_for(*volume, "DIR\\LEFT.TXT", dos::Creation::CreateNew);
        write_text(*volume, left_open, "left open");
    }
    EXPECT_TRUE(fattest::fsck_clean(m_image));
    EXPECT_EQ(fattest::tool_read(m_image, "/DIR/LEFT.TXT"), "left open");
}

} // namespace
