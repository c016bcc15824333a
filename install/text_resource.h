#pragma once

#include "win16/win16.h"

void LoadTextResource(HWND dialog, int control, WORD id);
