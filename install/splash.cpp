// The splash picture, read anew from visuals\ beside the installer on every repaint and drawn
// stretched over the window through the bitmap library.
#include "installer.h"

#include "common/paths.h"
#include "splash.h"
#include "win16/dibapi.h"

namespace install {

void DrawSplashBitmap(HWND window, const char* file_name) {
    char path[PathBufferSize];
    if (!GetModuleDirectory(hInstance, path, sizeof path))
        return;
    AppendBounded(path, "visuals\\", sizeof path);
    AppendBounded(path, file_name, sizeof path);

    HGLOBAL dib = DibLoadFile(path);
    if (dib == 0)
        return;
    HPALETTE palette = DibCreatePalette(dib);
    HBITMAP bitmap = DibToBitmap(dib, palette);
    if (void* bits = GlobalLock(dib)) {
        DibColorCount(bits);
        GlobalUnlock(dib);
    }
    DibFree(dib);

    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    RECT source = {0, 0, static_cast<int16_t>(info.bmWidth), static_cast<int16_t>(info.bmHeight)};
    RECT destination;
    GetClientRect(window, &destination);
    HDC dc = GetDC(window);
    DibPaintBitmap(dc, &destination, bitmap, &source, palette);
    ReleaseDC(window, dc);
    DeleteObject(bitmap);
    DeleteObject(palette);
}

} // namespace install
