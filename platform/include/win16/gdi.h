// The drawing interface that programs call: device contexts, brushes, pens, fonts, text,
// bitmaps, palettes and the system colours, with the Windows names and Win16 signatures.
#pragma once

#include "win16/types.h"

// ---- Stock objects (GetStockObject) ----
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
// No stock object has the number 9: pens end at 8 and fonts start at 10.
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
// A palette is the one stock object that goes into a DC through SelectPalette; SelectObject does
// not take palettes.
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;

// ---- Pens ----
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// ---- Background modes, text output options ----
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT ETO_GRAYED = 1;
constexpr UINT ETO_OPAQUE = 2;
constexpr UINT ETO_CLIPPED = 4;

// ---- Text alignment (SetTextAlign) ----
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// The value includes the TA_RIGHT bit (6 = 4 + 2), so a test for right alignment must mask first:
// (align & TA_CENTER) == TA_RIGHT. TA_BASELINE includes TA_BOTTOM in the same way (24 = 16 + 8).
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// ---- Raster operations ----
constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 of these codes are the truth table of the operation, found by applying it to
// pattern 0xF0, source 0xCC and destination 0xAA. Source OR destination gives 0xCC | 0xAA = 0xEE,
// as here; SRCAND gives 0x88 and SRCINVERT 0x66. Codes whose table does not depend on the source,
// such as PATCOPY and BLACKNESS, suit PatBlt.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Modes for SetStretchBltMode, which decide what becomes of rows and columns lost in shrinking:
// BLACKONWHITE ANDs them into their neighbours, which keeps black detail, WHITEONBLACK ORs them,
// and COLORONCOLOR drops them. Combining pixel values spoils colour pictures, so those want
// COLORONCOLOR.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;

// ---- Device capabilities (GetDeviceCaps) ----
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;

// A value to compare with, not a DrawText flag in spite of the prefix; it has the same number as
// DT_CENTER.
constexpr int DT_RASDISPLAY = 1; // TECHNOLOGY
// The RC_ values are single bits of the RASTERCAPS answer, to be tested with &. The palette
// capabilities, such as SIZEPALETTE, mean something only where RC_PALETTE is set.
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// ---- Clipping results ----
constexpr int ERROR = 0;
// An empty clip area is a successful result, distinct from ERROR: nothing drawn would show, but
// the call did work.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// ---- Fonts ----
constexpr int LF_FACESIZE = 32;
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OEM_CHARSET = 255;
// Pitch fills the low two bits and the FF_ family the high four bits of one byte, so the two are
// ORed: FIXED_PITCH | FF_MODERN is 0x31. Mask before comparing either part.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;

struct LOGFONT {
    int16_t lfHeight; // negative: character height in pixels (point size), positive: cell height
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The size counts the NUL, so a face name has at most 31 characters.
    char lfFaceName[LF_FACESIZE];
};
using LPLOGFONT = LOGFONT*;

// tmHeight is tmAscent + tmDescent and already contains tmInternalLeading. tmExternalLeading lies
// outside it, so the distance between lines of text is tmHeight + tmExternalLeading.
struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};
using LPTEXTMETRIC = TEXTMETRIC*;

// ---- Brushes and pens as GetObject describes them ----
constexpr UINT BS_SOLID = 0;
// Brush styles share the BS_ prefix with the button styles of styles.h, where 1 is
// BS_DEFPUSHBUTTON; the two sets must not be mixed.
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    // Only x holds the width; y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
};

// ---- Bitmaps ----
struct BITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    // Rows of a device bitmap are padded to 16 bits, unlike the 32 bits of a DIB: 9 pixels at 1
    // bit take 2 bytes here and 4 in a DIB.
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};
using LPBITMAP = BITMAP*;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr UINT DIB_RGB_COLORS = 0;
// The colour table then holds 16-bit indexes into the DC's selected palette instead of RGBQUADs,
// so 256 entries take 512 bytes, not 1024.
constexpr UINT DIB_PAL_COLORS = 1;
// Without this flag CreateDIBitmap makes a bitmap of the header's size and leaves its pixels
// unset.
constexpr DWORD CBM_INIT = 4;

#pragma pack(push, 2)
// The packing keeps bfSize at offset 2 and the whole at 14 bytes, as in the file. Natural
// alignment would put two bytes of padding after bfType, and each later field would be read from
// the wrong place.
struct BITMAPFILEHEADER {
    WORD bfType; // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file, this header included. With 256 colours and no gap it is
    // 14 + 40 + 1024 = 1078; in a packed DIB, which lacks this header, the same rows start at
    // 1064.
    DWORD bfOffBits;
};
#pragma pack(pop)

