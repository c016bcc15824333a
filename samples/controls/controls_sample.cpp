// The controls sample: a modal dialog that shows every standard control kind and answers the
// buttons and the list with message boxes, and the check boxes and radio buttons with a line
// that names the style they choose. Exit (or Escape, or Close) ends the program.
#include "controls_sample.h"

#include <win16/resource.h>
#include <win16/win16.h>

#include "controls_ids.h"

namespace {

// Set by CONTROLS_WinMain before the dialog opens; the string and resource lookups here go through
// it.
HINSTANCE Instance = 0;

// Puts the long text resource into the read-only edit; a missing resource leaves it empty.
void LoadLongText(HWND dialog) {
    const HRSRC found =
        FindResource(Instance, MAKEINTRESOURCE(IDT_LONG_TEXT), MAKEINTRESOURCE(RT_LONG_TEXT));
    if (found == 0) {
        return;
    }
    const HGLOBAL memory = LoadResource(Instance, found);
    if (memory == 0) {
        return;
    }
    // The text is passed on without a length, so the resource must carry its own terminating NUL.
    const auto* text = static_cast<const char*>(LockResource(memory));
    if (text != nullptr) {
        SetDlgItemText(dialog, IDC_TEXT, text);
    }
    FreeResource(memory);
}

// Empties the list first, so that a second call does not double the entries. Strings 10 to 21 are
// tried in turn; one that is missing or empty is skipped, and the places after it move up an
// index.
void FillPlaces(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_LIST, LB_RESETCONTENT, 0, 0);
    char place[64];
    for (int i = 0; i < PLACE_COUNT; ++i) {
        if (LoadString(Instance, IDS_FIRST_PLACE + i, place, sizeof place) > 0) {
            SendDlgItemMessage(dialog, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(place));
        }
    }
}

// The chosen place, or the "(none)" text.
void SelectedPlace(HWND dialog, char* place, int size) {
    const LRESULT index = SendDlgItemMessage(dialog, IDC_LIST, LB_GETCURSEL, 0, 0);
    // LB_GETTEXT takes no buffer size, so the length is checked first: with a size of 64, 63
    // characters and the NUL still fit, while a longer text counts as no choice.
    if (index == LB_ERR || SendDlgItemMessage(dialog, IDC_LIST, LB_GETTEXTLEN,
                                              static_cast<WPARAM>(index), 0) >= size) {
        LoadString(Instance, IDS_NO_CHOICE, place, size);
        return;
    }
    SendDlgItemMessage(dialog, IDC_LIST, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(place));
}

void ShowChoice(HWND dialog) {
    char place[64];
    SelectedPlace(dialog, place, sizeof place);
    char format[64];
    LoadString(Instance, IDS_CHOICE, format, sizeof format);
    char text[1100];
    wsprintf(text, format, place);
    SetDlgItemText(dialog, IDC_CHOICE, text);
}

// The style line: the checked boxes' words (the three-state one partly), then the size.
void ShowStyle(HWND dialog) {
    struct StyleWord {
        int control;
        int checked;
        int indeterminate;
    };
    // A zero in the last column means that the box has no words for the third state, and it is
    // then passed over like an unchecked one.
    static const StyleWord words[] = {
        {IDC_BOLD, IDS_BOLD, 0},
        {IDC_ITALIC, IDS_ITALIC, 0},
        {IDC_UNDERLINE, IDS_UNDERLINED, IDS_PARTLY_UNDERLINED},
    };
    char style[128] = "";
    char word[32];
    for (const StyleWord& w : words) {
        const UINT check = IsDlgButtonChecked(dialog, w.control);
        const int id = check == BST_CHECKED         ? w.checked
                       : check == BST_INDETERMINATE ? w.indeterminate
                                                    : 0;
        if (id == 0 || LoadString(Instance, id, word, sizeof word) == 0) {
            continue;
        }
        if (style[0] != '\0') {
            // lstrcpyn counts the NUL in its limit, so each append gets what is left of the
            // buffer: after 6 characters, 122 of 128. A line that grows too long is cut.
            lstrcpyn(style + lstrlen(style), ", ", sizeof style - lstrlen(style));
        }
        lstrcpyn(style + lstrlen(style), word, sizeof style - lstrlen(style));
    }
    if (style[0] == '\0') {
        LoadString(Instance, IDS_PLAIN, style, sizeof style);
    }
    char size[32] = "";
    // Button and string numbers run in step: button 122 is tested at i = 1 and loads string 41.
    // With no button checked, size stays empty.
    for (int i = 0; i < SIZE_COUNT; ++i) {
        if (IsDlgButtonChecked(dialog, IDC_SMALL + i) == BST_CHECKED) {
            LoadString(Instance, IDS_FIRST_SIZE + i, size, sizeof size);
        }
    }
    char format[64];
    LoadString(Instance, IDS_STYLE, format, sizeof format);
    char text[1100];
    wsprintf(text, format, style, size);
    SetDlgItemText(dialog, IDC_STYLE, text);
}

