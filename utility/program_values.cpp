// The values that start-up sets once and every part of the utility reads.
#include "kestrim.h"

namespace kestrim {

HINSTANCE hInstance;
int16_t LanguageOffset;
HWND MainDialog;

} // namespace kestrim