// Uncompressed rows are padded to 4 bytes: (width * bits + 31) / 32 * 4, so 10 pixels at 4 bits
// take 8 bytes. A negative biHeight means top-down rows, so take its absolute value for the line
// count. biSizeImage may be 0 for BI_RGB, and biClrUsed 0 means the full table of 2, 16 or 256
// colours at 1, 4 or 8 bits.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: bottom-up rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// Blue comes first here but red comes first in PALETTEENTRY, so a colour table must be turned into
// a palette field by field; a block copy would swap red and blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1]; // as many as the header says follow
};

// ---- Palettes ----
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// One entry is already part of the structure, so a palette of n colours needs sizeof(LOGPALETTE) +
// (n - 1) * 4 bytes: 8 + 255 * 4 = 1028 for 256.
struct LOGPALETTE {
    WORD palVersion; // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1]; // as many as palNumEntries say follow
};

// A colour taken from the selected palette by index, or matched against it.
constexpr COLORREF PALETTEINDEX(WORD index) {
    return 0x01000000u | index;
}
// The top byte tells the kinds of COLORREF apart: 0 is plain RGB, 1 a palette index, 2 a colour to
// match in the palette. PALETTERGB(255, 0, 0) is 0x020000FF, as red is the low byte.
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) {
    return 0x02000000u | RGB(r, g, b);
}

// ---- DrawText ----
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// Vertical centring and DT_BOTTOM take effect only together with DT_SINGLELINE.
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
// Measures without drawing and writes the size needed back into the rectangle, so pass a copy when
// the original is still wanted.
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// ---- System colours (GetSysColor) ----
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// ---- Objects ----
HGDIOBJ GetStockObject(int object);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE char_set, BYTE output_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* font);
// Returns the object that was selected before. Keep it and select it back before deleting the new
// one, since an object must not be deleted while a DC holds it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, void* buffer); // bytes copied, 0 on failure

// ---- Device contexts ----
// A DC on the whole screen for the driver "DISPLAY" (device, output and data are not used);
// 0 for any other driver: there is no printer. DeleteDC releases it.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);
HDC CreateCompatibleDC(HDC dc); // 0: compatible with the screen
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved); // -1: the latest
int GetDeviceCaps(HDC dc, int index);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
// The clip area can only shrink this way; to widen it again, call SaveDC before and RestoreDC
// after.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* rect);

// ---- Rectangles, lines, pixels ----
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC dc, const RECT* rect);
void DrawFocusRect(HDC dc, const RECT* rect);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
DWORD MoveTo(HDC dc, int x, int y); // the previous position, x low, y high
// The end point itself is not drawn, but it becomes the current position, so joined lines do not
// paint a corner twice.
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y); // 0xFFFFFFFF outside the clip rectangle

// ---- Text (cp1252 bytes) ----
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int16_t* dx);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
UINT SetTextAlign(HDC dc, UINT align); // the previous alignment
UINT GetTextAlign(HDC dc);
// A text 100 wide and 16 high gives 0x00100064.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count); // width low word, height high word
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, LPSTR face);
// count -1: NUL-terminated. Returns the height of the text drawn (or measured).
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);

// ---- Bitmaps ----
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
// Pass a screen DC for a colour bitmap: a new memory DC holds a monochrome one, and a bitmap
// compatible with that is monochrome too.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, DWORD rop);
// Lines drawn (source height), 0 on failure.
int StretchDIBits(HDC dest, int x, int y, int width, int height, int source_x, int source_y,
                  int source_width, int source_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dest, int x, int y, int width, int height, int source_x, int source_y,
                      UINT start_scan, UINT scan_lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);

// ---- Palettes ----
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Selecting alone does not map the colours; call RealizePalette next, before drawing. Returns the
// previous palette, to be selected back before this one is deleted.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
UINT RealizePalette(HDC dc); // entries mapped
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
// The hardware palette of a palette device (0 on others).
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
COLORREF GetNearestColor(HDC dc, COLORREF color);

// ---- System colours ----
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index); // a stock brush of the system colour; never delete it
// The arrays run in parallel: colors[i] is the new colour for indexes[i], and both need count
// entries.
void SetSysColors(int count, const int* indexes, const COLORREF* colors);
