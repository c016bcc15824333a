/*
 * Checks the CD image the launcher carries with it, file by file, in the form its readers expect.
 * Each content test fetches a file through cd_file, which returns a copy of the bytes or nothing,
 * and asserts that it was found before dereferencing it. Text files are then split by crlf_lines
 * or cut at fixed positions, while the picture is read as little-endian numbers. The last test
 * walks the names instead of the contents. The tests share no state, so they can run in any order.
 */
#include "app/bundled_cd.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char above 0x7F can be.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A file of the image by its DOS path ("FREE\\PC\\README.WRI"), matched as DOS would, ignoring
// case.
std::optional<std::string> cd_file(std::string_view dos_path) {
    // Both sides of the comparison go through upper, so "install.ini" and "INSTALL.INI" find the
    // same entry.
    std::string wanted = upper(dos_path);
    for (char& c : wanted)
        if (c == '\\')
            c = '/';
    // One leading separator is dropped because the image's paths are relative: "\\QLX.EXE" from
    // INSTALL.INF becomes "QLX.EXE". The empty check must come before the index.
    if (!wanted.empty() && wanted[0] == '/')
        wanted.erase(0, 1);
    // A linear search, first match wins. The copy is made with an explicit size, so zero bytes in
    // binary files such as the bitmap survive.
    for (const auto& file : launcher::bundled_cd())
        if (upper(file.path) == wanted)
            return std::string(reinterpret_cast<const char*>(file.data.data()), file.data.size());
    return std::nullopt;
}

// Splits at CR LF and treats it as a terminator, not a separator: "a\r\n\r\n" gives "a" and "". A
// last line without its CR LF is left out of the result and fails the test through the check on
// begin.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    EXPECT_EQ(begin, text.size()) << "text after the last CR LF";
    return lines;
}

TEST(BundledCd, InstallIniHoldsTheTwelveStringsWithTheFixedGroupName) {
    auto ini = cd_file("install.ini");
    ASSERT_TRUE(ini);
    const std::vector<std::string> expected = {
        "Install",
        "Korvu Systems Inc.",
        "Korvu Systems Incorporated",
        "Korvu",
        "Install",
        "Install Korvu CD",
        "QLX4.INI",
        "QLX.EXE",
        "C:\\QLX4\\",
        "Quillex", // the utility re-creates a group of this fixed name
        "Korvu Purchaser",
        "Quillex"};
    EXPECT_EQ(crlf_lines(*ini), expected);
}

// Read the way the installer reads it: the first 32 characters, the version from position 9,
// then the application number from positions 6 to 8.
TEST(BundledCd, DiskIdNamesApplication33Version410) {
    auto disk_id = cd_file("DISK_ID");
    ASSERT_TRUE(disk_id);
    // substr shortens itself for a file under 32 characters, so the size is checked next:
    // positions 9 to 11 must exist for the version.
    std::string head = disk_id->substr(0, 32);
    ASSERT_GE(head.size(), 12u);
    EXPECT_EQ(head.substr(6, 3), "033");
    EXPECT_EQ(std::atoi(head.c_str() + 9), 410);
    // Cut after position 8, or atoi could run on into the version: "033410" would give 33410
    // instead of 33. The leading zero does not make it octal, as atoi reads decimal.
    head.resize(9);
    EXPECT_EQ(std::atoi(head.c_str() + 6), 33);
}

TEST(BundledCd, InstallInfListsTheGroupItemsThenAnEmptyLine) {
    auto inf = cd_file("INSTALL.INF");
    ASSERT_TRUE(inf);
    const std::vector<std::string> expected = {"\\FREE\\PC\\README.WRI",
                                               "Instructions",
                                               "\\QLX.EXE",
                                               "Korvu Purchaser",
                                               "\\FREE\\PC\\BROWSER\\BROWSER.EXE",
                                               "Korvu Type Browser",
                                               "\\KESTRIM.EXE",
                                               "Backup or Remove QLX",
                                               ""};
    auto lines = crlf_lines(*inf);
    EXPECT_EQ(lines, expected);
    // Lines come in pairs, path then title, so i takes 0, 2, 4 and 6 and stops before the closing
    // empty line at 8. Writing i + 1 < size avoids the wrap that size - 1 would have on an empty
    // list.
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        EXPECT_TRUE(cd_file(lines[i])) << lines[i] << " is listed but not on the CD";
}

