// The sample script, compiled by the build, read back through the platform's readers.
#include "rc/accelerator_table.h"
#include "rc/dialog_template.h"
#include "rc/format/blob_format.h"
#include "rc/icon_image.h"
#include "rc/menu_template.h"
#include "rc/resource_table.h"
#include "sample_blob.h"

#include <win16/styles.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using rc::ResourceId;

// Reads the build's blob of the sample script back and compares strings, dialogs, menus,
// accelerators, icons and raw data with the values expected from it. Before each test SetUp parses
// the blob into m_table; a test then gets a resource's bytes through data(), passes them to the
// matching parser and checks the fields. The last test stands outside the fixture: it compiles the
// same script through the library and demands the same bytes as the build's blob, then checks the
// dependency list.
class CompiledScript : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against an empty
    // table.
    void SetUp() override {
        auto table = rc::ResourceTable::parse(rc_test::sample_blob());
        ASSERT_TRUE(table);
        m_table = std::move(*table);
    }

    // A missing resource records a failure under its name and gives an empty span, so the caller's
    // parser is still called without a null pointer. The span does not own its bytes.
    std::span<const uint8_t> data(uint16_t type, const ResourceId& name) {
        const rc::Resource* resource = m_table.find(ResourceId(type), name);
        EXPECT_NE(resource, nullptr) << name.to_string();
        return resource ? resource->data : std::span<const uint8_t>();
    }

    // Built from iterators, not from a C string, so zero bytes are kept and a terminator can be
    // compared.
    std::string bytes(std::span<const uint8_t> d) { return std::string(d.begin(), d.end()); }

    rc::ResourceTable m_table;
};

TEST_F(CompiledScript, StringsKeepTheirIdsEscapesAndCodePage) {
    // The expected texts are code page 1252 bytes, one per character. Some literals are split
    // because a hex escape in C++ takes in as many hex digits as follow: without the break, "\xE9"
    // before "cution" would swallow the c.
    struct Case {
        uint16_t id;
        std::string text;
    } cases[] = {
        {19000, "%s is already running"},
        {19001, "%s est d\xE9j\xE0 en cours d'ex\xE9"
                "cution."},
        {19002, "\"%s\" l\xE4uft bereits."},
        {19040, "The following files are missing:\n%s\r\tCan't install %s"},
        {19050, "a \\ backslash and \"doubled\" quotes"},
        {19060, "Joined over lines"},
        {10514, "\xD6sterreich"},
        {10500, "da\xDF l\x92"
                "application"},
    };
    for (const auto& c : cases) {
        auto text = m_table.string(c.id);
        ASSERT_TRUE(text) << c.id;
        EXPECT_EQ(*text, c.text) << c.id;
    }
    // String tables are stored in blocks of 16 ids. 19003 / 16 is 1187, the same block as 19000,
    // so the block is found but its entry is empty; 19999 / 16 is 1249, a block none of the
    // strings above falls into.
    EXPECT_FALSE(m_table.string(19003)) << "a neighbour in the same block";
    EXPECT_FALSE(m_table.string(19999)) << "a block that does not exist";
}

