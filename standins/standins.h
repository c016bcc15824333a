// The outside programs that the system only names, as small programs of the session: the
// catalogue's purchasing program (module QLX), its type browser (BROWSER) and the document
// reader's setup (READERSETUP).
#pragma once

#include "win16/types.h"

namespace qlx {
// A window of class "KorvuPurchaser" titled "Korvu Purchaser", until it is closed.
int QLX_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
} // namespace qlx

namespace browser {
// A window of class "brframe" titled "Korvu Type Browser", until it is closed.
int BROWSER_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
} // namespace browser

namespace readersetup {
// Says in a message box that it ran, then ends.
int READERSETUP_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
} // namespace readersetup
