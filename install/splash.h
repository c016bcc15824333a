/*
 * Draws a named picture file over a window, or nothing when it cannot be loaded.
 */
#pragma once

#include "win16/win16.h"

namespace install {

void DrawSplashBitmap(HWND window, const char* file_name);

} // namespace install