TEST_F(CompiledScript, DialogWithoutCaptionKeepsItsStyleAndFont) {
    auto dialog = rc::DialogTemplate::parse(data(rc::format::kTypeDialog, ResourceId(100)));
    ASSERT_TRUE(dialog);
    // Compared whole, not bit by bit, so a stray default bit fails as well. WS_CAPTION is
    // WS_BORDER and WS_DLGFRAME together; the lone WS_DLGFRAME therefore gives a frame and no
    // caption.
    EXPECT_EQ(dialog->style, DS_MODALFRAME | WS_POPUP | WS_DLGFRAME | DS_SETFONT);
    EXPECT_EQ(dialog->x, 0);
    EXPECT_EQ(dialog->cx, 282);
    EXPECT_EQ(dialog->cy, 172);
    EXPECT_EQ(dialog->caption, "");
    EXPECT_EQ(dialog->point_size, 8);
    EXPECT_EQ(dialog->font_name, "Helv");
    EXPECT_FALSE(dialog->menu);
    EXPECT_EQ(dialog->class_name, "");
    // Fatal, because the controls are indexed from here on.
    ASSERT_EQ(dialog->controls.size(), 4u);

    const auto& frame = dialog->controls[0];
    EXPECT_EQ(frame.id, 106);
    // A predefined class is reported twice, as a kind and as its lower-case name; both must agree.
    EXPECT_EQ(frame.kind, rc::ControlClass::Static);
    EXPECT_EQ(frame.class_name, "static");
    EXPECT_EQ(frame.style, WS_CHILD | WS_VISIBLE | SS_WHITEFRAME);
    EXPECT_EQ(frame.cy, 144);

    const auto& english = dialog->controls[1];
    EXPECT_EQ(english.text, "&English");
    EXPECT_EQ(english.kind, rc::ControlClass::Button);
    EXPECT_EQ(english.style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
    EXPECT_EQ(english.x, 20);
    EXPECT_EQ(english.y, 148);
    EXPECT_EQ(english.cx, 51);
    EXPECT_EQ(english.cy, 22);
    EXPECT_EQ(dialog->controls[2].text, "&Fran\xE7"
                                        "ais");
    // The same bits as the English button less WS_TABSTOP.
    EXPECT_EQ(dialog->controls[2].style, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON)
        << "NOT takes a default bit away";
    EXPECT_EQ(dialog->controls[3].style,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON);
}

TEST_F(CompiledScript, DialogControlsOfEveryKind) {
    auto dialog = rc::DialogTemplate::parse(data(rc::format::kTypeDialog, ResourceId(110)));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->style, WS_POPUP | WS_SYSMENU | DS_MODALFRAME | WS_CAPTION | DS_SETFONT);
    // Negative coordinates must survive the 16-bit field with their sign.
    EXPECT_EQ(dialog->x, -5);
    EXPECT_EQ(dialog->y, 10);
    EXPECT_EQ(dialog->caption, "Quillex Installation - Please wait...");
    EXPECT_EQ(dialog->class_name, "PageClass");
    ASSERT_TRUE(dialog->menu);
    // The comparison is made by ResourceId, so this depends on its equality ignoring case, as the
    // lookups by name below do.
    EXPECT_EQ(*dialog->menu, ResourceId(std::string("MAINMENU"))) << "names ignore case";

    // One row per control in the order of the template. Id 0xFFFF is -1 in 16 unsigned bits, the
    // usual id of a static text nobody addresses. Control 4001 has WS_CHILD without WS_VISIBLE, so
    // a control can start hidden. For the SS_ICON control the text is the name of an icon
    // resource, the one IconPictureBecomesPixels reads, and its size stays 0 by 0.
    struct Expected {
        uint16_t id;
        rc::ControlClass kind;
        const char* class_name;
        const char* text;
        uint32_t style;
        int16_t x, y, cx, cy;
    } expected[] = {
        {900, rc::ControlClass::Custom, "ALON", "", WS_CHILD | WS_VISIBLE, 6, 33, 214, 15},
        {4001, rc::ControlClass::Custom, "stext", "Installing...", WS_CHILD, 3, 5, 220, 10},
        {0xFFFF, rc::ControlClass::Static, "static", "User &Name",
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 3, 20, 40, 8},
        {7, rc::ControlClass::Static, "static", "centred",
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER, 3, 30, 40, 8},
        {8, rc::ControlClass::Static, "static", "right",
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_RIGHT, 3, 40, 40, 8},
        {301, rc::ControlClass::Edit, "edit", "",
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 20, 100, 12},
        {500, rc::ControlClass::Edit, "edit", "",
         WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL |
             ES_AUTOVSCROLL,
         3, 60, 200, 40},
        {580, rc::ControlClass::ListBox, "listbox", "",
         WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 3, 100, 80, 60},
        {9, rc::ControlClass::Button, "button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 1, 1,
         220, 70},
        {10, rc::ControlClass::Static, "static", "CDhIcon", WS_CHILD | WS_VISIBLE | SS_ICON, 200, 2,
         0, 0},
        {2, rc::ControlClass::Button, "button", "Cancel",
         WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 92, 53, 41, 14},
    };
    // Must come before the loop, which indexes both lists by the same number.
    ASSERT_EQ(dialog->controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const auto& c = dialog->controls[i];
        // Adds the control's id to each failure below, since the field checks do not name it.
        SCOPED_TRACE("control " + std::to_string(e.id));
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(c.class_name, e.class_name);
        EXPECT_EQ(c.text, e.text);
        // These controls carry their text as a string, even when it is empty, never as a numeric
        // id.
        EXPECT_FALSE(c.text_id);
        EXPECT_EQ(c.style, e.style);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
    }
}

