// The read-me, country and licence pages: the first three rows of the wizard, shown on every
// run.
#include "installer.h"

#include "common/text_resource.h"
#include "install_ids.h"

namespace install {

// Zero-based row of the accepted country, which LICENSEDLGPROC adds to IDT_LICENCES; 0 until a
// country is accepted.
int16_t CountryIndex;

void ResetPageData() {
    CountryIndex = 0;
}

namespace {

// Stops the build if the two constants for the text resource type ever differ.
static_assert(RT_TEXT == TextResourceType);

constexpr int CountryNameSize = 127;

// Without a selected row the page stays open, and the user sees a message if its text can be
// loaded.
void AcceptCountry(HWND page) {
    const LRESULT row = SendDlgItemMessage(page, IDC_COUNTRY_LIST, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR) {
        char text[CountryNameSize];
        if (LoadString(hInstance, static_cast<UINT>(IDS_NO_COUNTRY + LanguageOffset), text,
                       sizeof text) > 0)
            MessageBox(page, text, nullptr, MB_OK | MB_ICONSTOP);
        return;
    }
    // The row identifies the country only while the list keeps the order in which COUNTRYDLGPROC
    // fills it, so the list box must not sort.
    CountryIndex = static_cast<int16_t>(row);
    PageGoesOn(page);
}

// The read-me and licence pages: a long text, a button that goes on and one that leaves.
BOOL TextPage(HWND page, UINT message, WPARAM wParam, WORD text) {
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(page);
        LoadTextResource(hInstance, page, IDC_TEXT, text);
        SetFocus(GetDlgItem(page, IDC_CONTINUE));
        // FALSE keeps the focus just set; TRUE would let the dialog manager choose the control.
        return FALSE;
    case WM_COMMAND:
        return PageCommand(page, wParam);
    default:
        return FALSE;
    }
}

} // namespace

BOOL READMEDLGPROC(HWND page, UINT message, WPARAM wParam, LPARAM) {
    return TextPage(page, message, wParam, static_cast<WORD>(IDT_README + LanguageOffset));
}

BOOL COUNTRYDLGPROC(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(page);
        SendDlgItemMessage(page, IDC_COUNTRY_LIST, LB_RESETCONTENT, 0, 0);
        for (int row = 0; row < COUNTRY_COUNT; ++row) {
            char name[CountryNameSize];
            // If a name fails to load, an empty row is still added, so the rows after it keep
            // their numbers and their licences.
            name[0] = '\0';
            LoadString(hInstance, static_cast<UINT>(IDS_COUNTRIES + row), name, sizeof name);
            SendDlgItemMessage(page, IDC_COUNTRY_LIST, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(name));
        }
        SendDlgItemMessage(page, IDC_COUNTRY_LIST, LB_SETCURSEL, 0, 0);
        SetFocus(GetDlgItem(page, IDCANCEL));
        return FALSE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            AcceptCountry(page);
            return TRUE;
        }
        // A double click accepts the row like OK; any other notification from the list only
        // enables or disables OK according to whether a row is selected.
        if (wParam == IDC_COUNTRY_LIST) {
            if (HIWORD(lParam) == LBN_DBLCLK) {
                AcceptCountry(page);
            } else {
                const bool selected =
                    SendDlgItemMessage(page, IDC_COUNTRY_LIST, LB_GETCURSEL, 0, 0) != LB_ERR;
                EnableWindow(GetDlgItem(page, IDOK), selected);
            }
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            PageLeaves();
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The licence of the country chosen, whatever the interface's language.
BOOL LICENSEDLGPROC(HWND page, UINT message, WPARAM wParam, LPARAM) {
    // With CountryIndex 3 this loads IDT_LICENCES + 3, so the licence resources must follow the
    // order of the country names.
    return TextPage(page, message, wParam, static_cast<WORD>(IDT_LICENCES + CountryIndex));
}

} // namespace install
