// Cursors (the system's: the arrow, the hourglass, the I-beam, the sizing arrows, the cross)
// and icons: a running module's own, and those of a program file, as Program Manager shows them.
#include "gdi/gdi.h"
#include "gdi/style_painter.h"
#include "kernel/modules.h"
#include "kernel/program_file.h"
#include "rc/icon_image.h"
#include "rc/module_resources.h"
#include "rc/resource_table.h"
#include "user/icon_table.h"
#include "user/input_state.h"

using namespace user;

namespace {

constexpr uint16_t rt_icon = 3;
constexpr uint16_t rt_group_icon = 14;

// System icons get fixed small handles; programs' icons are numbered from 0x0100.
constexpr HICON system_icon_base = 0x0010;

// An integer name travels in the pointer value itself. For a real string the answer is false and
// *number is left unset, so callers must test the result first.
bool system_name(LPCSTR name, uintptr_t* number) {
    if (!IS_INTRESOURCE(name))
        return false;
    *number = reinterpret_cast<uintptr_t>(name);
    return true;
}

// An icon resource's picture in the look that fits the display: a two-colour one takes the
// icon's own black-and-white look where it has one.
HICON add_icon(IconTable& icons, const rc::IconImage& image) {
    IconPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    // Without a GDI, or when the icon has no two-colour look of its own, the ordinary pixels are
    // used.
    const bool monochrome = gdi::has_gdi() && gdi::gdi().monochrome();
    picture.pixels = monochrome && !image.monochrome.empty() ? image.monochrome : image.pixels;
    return icons.add(std::move(picture));
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    uintptr_t number = 0;
    if (instance == 0 && system_name(name, &number)) {
        struct Named {
            uintptr_t id;
            SystemCursor cursor;
        };
        // The arrow's own number, 32512, needs no entry: it falls through to the arrow below, as
        // does a number that is not listed.
        static constexpr Named cursors[] = {
            {32513, SystemCursor::IBeam},    {32514, SystemCursor::Wait},
            {32515, SystemCursor::Cross},    {32640, SystemCursor::SizeAll},
            {32642, SystemCursor::SizeNWSE}, {32643, SystemCursor::SizeNESW},
            {32644, SystemCursor::SizeWE},   {32645, SystemCursor::SizeNS},
        };
        for (const Named& named : cursors)
            if (named.id == number)
                return static_cast<HCURSOR>(named.cursor);
        return static_cast<HCURSOR>(SystemCursor::Arrow);
    }
    // Programs' own cursors are shown as the arrow.
    return static_cast<HCURSOR>(SystemCursor::Arrow);
}

// Answers the previous cursor so that the caller can put it back; 0 outside a session.
HCURSOR SetCursor(HCURSOR cursor) {
    InputState* input = Current<InputState>::find();
    if (!input)
        return 0;
    HCURSOR old = input->cursor;
    input->cursor = cursor;
    return old;
}

int ShowCursor(BOOL show) {
    InputState* input = Current<InputState>::find();
    if (!input)
        return 0;
    // This is a count, not a flag, so calls nest: two hides need two shows to get back to the same
    // value, and the new count is returned.
    int& count = input->cursor_show_count;
    count += show ? 1 : -1;
    return count;
}

void GetCursorPos(POINT* point) {
    const InputState* input = Current<InputState>::find();
    if (point)
        *point = input ? input->mouse : POINT{0, 0};
}

// Only the stored position changes, cut to 16 bits; no mouse message is posted from here.
void SetCursorPos(int x, int y) {
    if (InputState* input = Current<InputState>::find())
        input->mouse = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    IconTable* icons = Current<IconTable>::find();
    if (!icons || !name)
        return 0;
    uintptr_t number = 0;
    if (instance == 0 && system_name(name, &number)) {
        // The five standard icons map straight to handles without entering the table: 32514 gives
        // 0x0012. DrawIcon depends on the same order.
        if (number < 32512 || number > 32516)
            return 0;
        return static_cast<HICON>(system_icon_base + (number - 32512));
    }
    auto id = rc::ResourceId::from_win16(name);
    // The group type is tried first, and a single icon of the same name or number only when no
    // group is found.
    auto found = rc::find_module_resource(instance, rc::ResourceId(rt_group_icon), id);
    if (!found)
        found = rc::find_module_resource(instance, rc::ResourceId(rt_icon), id);
    if (!found)
        return 0;
    auto image = rc::IconImage::parse(found->resource.data);
    if (!image)
        return 0;
    return add_icon(*icons, *image);
}

HICON ExtractIcon(HINSTANCE, LPCSTR file, UINT index) {
    IconTable* icons = Current<IconTable>::find();
    if (!icons || !file)
        return 0;
    const kernel::ProgramLookup program = kernel::read_program_file(file);
    // The handle 1 tells the caller that the file is not a valid program, and 0 covers the other
    // failures. It cannot be mistaken for an icon, as system handles start at 0x0010 and programs'
    // at 0x0100.
    if (program.error != 0)
        return program.error == kernel::exec_invalid_program ? static_cast<HICON>(1) : 0;
    // Single icon resources are collected in table order and unreadable ones are left out, so
    // later ones move up: if the second of three cannot be parsed, index 1 gives the third. The
    // count comes from the same list, so each index below it has a picture.
    std::vector<rc::IconImage> found;
    if (program.image->resources) {
        auto table =
            rc::ResourceTable::parse({program.image->resources, program.image->resources_size});
        if (table)
            for (const rc::Resource& r : table->resources())
                if (r.type == rc::ResourceId(rt_icon))
                    if (auto image = rc::IconImage::parse(r.data))
                        found.push_back(std::move(*image));
    }
    // An index of -1 asks for the number of icons. It has to be tested before the range check,
    // which as an unsigned value it would always fail.
    if (index == static_cast<UINT>(-1))
        return static_cast<HICON>(found.size());
    if (index >= found.size())
        return 0;
    return add_icon(*icons, found[index]);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    IconTable* icons = Current<IconTable>::find();
    if (!icons || !gdi::has_gdi())
        return FALSE;
    if (icon >= system_icon_base && icon <= system_icon_base + 4) {
        // The offset from the base picks the picture, in the order LoadIcon numbers them: 0x0012
        // is entry 2, the question mark. Entry 0 only fills the place of the application icon,
        // which returns before the lookup.
        static const gdi::MessageIcon kinds[] = {
            gdi::MessageIcon::Information, gdi::MessageIcon::Stop, gdi::MessageIcon::Question,
            gdi::MessageIcon::Exclamation, gdi::MessageIcon::Information};
        if (icon == system_icon_base)
            return TRUE; // the application icon: nothing to show
        gdi::draw_message_icon(dc, x, y, kinds[icon - system_icon_base]);
        return TRUE;
    }
    const IconPicture* picture = icons->find(icon);
    if (!picture)
        return FALSE;
    const IconPicture& p = *picture;
    for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col) {
            uint32_t px = p.pixels[static_cast<size_t>(row) * p.width + col];
            // A top byte of zero marks a transparent pixel, and what is already on the DC shows
            // through. Other values paint fully, without blending: 0xFF102030 sets RGB(0x10, 0x20,
            // 0x30).
            if (px >> 24)
                SetPixel(dc, x + col, y + row, RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF));
        }
    return TRUE;
}

BOOL DestroyIcon(HICON icon) {
    IconTable* icons = Current<IconTable>::find();
    // FALSE outside a session, and also when the table has nothing to erase for the handle.
    return icons && icons->erase(icon) ? TRUE : FALSE;
}