TEST_F(CompiledScript, MenuBarWithPopupSeparatorAndOptions) {
    auto menu =
        rc::MenuTemplate::parse(data(rc::format::kTypeMenu, ResourceId(std::string("MainMenu"))));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].kind, rc::MenuItemKind::Command);
    EXPECT_EQ(menu->items[0].text, "(&NULL)");
    EXPECT_EQ(menu->items[0].id, 640);
    EXPECT_EQ(menu->items[0].flags, 0);

    const auto& file = menu->items[1];
    EXPECT_EQ(file.kind, rc::MenuItemKind::Popup);
    EXPECT_EQ(file.text, "&File");
    // The popup holds its own items, so its count is checked apart from the bar's two before they
    // are indexed.
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].text, "&Open\tCtrl+O");
    EXPECT_EQ(file.items[0].id, 101);
    EXPECT_EQ(file.items[0].flags, rc::menu_flag::kChecked);
    EXPECT_EQ(file.items[1].kind, rc::MenuItemKind::Separator);
    EXPECT_EQ(file.items[2].id, 102);
    // Two options on one item are combined into one flags value.
    EXPECT_EQ(file.items[2].flags, rc::menu_flag::kGrayed | rc::menu_flag::kHelp);
}

TEST_F(CompiledScript, AcceleratorsOfCharacterAndVirtualKeys) {
    auto table = rc::AcceleratorTable::parse(
        data(rc::format::kTypeAccelerator, ResourceId(std::string("MAINACC"))));
    ASSERT_TRUE(table);
    namespace f = rc::accel_flag;
    // Without kVirtKey the key is a character code: 15 is Ctrl+O, the 15th letter, and sends
    // command 101, the id of the menu's "&Open\tCtrl+O". With kVirtKey it is a virtual key code,
    // which for letters equals the upper-case character; 0x70 is F1.
    struct Expected {
        uint8_t flags;
        uint16_t key;
        uint16_t command;
    } expected[] = {
        {0, 14, 640},
        {0, 15, 101},
        {f::kVirtKey | f::kControl | f::kShift, 'A', 103},
        {f::kVirtKey | f::kAlt | f::kNoInvert, 0x70, 104},
    };
    ASSERT_EQ(table->entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(table->entries[i].flags, expected[i].flags) << i;
        EXPECT_EQ(table->entries[i].key, expected[i].key) << i;
        EXPECT_EQ(table->entries[i].command, expected[i].command) << i;
    }
}

