// The wizard controller: the window procedure of the hidden main window, which receives the
// numbered wizard commands and decides what comes next.
#include "installer.h"

#include "common/dde_client.h"
#include "common/paths.h"
#include "install_ids.h"

namespace install {

int16_t CurrentStep;

namespace {

struct WizardStep {
    DLGPROC PageProc;
    WORD DialogId;
    DLGPROC ProcInstance;
};

WizardStep PageTable[] = {
    {READMEDLGPROC, IDD_README, nullptr},
    {COUNTRYDLGPROC, IDD_COUNTRY, nullptr},
    {LICENSEDLGPROC, IDD_LICENCE, nullptr},
    {USERSETUPDLGPROC, IDD_USER_SETUP, nullptr},
    {RASTRELINSTALLDLGPROC, IDD_RASTREL_NOTICE, nullptr},
};
constexpr int16_t RowCount = 5;
constexpr int16_t UpgradeRowCount = 3;
constexpr int ReaderPathSize = 150;

static_assert(IDM_CANCEL == CMD_CANCEL);

bool ConfigFileExists() {
    return dos::access(InstallConfig.ConfigFilePath, dos::ACCESS_EXISTS) == 0;
}

void Post(WPARAM command, WORD argument) {
    PostMessage(MainWindow, WM_COMMAND, command, MAKELPARAM(argument, 0));
}

int RunModal(WORD dialog, HWND owner, DLGPROC procedure, LPARAM parameter = 0) {
    auto instance = reinterpret_cast<DLGPROC>(
        MakeProcInstance(reinterpret_cast<FARPROC>(procedure), hInstance));
    const int result =
        DialogBoxParam(hInstance, MAKEINTRESOURCE(dialog), owner, instance, parameter);
    FreeProcInstance(reinterpret_cast<FARPROC>(instance));
    return result;
}

void StartWizard() {
    if (AskLanguage() == 0) {
        DestroyWindow(MainWindow);
        return;
    }
    CurrentStep = 0;
    ShowStep(0);
}

void FinishWizard() {
    if (!ConfigFileExists()) {
        const int result = RunFreshInstall();
        // A fresh installation whose only failure was the program group is complete; the
        // success dialog follows so that the installer still comes to an end for the user,
        // told that there is no group to start the programs from.
        if (result == 0 || result == 1)
            Post(CMD_INSTALLED, result == 1 ? InstalledWithoutGroup : 0);
        return;
    }
    // An install-mode dialog that cannot be made is no consent to the upgrade.
    const int mode =
        RunModal(static_cast<WORD>(IDD_INSTALL_MODE + LanguageOffset), 0, INSTALLMODEDLGPROC);
    if (mode == 2 || mode == -1) {
        DestroyWindow(MainWindow);
        return;
    }
    if (RunUpgrade() == 0)
        Post(CMD_OFFER_READER, 0);
}

void OnNext() {
    ++CurrentStep;
    const int16_t limit = ConfigFileExists() ? UpgradeRowCount : RowCount;
    if (CurrentStep < limit) {
        if (PageTable[CurrentStep].DialogId == IDD_RASTREL_NOTICE && RastrelInstallState() == 0)
            ++CurrentStep;
        if (CurrentStep < RowCount)
            ShowStep(CurrentStep);
        else
            Post(CMD_NEXT, 0);
        return;
    }
    FinishWizard();
}

void OnBack() {
    --CurrentStep;
    if (CurrentStep < 0)
        DestroyWindow(MainWindow);
    else
        ShowStep(CurrentStep);
}

// The accelerator Ctrl+N carries no message number; it asks the pages' question. A stop
// question posted by a failed run leaves neither a page nor the progress dialog when it is
// declined, and no further command comes: the installer then ends rather than linger unseen.
void OnCancel(WORD message) {
    const bool after_failed_run = StopQuestionPosted;
    StopQuestionPosted = false;
    if (message == 0)
        message = MSG_STOP_INSTALLATION;
    if (AskQuestion(CurrentPage, MB_YESNO, GetMessageText(message), InstallStrings[ProductName]) ==
        IDYES) {
        RunState = 640;
        DestroyWindow(MainWindow);
        return;
    }
    if (after_failed_run)
        DestroyWindow(MainWindow);
}

void OnErrorExit(WORD message) {
    AskLanguage();
    ShowMessage(0, 2, GetMessageText(message), InstallConfig.ConfigFilePath);
    DestroyWindow(MainWindow);
}

void OnInstalled(WORD how) {
    RunModal(static_cast<WORD>(IDD_SUCCESS + LanguageOffset), 0, SUCCESSDLGPROC, how);
    OfferReader();
}

// Wizard commands are multiples of ten from 580 to 660; 635 is the one exception.
using CommandHandler = void (*)(WORD argument);
struct CommandEntry {
    WPARAM command;
    CommandHandler handler;
};
const CommandEntry Commands[] = {
    {CMD_START_INSTALL, [](WORD) { StartWizard(); }},
    {CMD_NEXT, [](WORD) { OnNext(); }},
    {CMD_BACK, [](WORD) { OnBack(); }},
    {CMD_START_UPGRADE, [](WORD) { StartWizard(); }},
    {CMD_INSTALLED, OnInstalled},
    {CMD_CANCEL, OnCancel},
    {CMD_EXIT, [](WORD) { DestroyWindow(MainWindow); }},
    {CMD_ERROR_EXIT, OnErrorExit},
};

bool DispatchCommand(WPARAM command, WORD argument) {
    if (command == CMD_OFFER_READER) {
        OfferReader();
        return true;
    }
    if (command < CMD_START_INSTALL || command > CMD_ERROR_EXIT || command % 10 != 0)
        return false;
    for (const CommandEntry& entry : Commands) {
        if (entry.command == command) {
            entry.handler(argument);
            return true;
        }
    }
    return false;
}

} // namespace

void ResetControllerData() {
    CurrentStep = 0;
    for (WizardStep& step : PageTable)
        step.ProcInstance = nullptr;
}

int ShowStep(int16_t row) {
    if (row < 0 || row > RowCount - 1)
        return -1;
    WizardStep& step = PageTable[row];
    if (step.ProcInstance == nullptr)
        step.ProcInstance = reinterpret_cast<DLGPROC>(
            MakeProcInstance(reinterpret_cast<FARPROC>(step.PageProc), hInstance));
    HWND page =
        CreateDialog(hInstance, MAKEINTRESOURCE(static_cast<WORD>(step.DialogId + LanguageOffset)),
                     MainWindow, step.ProcInstance);
    if (page == 0) {
        CurrentPage = 0;
        ShowMessage(0, 2, GetMessageText(MSG_INSTALLATION_FAILURE));
        Post(CMD_BACK, 0);
        return 0;
    }
    // A page that went on while it was being made has already destroyed itself.
    CurrentPage = IsWindow(page) ? page : 0;
    return 0;
}

// A language dialog that cannot be made counts as cancelled, not as a choice.
int AskLanguage() {
    const int result = RunModal(IDD_LANGUAGE, MainWindow, GETUSERLANGUAGEPROC);
    return result == -1 ? 0 : result;
}

int RastrelInstallState() {
    return 0;
}

void OfferReader() {
    if (MessageBox(MainWindow, GetText(IDS_READER_OFFER), GetCaptionText(IDS_READER_CAPTION),
                   MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        // The path is built only when it fits: a cut path could start some other program.
        char path[ReaderPathSize];
        CopyBounded(path, InstallConfig.CdRoot, sizeof path);
        DropTrailingBackslash(path);
        UINT started = 3; // the path is not found
        if (AppendWhole(path, "\\FREE\\PC\\FOLIREAD\\", sizeof path) &&
            AppendWhole(path, "DISK1\\SETUP.EXE", sizeof path))
            started = WinExec(path, SW_SHOWNORMAL);
        if (started < 32)
            MessageBox(MainWindow, GetText(IDS_READER_FAILED), GetCaptionText(IDS_INSTALL_ERROR),
                       MB_OK | MB_ICONEXCLAMATION);
    }
    Post(CMD_EXIT, 0);
}

LRESULT WIZARDWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        CurrentStep = 0;
        return 0;
    case WM_DESTROY:
        // The open page goes with the main window, which owns it.
        CurrentPage = 0;
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE: {
        HWND owner = CurrentPage != 0 ? CurrentPage : MainWindow;
        if (AskQuestion(owner, MB_YESNO, GetMessageText(MSG_STOP_INSTALLATION),
                        InstallStrings[ProductName]) == IDYES)
            DestroyWindow(MainWindow);
        return 0;
    }
    case WM_KEYDOWN:
        if (CurrentPage != 0)
            SetFocus(CurrentPage);
        MessageBeep(static_cast<UINT>(-1));
        return 0;
    case WM_COMMAND:
        if (DispatchCommand(wParam, LOWORD(lParam)))
            return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_DDE_ACK:
        OnDdeAck(wParam);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace install
