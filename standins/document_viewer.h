// What Write and Notepad share: a window captioned with the program's name and the document's,
// whose client area is a read-only multi-line edit holding the document's text, with a File
// menu whose Exit ends the program, as its window does.
#pragma once

#include "win16/win16.h"

namespace standins {

struct DocumentViewer {
    const char* class_name;
    const char* face; // the document's typeface, null for the system font
};

// Runs one viewer on the document the command line names (none: an untitled window) to its
// end. Its texts, menu ("ViewerMenu") and icon ("ViewerIcon") are the module's resources.
int run_document_viewer(const DocumentViewer& viewer, HINSTANCE instance, LPSTR command_line,
                        int show);

} // namespace standins
