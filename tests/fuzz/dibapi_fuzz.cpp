// Any bytes as a BMP file on the machine, through the bitmap library's calls as the splash
// screen makes them: load, palette, device bitmap, colour count, stretched drawing, free.
// Nothing may crash or read outside the block; an accepted file leaves no memory behind.
#include "fuzz_machine.h"

#include "dibapi/packed_dib.h"
#include "dos/file_system.h"
#include "gdi/gdi.h"
#include "gdi/surface.h"
#include "kernel/kernel.h"
#include "win16/dibapi.h"
#include "win16/kernel.h"

#include <memory>

namespace {

struct World {
    fuzz::FuzzMachine machine;
    kernel::Kernel kernel{machine.config()};
    kernel::KernelScope kernel_scope{kernel};
    gdi::Gdi gdi{640, 480, 256};
    gdi::GdiScope gdi_scope{gdi};
    gdi::Surface surface;
};

World& world() {
    static World instance;
    return instance;
}

void check_packed_block(const uint8_t* data, size_t size) {
    auto packed = dibapi::packed_dib_from_file({data, size}, nullptr);
    if (!packed)
        return;
    auto dib = dibapi::read_packed_dib(packed->data(), packed->size());
    fuzz::check(dib.has_value(), "a block made from a file is refused by its own check");
    fuzz::check(dib->bits + dib->image_size <= packed->data() + packed->size(),
                "the rows reach past the block");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    // A file system of its own for each input, whose name cache knows no folder of the last.
    dos::FileSystem files(w.machine.config());
    dos::ScopedFileSystem files_scope(files);
    check_packed_block(data, size);

    w.machine.put("C/PIC.BMP", {reinterpret_cast<const char*>(data), size});
    const size_t blocks_before = w.kernel.global_heap().block_count();
    HGLOBAL dib = DibLoadFile("C:\\PIC.BMP");
    if (dib == 0)
        return 0;
    HPALETTE palette = DibCreatePalette(dib);
    const WORD colours = DibColorCount(GlobalLock(dib));
    GlobalUnlock(dib);
    fuzz::check(colours <= 256, "more than 256 colours counted");
    HBITMAP bitmap = DibToBitmap(dib, palette);
    if (bitmap != 0) {
        BITMAP info{};
        GetObject(bitmap, sizeof info, &info);
        w.surface.resize(40, 30, 0);
        HDC dc = gdi::create_dc(w.surface, POINT{0, 0}, RECT{0, 0, 40, 30});
        // The whole picture, then a part of it reaching past its edges, as a resized window
        // asks for.
        RECT destination{0, 0, 40, 30};
        RECT whole{0, 0, static_cast<int16_t>(info.bmWidth), static_cast<int16_t>(info.bmHeight)};
        DibPaintBitmap(dc, &destination, bitmap, &whole, palette);
        RECT beyond{-3, -2, static_cast<int16_t>(info.bmWidth + 5), 7};
        DibPaintBitmap(dc, &destination, bitmap, &beyond, palette);
        gdi::release_dc(dc);
        DeleteObject(bitmap);
    }
    if (palette != 0)
        DeleteObject(palette);
    fuzz::check(DibFree(dib) == TRUE, "a loaded DIB cannot be freed");
    fuzz::check(w.kernel.global_heap().block_count() == blocks_before,
                "the DIB's memory is left behind");
    return 0;
}
