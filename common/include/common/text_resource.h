// Long texts (read-me, licence agreements, help) kept as custom resources of type 268: ANSI
// text with CR LF line ends, ended by a NUL or by the end of the resource.
#pragma once

#include "win16/win16.h"

constexpr WORD TextResourceType = 268;

// Puts the text of resource id into the dialog's control. A missing, empty or unloadable
// resource leaves the control as it was. Answers whether a text was put there.
bool LoadTextResource(HINSTANCE instance, HWND dialog, int control, WORD id);
