// The installer's program-wide state and the procedures its parts call on one another.
#pragma once

#include "win16/win16.h"

namespace install {

// ---- Start-up and configuration strings ----------------------------------------------------
constexpr int InstallStringCount = 12;
enum InstallStringItem {
    WindowCaption = 0,
    CompanyName = 1,
    CompanyLegalName = 2,
    CompanyShortName = 3,
    SetupName = 4,
    SetupTitle = 5,
    IniFileName = 6,
    ProgramFile = 7,
    DefaultWorkDir = 8,
    GroupName = 9,
    ProgramTitle = 10,
    ProductName = 11,
};
extern const char* InstallStrings[InstallStringCount];

extern HINSTANCE hInstance;
extern HWND MainWindow;
extern HWND CurrentPage;
extern int16_t LanguageOffset;
extern HACCEL MainAcc;
extern HCURSOR HourglassCursor;

int INSTALL_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
// The installer is linked into the launcher, so its data outlives a run, while Windows gives
// every run of a program fresh data: each run starts by putting back the values it was built
// with, one function for each part's own data.
void ResetStartupData();
void ResetControllerData();
void ResetPageData();
void ResetConfigData();
void ResetRunData();
void ResetProgressData();
// The lines read into InstallStrings, or -1 when the file could not be read.
int ReadInstallStrings(dos::FILE* file);
// The wizard's first command for a detection result, with its message number.
WPARAM FirstCommandFor(int detection, WORD* message);

// ---- Wizard commands ------------------------------------------------------------------------
constexpr WPARAM CMD_START_INSTALL = 580;
constexpr WPARAM CMD_NEXT = 590;
constexpr WPARAM CMD_BACK = 600;
constexpr WPARAM CMD_START_UPGRADE = 610;
constexpr WPARAM CMD_INSTALLED = 630;
constexpr WPARAM CMD_OFFER_READER = 635;
constexpr WPARAM CMD_CANCEL = 640;
constexpr WPARAM CMD_EXIT = 650;
constexpr WPARAM CMD_ERROR_EXIT = 660;
// CMD_INSTALLED's argument, and the success dialog's parameter, when the installation is
// complete but its program group could not be made.
constexpr WORD InstalledWithoutGroup = 1;

LRESULT WIZARDWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int ShowStep(int16_t row);
int AskLanguage();
int RastrelInstallState();
void OfferReader();
// What every page does when the user accepts it: destroy itself and ask for the next row.
void PageGoesOn(HWND page);
// What every page's Exit or Decline does: ask the stop question and stay open.
void PageLeaves();
// A page's two buttons: Continue (or Enter) runs accept, Exit (or Escape) leaves. TRUE when
// the command was one of them.
BOOL PageCommand(HWND page, WPARAM command, void (*accept)(HWND page) = PageGoesOn);
extern int16_t CurrentStep;

// ---- Texts and message boxes ----------------------------------------------------------------
constexpr int TextBufferSize = 128;
constexpr int MessageBufferSize = 500;
constexpr int FormatBufferSize = 1024;
char* GetText(int number);
char* GetCaptionText(int number);
char* GetMessageText(int n);
void ShowMessage(HWND owner, int kind, const char* format, ...);
int AskQuestion(HWND owner, UINT buttons, const char* format, ...);
void CenterDialog(HWND window);

// ---- Configuration file ---------------------------------------------------------------------
constexpr int PathBufferSize = 128;

constexpr WORD AutoUpdate = 0x0002;
constexpr WORD AutoLoad = 0x0004;
constexpr WORD DisplayBitmaps = 0x0008;
constexpr WORD DisplayOrderList = 0x0020;
constexpr WORD SaveOnExit = 0x0040;
constexpr WORD FirstTime = 0x0080;
constexpr WORD FirstUpgrade = 0x0100;
constexpr WORD CopyAFMs = 0x0200;

constexpr int WriteUser = 0x01;
constexpr int WritePayment = 0x02;
constexpr int WriteDealer = 0x04;
constexpr int WriteSetup = 0x08;
constexpr int WriteSettings = 0x10;

// Texts of [UserPay] and [UserInfo] are kept with room for their read widths (29 or 99).
constexpr int ShortFieldSize = 30;
constexpr int LongFieldSize = 100;

struct InstallConfigData {
    char WindowsDir[PathBufferSize];
    char ConfigFilePath[PathBufferSize];
    char CdRoot[PathBufferSize];
    char Working[PathBufferSize];
    char PrinterFonts[PathBufferSize];
    char SoftwareDir[PathBufferSize];
    // [UserPay]
    char DealerName[ShortFieldSize];
    char DealerAddress[LongFieldSize];
    char DealerPhone[ShortFieldSize];
    char DealerFax[ShortFieldSize];
    char VATNumber[LongFieldSize];
    char DealerNumber[LongFieldSize];
    int16_t CardName;
    char CardNumber[ShortFieldSize];
    char CardHolder[ShortFieldSize];
    char ExpirationDate[ShortFieldSize];
    int16_t PaymentMethod;
    // [UserInfo]
    char UserName[ShortFieldSize];
    char CompanyName[ShortFieldSize];
    char CompanyAddress[LongFieldSize];
    char CompanyCity[ShortFieldSize];
    char CompanyCountry[ShortFieldSize];
    char CompanyZip[ShortFieldSize];
    char CompanyPhone[ShortFieldSize];
    char CompanyFax[ShortFieldSize];
};
extern InstallConfigData InstallConfig;
extern WORD InstallFlags;

int SetConfigDefaults();
int DetectInstallation();
void MigrateConfigFile(const char* path);
int ReadConfigFile(const char* path);
int ReadDiskId(int16_t* application, int16_t* version);
void CreateConfigFile();
int WriteConfigFile(int groups);
int16_t ParseNumber(const char* text);

// ---- Progress dialog --------------------------------------------------------------------------
extern WORD RunState;
constexpr UINT ALON_SETRANGE = WM_USER + 0;
constexpr UINT ALON_SETPOS = WM_USER + 2;
constexpr UINT ALON_ADVANCE = WM_USER + 4;

int RegisterProgressClasses();
HWND OpenProgress(HWND owner, int template_number);
int CloseProgress();
int SetProgressText(int control, const char* format, ...);
int SetProgressRange(int n);
int SetProgressPos(int n);
void ResetProgress();
int PumpProgress(int percentage);
int ReportCopyProgress(int32_t copied);
BOOL PRODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PROBARPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT STEXTPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
extern int16_t ProgressNesting;
extern HWND ProgressDialog;

// ---- Installation run -------------------------------------------------------------------------
extern int32_t TotalBytes;
extern int32_t DoneBytes;
extern int32_t CurrentSize;
// Set when a failed run has posted its stop question, which the controller then asks.
extern bool StopQuestionPosted;
int RunFreshInstall();
int RunUpgrade();

// ---- Pages ------------------------------------------------------------------------------------
// The row chosen on the country page, for the licence page.
extern int16_t CountryIndex;
BOOL GETUSERLANGUAGEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL READMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL COUNTRYDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LICENSEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL USERSETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RASTRELINSTALLDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INSTALLMODEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// lParam of WM_INITDIALOG: 0, or InstalledWithoutGroup.
BOOL SUCCESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace install
