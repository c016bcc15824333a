// The utility's entry: the language from QLX4.INI, the main dialog with its help text, the
// refusal to run beside the catalogue's own applications, and the message loop.
#include "kestrim.h"

#include "common/dde_client.h"
#include "kestrim_ids.h"

namespace kestrim {

namespace {

int16_t ReadLanguageOffset() {
    char config[UtilityPathSize];
    GetConfigFilePath(config);
    return static_cast<int16_t>(GetPrivateProfileInt("Settings", "Language", 0, config));
}

// The purchasing program counts only by its class and its title together; the type browser
// by its class alone.
bool CatalogueApplicationRuns() {
    return FindWindow("KorvuPurchaser", "Korvu Purchaser") != 0 ||
           FindWindow("brframe", nullptr) != 0;
}

} // namespace

int KESTRIM_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    if (previous != 0)
        return 0;
    hInstance = instance;
    LanguageOffset = ReadLanguageOffset();

    MainDialog =
        CreateDialog(instance, MAKEINTRESOURCE(IDD_MAIN + LanguageOffset), 0, KESTRIMWNDPROC);
    DdeClientWindow = MainDialog;
    if (MainDialog != 0) {
        LoadHelpText(MainDialog, IDC_HELP);
        ShowWindow(MainDialog, show);
    }

    if (CatalogueApplicationRuns()) {
        char text[MessageSize];
        if (LoadMessage(IDS_APPLICATIONS_RUNNING, text) > 0)
            MessageBox(MainDialog, text, "", MB_OK);
        if (MainDialog != 0 && IsWindow(MainDialog))
            DestroyWindow(MainDialog);
        return 0;
    }
    if (MainDialog == 0)
        return 0;

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (IsDialogMessage(MainDialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace kestrim
