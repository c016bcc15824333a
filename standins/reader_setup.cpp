// The document reader's setup on the CD: it says that it ran, and ends, which is all the
// installer's offer to start it needs.
#include "standins.h"
#include "win16/win16.h"

namespace readersetup {

int READERSETUP_WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBox(0,
               "The document reader's setup has run. The reader itself is not part of this "
               "system, so nothing was installed.",
               "Document Reader Setup", MB_OK | MB_ICONINFORMATION);
    return 0;
}

} // namespace readersetup
