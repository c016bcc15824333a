#pragma once

#include "win16/win16.h"

void DrawSplashBitmap(HWND window, const char* file_name);
