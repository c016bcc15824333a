/*
 * Puts a long text resource into a dialog control, which stays unchanged when loading fails.
 */
#pragma once

#include "win16/win16.h"

namespace install {

void LoadTextResource(HWND dialog, int control, WORD id);

} // namespace install