TEST(BundledCd, ProgramFilesNameTheirModules) {
    const std::pair<std::string_view, std::string_view> programs[] = {
        {"INSTALL.EXE", "INSTALL"},
        {"KESTRIM.EXE", "KESTRIM"},
        {"QLX.EXE", "QLX"},
        {"FREE\\PC\\BROWSER\\BROWSER.EXE", "BROWSER"},
        {"FREE\\PC\\FOLIREAD\\DISK1\\SETUP.EXE", "READERSETUP"},
    };
    for (const auto& [path, module] : programs) {
        auto file = cd_file(path);
        ASSERT_TRUE(file) << path;
        // Without a line feed, find gives npos and the whole file counts as the first line.
        std::string first_line = file->substr(0, file->find('\n'));
        if (!first_line.empty() && first_line.back() == '\r')
            first_line.pop_back();
        EXPECT_EQ(first_line, "QUILLEX PROGRAM " + std::string(module)) << path;
    }
}

// The installer copies the description into the working directory, and a backup of that
// directory must still fit on a 1.44 MB floppy.
TEST(BundledCd, DescriptionFileIsSubstantialButLeavesRoomOnAFloppy) {
    auto description = cd_file("cdr0m.des");
    ASSERT_TRUE(description);
    EXPECT_GT(description->size(), 200u * 1024);
    EXPECT_LT(description->size(), 1024u * 1024);
}

// The language page draws it through the bitmap library, which takes a Windows bitmap file.
TEST(BundledCd, SplashPictureIsAPalettisedBitmap) {
    auto bmp = cd_file("visuals\\QLXSPL_C.BMP");
    ASSERT_TRUE(bmp);
    // 54 is the 14-byte file header plus the 40-byte information header, so the fixed offsets read
    // below lie inside the file.
    ASSERT_GT(bmp->size(), 54u);
    // Assembles four bytes, lowest first: 28 00 00 00 gives 40. Going through unsigned char stops
    // a byte such as 0xFF from being sign-extended over the higher bits.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>((*bmp)[at + i])) << (8 * i);
        return v;
    };
    // Reads four bytes and keeps the low two, so at + 3 must still be inside the file.
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(u32(at) & 0xFFFF); };
    EXPECT_EQ(bmp->substr(0, 2), "BM");
    EXPECT_EQ(u32(2), bmp->size());
    EXPECT_EQ(u32(14), 40u) << "information header size";
    uint32_t width = u32(18);
    uint32_t height = u32(22);
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
    EXPECT_EQ(u16(28), 8) << "bits per pixel";
    EXPECT_EQ(u32(30), 0u) << "uncompressed";
    EXPECT_EQ(u32(10), 14u + 40u + 256u * 4u) << "pixels follow a 256-colour palette";
    // Rows are padded to a multiple of four bytes: at 8 bits per pixel a width of 5 takes (5 + 3)
    // / 4 * 4 = 8 bytes.
    EXPECT_EQ(bmp->size(), u32(10) + (width + 3) / 4 * 4 * height);
}

// DOS can only reach names of up to eight characters with an extension of up to three.
TEST(BundledCd, EveryNameIsAValidDosName) {
    // An empty image would let the loop below pass without checking anything.
    ASSERT_FALSE(launcher::bundled_cd().empty());
    for (const auto& file : launcher::bundled_cd()) {
        std::string_view rest = file.path;
        while (!rest.empty()) {
            auto slash = rest.find('/');
            std::string_view name = rest.substr(0, slash);
            // The npos case needs its own branch: npos + 1 wraps to 0, nothing would be removed
            // and the loop would not end.
            rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
            auto dot = name.find('.');
            std::string_view base = name.substr(0, dot);
            std::string_view extension =
                dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
            // The dot test catches names such as "A.B.C", whose extension "B.C" is short enough to
            // pass on length alone.
            EXPECT_TRUE(!base.empty() && base.size() <= 8 && extension.size() <= 3 &&
                        extension.find('.') == std::string_view::npos)
                << file.path;
            for (char c : name)
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')
                    << file.path;
        }
    }
}

} // namespace
