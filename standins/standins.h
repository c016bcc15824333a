// The outside programs that the system only names, as small programs of the session: the
// catalogue's purchasing program (module QLX), its type browser (BROWSER) and the document
// reader's setup (READERSETUP); and the two document viewers of the Windows directory that
// WIN.INI's associations name, Write (WRITE) and Notepad (NOTEPAD), with their resources.
#pragma once

#include "win16/types.h"

#include <cstddef>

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

namespace writer {
// A window captioned "Write - NAME.WRI" showing the document the command line names,
// read-only, until it is closed or File, Exit is chosen.
int WRITE_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
} // namespace writer

namespace notepad {
// The same for a text file: "Notepad - NAME.TXT".
int NOTEPAD_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
} // namespace notepad

// Their compiled resource scripts, for the launcher.
extern const unsigned char quillex_resources_write[];
extern const size_t quillex_resources_write_size;
extern const unsigned char quillex_resources_notepad[];
extern const size_t quillex_resources_notepad_size;
