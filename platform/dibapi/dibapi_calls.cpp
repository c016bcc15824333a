// The bitmap library's six calls. Every call that takes a DIB handle checks the block again
// before reading it, so that a stale or foreign handle gives a failure, never a bad read.
#include "win16/dibapi.h"

#include "dibapi/packed_dib.h"
#include "win16/dos.h"
#include "win16/kernel.h"

#include <cstring>
#include <vector>

namespace {

// The whole file through the DOS services, or nothing when it cannot be read or is larger
// than any picture we accept.
std::optional<std::vector<uint8_t>> read_whole_file(LPCSTR path) {
    // Binary mode matters because a picture may contain any byte, and text mode would translate
    // line ends and change the count.
    const int handle = dos::open(path, dos::OPEN_READ | dos::OPEN_BINARY);
    if (handle < 0)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    const int32_t length = dos::filelength(handle);
    // The negative case is tested first, since converting it to size_t would turn it into a huge
    // number.
    if (length >= 0 && static_cast<size_t>(length) <= dibapi::max_file_bytes) {
        std::vector<uint8_t> buffer(static_cast<size_t>(length));
        size_t got = 0;
        while (got < buffer.size()) {
            // Reads at most 32768 bytes at a time, which keeps each count within 16 bits: a file
            // of 70000 bytes takes reads of 32768, 32768 and 4464.
            const size_t chunk = std::min<size_t>(buffer.size() - got, 0x8000);
            const int n = dos::read(handle, buffer.data() + got, static_cast<unsigned>(chunk));
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A read that stopped early leaves the result empty, so a partial file is not handed on.
        // Every path after a successful open reaches the close below.
        if (got == buffer.size())
            bytes = std::move(buffer);
    }
    dos::close(handle);
    return bytes;
}

// Runs f on the checked contents of a DIB handle, locked for the duration.
template <typename Result, typename F>
Result with_dib(HGLOBAL dib, Result failure, F f) {
    // The size of the global block is the bound for the check, so a header that claims more than
    // the block holds yields failure. The PackedDib points into the locked block, so f must not
    // keep or return any of its pointers.
    if (dib == 0)
        return failure;
    void* block = GlobalLock(dib);
    if (!block)
        return failure;
    Result result = failure;
    if (auto packed = dibapi::read_packed_dib(block, GlobalSize(dib)))
        result = f(*packed);
    GlobalUnlock(dib);
    return result;
}

} // namespace

// Returns a new handle that belongs to the caller and is released with DibFree. The file is not
// stored as it is: packed_dib_from_file rebuilds it with a 40-byte header, which is the form that
// with_dib accepts later.
HGLOBAL DibLoadFile(LPCSTR path) {
    if (!path)
        return 0;
    auto file = read_whole_file(path);
    if (!file)
        return 0;
    auto packed = dibapi::packed_dib_from_file(*file, nullptr);
    if (!packed)
        return 0;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(packed->size()));
    if (dib == 0)
        return 0;
    void* block = GlobalLock(dib);
    if (!block) {
        // The block has no other owner yet, so it must be freed here.
        GlobalFree(dib);
        return 0;
    }
    std::memcpy(block, packed->data(), packed->size());
    GlobalUnlock(dib);
    return dib;
}

HPALETTE DibCreatePalette(HGLOBAL dib) {
    return with_dib<HPALETTE>(dib, 0, [](const dibapi::PackedDib& packed) -> HPALETTE {
        // A 24-bit picture may have no colour table and then gets no palette. Leaving here also
        // keeps the color_count - 1 below from going negative.
        if (packed.color_count == 0)
            return 0;
        // LOGPALETTE ends in a one-entry array; the other entries follow it.
        std::vector<uint8_t> storage(sizeof(LOGPALETTE) +
                                     sizeof(PALETTEENTRY) * (packed.color_count - 1));
        auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
        palette->palVersion = 0x300;
        palette->palNumEntries = static_cast<WORD>(packed.color_count);
        for (int i = 0; i < packed.color_count; ++i) {
            const RGBQUAD& c = packed.colors[i];
            // RGBQUAD stores blue first and PALETTEENTRY red first, so the entries are converted
            // by field name and cannot be copied as a block.
            palette->palPalEntry[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
        }
        return CreatePalette(palette);
    });
}

// Creates a bitmap for the display, which the caller must delete. The palette is selected and
// realized before CreateDIBitmap because the pixels are matched to the colours of the device
// context at that moment.
HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette) {
    return with_dib<HBITMAP>(dib, 0, [palette](const dibapi::PackedDib& packed) -> HBITMAP {
        const HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        if (screen == 0)
            return 0;
        const HPALETTE previous = palette ? SelectPalette(screen, palette, FALSE) : 0;
        if (palette)
            RealizePalette(screen);
        const auto* info = reinterpret_cast<const BITMAPINFO*>(packed.header);
        const HBITMAP bitmap =
            CreateDIBitmap(screen, packed.header, CBM_INIT, packed.bits, info, DIB_RGB_COLORS);
        // The caller's palette must not stay selected in a context that is about to be deleted.
        if (previous)
            SelectPalette(screen, previous, FALSE);
        DeleteDC(screen);
        return bitmap;
    });
}

WORD DibColorCount(void* locked_dib) {
    // The caller hands a bare pointer: only the header is read, which the block always has.
    if (!locked_dib)
        return 0;
    BITMAPINFOHEADER header;
    // Copying the header out avoids any demand on the alignment of the caller's pointer.
    std::memcpy(&header, locked_dib, sizeof header);
    if (header.biSize != sizeof header || header.biClrUsed > 256)
        return 0;
    return static_cast<WORD>(header.biClrUsed);
}

BOOL DibFree(HGLOBAL dib) {
    if (dib == 0 || GlobalSize(dib) == 0)
        return FALSE;
    // GlobalFree fails on a locked block, so outstanding locks are undone first; pointers obtained
    // from them become invalid.
    while (GlobalFlags(dib) & GMEM_LOCKCOUNT)
        GlobalUnlock(dib);
    return GlobalFree(dib) == 0;
}

BOOL DibPaintBitmap(HDC dc, RECT* destination, HBITMAP bitmap, RECT* source, HPALETTE palette) {
    if (dc == 0 || !destination || !source || bitmap == 0)
        return FALSE;
    const HDC memory = CreateCompatibleDC(dc);
    if (memory == 0)
        return FALSE;
    // SelectObject gives 0 when the bitmap cannot be selected, for instance while it is selected
    // into another device context.
    const HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
    if (old_bitmap == 0) {
        DeleteDC(memory);
        return FALSE;
    }
    const HPALETTE old_palette = palette ? SelectPalette(dc, palette, FALSE) : 0;
    if (old_palette)
        RealizePalette(dc);
    // COLORONCOLOR drops surplus rows and columns when shrinking. The default mode would combine
    // them with a logical AND, which spoils coloured pictures.
    SetStretchBltMode(dc, COLORONCOLOR);
    const BOOL drawn =
        StretchBlt(dc, destination->left, destination->top, destination->right - destination->left,
                   destination->bottom - destination->top, memory, source->left, source->top,
                   source->right - source->left, source->bottom - source->top, SRCCOPY);
    if (old_palette)
        SelectPalette(dc, old_palette, FALSE);
    // The bitmap must leave the memory context before that is deleted, otherwise the caller could
    // not delete or select it afterwards.
    SelectObject(memory, old_bitmap);
    DeleteDC(memory);
    return drawn;
}