// Reached from the Show button, IDOK and a double click in the list. The format must take the name
// first, then the place; a name is cut at 127 characters.
void ShowSummary(HWND dialog) {
    char name[128];
    GetDlgItemText(dialog, IDC_NAME, name, sizeof name);
    char place[64];
    SelectedPlace(dialog, place, sizeof place);
    char format[64];
    LoadString(Instance, IDS_SHOW, format, sizeof format);
    char caption[64];
    LoadString(Instance, IDS_CAPTION, caption, sizeof caption);
    char text[1100];
    wsprintf(text, format, name, place);
    MessageBox(dialog, text, caption, MB_OK | MB_ICONINFORMATION);
}

void ShowAbout(HWND dialog) {
    char caption[64];
    LoadString(Instance, IDS_CAPTION, caption, sizeof caption);
    char text[512];
    LoadString(Instance, IDS_ABOUT, text, sizeof text);
    MessageBox(dialog, text, caption, MB_OK | MB_ICONINFORMATION);
}

// Returns TRUE for what it handled; FALSE leaves the message to the dialog manager. The choices
// live in the controls themselves, so the handlers read them afresh instead of keeping copies.
BOOL ControlsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, IDC_NAME, "Quillex");
        FillPlaces(dialog);
        // Selecting and checking from code sends the dialog no notifications, so ShowChoice and
        // ShowStyle are called directly below, each after the state it reads has been set.
        SendDlgItemMessage(dialog, IDC_LIST, LB_SETCURSEL, 0, 0);
        LoadLongText(dialog);
        ShowChoice(dialog);
        CheckDlgButton(dialog, IDC_ITALIC, BST_CHECKED);
        CheckRadioButton(dialog, IDC_SMALL, IDC_LARGE, IDC_MEDIUM);
        ShowStyle(dialog);
        return TRUE;
    case WM_COMMAND:
        // In 16-bit Windows wParam is the control's number alone; the notification code is the
        // high word of lParam.
        switch (wParam) {
        case IDC_SHOW:
        case IDOK:
            ShowSummary(dialog);
            return TRUE;
        case IDC_ABOUT:
            ShowAbout(dialog);
            return TRUE;
        case IDC_LIST:
            if (HIWORD(lParam) == LBN_DBLCLK) {
                ShowSummary(dialog);
            } else if (HIWORD(lParam) == LBN_SELCHANGE) {
                ShowChoice(dialog);
            }
            return TRUE;
        case IDC_BOLD:
        case IDC_ITALIC:
        case IDC_UNDERLINE:
        case IDC_SMALL:
        case IDC_MEDIUM:
        case IDC_LARGE:
            ShowStyle(dialog);
            return TRUE;
        case IDC_EXIT:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace

// Instance must be set first, because WM_INITDIALOG loads strings before DialogBox returns. The 0
// given to EndDialog becomes exit code 0; a negative result, when the dialog could not be made,
// becomes 1.
int CONTROLS_WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Instance = instance;
    const int result = DialogBox(instance, MAKEINTRESOURCE(IDD_CONTROLS), 0, ControlsDlgProc);
    return result < 0 ? 1 : 0;
}