TEST_F(CompiledScript, IconPictureBecomesPixels) {
    auto icon =
        rc::IconImage::parse(data(rc::format::kTypeIcon, ResourceId(std::string("CDhIcon"))));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 4);
    EXPECT_EQ(icon->height, 3);
    // Pixels are 0xAARRGGBB and pixel() takes x, then y. Transparent means alpha 0, while black
    // has full alpha, so the two differ though both have zero colour.
    EXPECT_EQ(icon->pixel(0, 0), 0x00000000u) << "transparent";
    EXPECT_EQ(icon->pixel(1, 0), 0xFF000000u) << "black";
    EXPECT_EQ(icon->pixel(2, 0), 0xFFFFFFFFu) << "white";
    EXPECT_EQ(icon->pixel(0, 1), 0xFF0000FFu) << "blue";
    EXPECT_EQ(icon->pixel(1, 1), 0xFFFF0000u) << "red";
    EXPECT_EQ(icon->pixel(2, 1), 0xFF00FF00u) << "lime";
    EXPECT_EQ(icon->pixel(3, 2), 0x00000000u);
    // The two-colour look follows, pixel for pixel.
    ASSERT_EQ(icon->monochrome.size(), 12u);
    // Row by row, index 4 * y + x. Pixel 2 is black here but white in the colour picture, so this
    // look must come from its own rows and not be derived from the colours.
    const uint32_t mono[12] = {0,           0xFF000000u, 0xFF000000u, 0, 0xFFFFFFFFu, 0xFF000000u,
                               0xFFFFFFFFu, 0,           0,           0, 0,           0};
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(icon->monochrome[i], mono[i]) << "pixel " << i << " of the two-colour look";
}

TEST_F(CompiledScript, TextResourcesWithAndWithoutTerminator) {
    // Expected after conversion to code page 1252 with CR LF line ends; the literals are split
    // after hex escapes for the reason given at the strings.
    const std::string text = "Read me first.\r\nZweite Zeile: Gr\xF6\xDF"
                             "e \xDF \xE9 \x92\r\n\tTabbed\r\n";
    // The zero byte is added by hand because a plain literal would lose it. 20100 and 20101 hold
    // the same text and differ only in this terminator.
    EXPECT_EQ(bytes(data(268, ResourceId(20100))), text + std::string(1, '\0'));
    EXPECT_EQ(bytes(data(268, ResourceId(20101))), text);
    EXPECT_EQ(bytes(data(268, ResourceId(20102))), "EXACT\r\nBYTES") << "bytes as in the file";
    EXPECT_EQ(bytes(data(rc::format::kTypeRcData, ResourceId(std::string("notes")))),
              "EXACT\r\nBYTES");
    // Looked up directly, because data() takes only numbered types.
    const rc::Resource* named =
        m_table.find(ResourceId(std::string("CustomType")), ResourceId(std::string("NAMED")));
    ASSERT_NE(named, nullptr) << "a named type";
    EXPECT_EQ(bytes(named->data), text + std::string(1, '\0'));
}

TEST(CompiledScriptBuild, TheLibraryGivesTheBuildsBytesAndItsDependencies) {
    // The second argument is the name the compiler uses for the script, kept apart from the path
    // it opens.
    auto result = rc::compiler::compile_file(rc_test::data_dir() / "sample.rc", "sample.rc",
                                             rc_test::compile_options());
    auto blob = rc_test::sample_blob();
    // Copied into a vector because std::span has no equality operator.
    EXPECT_EQ(result.blob, std::vector<uint8_t>(blob.begin(), blob.end()));

    std::string depfile = rc::compiler::make_depfile("out dir/x.cpp", result.dependencies);
    // rfind with position 0 matches only at the start, so this is a "begins with" test. The space
    // in the target must be escaped, or make would read two targets.
    EXPECT_EQ(depfile.rfind("out\\ dir/x.cpp:", 0), 0u) << depfile;
    // styles.h is listed as well, because compile_options names it as the prelude; a change to it
    // must rebuild the script.
    for (const char* name :
         {"styles.h", "sample.rc", "sample_ids.h", "tiny.icon", "readme_en.txt", "exact.bin"})
        EXPECT_NE(depfile.find(name), std::string::npos) << name;
}

} // namespace
