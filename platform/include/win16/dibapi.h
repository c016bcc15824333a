// The splash-bitmap library: loads a device-independent bitmap file into global memory,
// makes its palette and a device bitmap of it, and draws that bitmap stretched. The
// installer binds these six calls by ordinal; the ordinal of each is given beside it.
#pragma once

#include "win16/gdi.h"
#include "win16/types.h"

// 18: a BMP file of the machine as a packed DIB (BITMAPINFOHEADER, colour table, rows) in
// moveable global memory; 0 when the file is missing, unreadable or not a bitmap we accept
// (uncompressed 1, 4, 8 or 24 bits per pixel, bottom-up or top-down).
HGLOBAL DibLoadFile(LPCSTR path);
// 9: a logical palette of the DIB's colour table; 0 for a true-colour DIB without one.
HPALETTE DibCreatePalette(HGLOBAL dib);
// 14: a device bitmap of the DIB's size and picture; the palette may be 0.
HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette);
// 13: the number of entries of the colour table of a locked packed DIB (0 for a bad one).
WORD DibColorCount(void* locked_dib);
// 10: frees the DIB's memory; TRUE when the handle was one.
BOOL DibFree(HGLOBAL dib);
// 19: draws the source rectangle of the bitmap stretched into the destination rectangle of
// the DC, with the palette selected and realised when there is one; TRUE when drawn.
BOOL DibPaintBitmap(HDC dc, RECT* destination, HBITMAP bitmap, RECT* source, HPALETTE palette);
