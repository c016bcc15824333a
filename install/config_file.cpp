// QLX4.INI and its in-memory form: defaults, detection of an earlier installation, the
// migration of the older layout, reading, and writing the model back.
#include "installer.h"

#include "common/paths.h"
#include "install_ids.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace install {

// The key tables below hold pointers into this object, so it has to stay in place for the whole
// run; ResetConfigData therefore clears it by assignment.
InstallConfigData InstallConfig;
WORD InstallFlags;

void ResetConfigData() {
    InstallConfig = {};
    InstallFlags = 0;
}

namespace {

constexpr const char* SectionUserPay = "UserPay";
constexpr const char* SectionUserInfo = "UserInfo";
constexpr const char* SectionSetupInfo = "SetupInfo";
constexpr const char* SectionInstallations = "Installations";
constexpr const char* SectionInstall1 = "Install1";
constexpr const char* SectionSettings = "Settings";

// The application number DISK_ID must carry before DetectInstallation offers an upgrade.
constexpr int RequiredApplication = 33;
constexpr int DiskIdReadLength = 32;
constexpr int DiskIdPathSize = 132;

// Ties a profile key to a field of InstallConfig. The same tables drive ReadConfigFile and the
// group writers, so a key added here is both read and written. The field must hold width + 1
// bytes.
struct TextKey {
    const char* section;
    const char* key;
    char* field;
    int width; // characters kept when read
};

// The texts of [UserPay] in writing order, split around the two numbers.
const TextKey DealerKeys[] = {
    {SectionUserPay, "DealerName", InstallConfig.DealerName, 29},
    {SectionUserPay, "DealerAddress", InstallConfig.DealerAddress, 99},
    {SectionUserPay, "DealerPhone", InstallConfig.DealerPhone, 29},
    {SectionUserPay, "DealerFax", InstallConfig.DealerFax, 29},
    {SectionUserPay, "VATNumber", InstallConfig.VATNumber, 99},
    {SectionUserPay, "DealerNumber", InstallConfig.DealerNumber, 99},
};
const TextKey CardKeys[] = {
    {SectionUserPay, "CardNumber", InstallConfig.CardNumber, 29},
    {SectionUserPay, "CardHolder", InstallConfig.CardHolder, 29},
    {SectionUserPay, "ExpirationDate", InstallConfig.ExpirationDate, 29},
};
const TextKey UserKeys[] = {
    {SectionUserInfo, "UserName", InstallConfig.UserName, 29},
    {SectionUserInfo, "CompanyName", InstallConfig.CompanyName, 29},
    {SectionUserInfo, "CompanyAddress", InstallConfig.CompanyAddress, 99},
    {SectionUserInfo, "CompanyCity", InstallConfig.CompanyCity, 29},
    {SectionUserInfo, "CompanyCountry", InstallConfig.CompanyCountry, 29},
    {SectionUserInfo, "CompanyZip", InstallConfig.CompanyZip, 29},
    {SectionUserInfo, "CompanyPhone", InstallConfig.CompanyPhone, 29},
    {SectionUserInfo, "CompanyFax", InstallConfig.CompanyFax, 29},
};

// Ties a profile key to one bit of InstallFlags.
struct FlagKey {
    const char* key;
    WORD bit;
};
// [SetupInfo] flags, in writing order.
const FlagKey SetupFlags[] = {
    {"AutoUpdate", AutoUpdate}, {"AutoLoad", AutoLoad},         {"CopyAFMs", CopyAFMs},
    {"FirstTime", FirstTime},   {"FirstUpgrade", FirstUpgrade},
};
// [Settings] flags, in writing order.
const FlagKey SettingsFlags[] = {
    {"DisplayBitmaps", DisplayBitmaps},
    {"DisplayOrderList", DisplayOrderList},
    {"SaveOnExit", SaveOnExit},
};

void ReadText(const TextKey& entry, const char* path) {
    // The size passed counts the terminator, hence width + 1: a width of 29 keeps 29 characters. A
    // missing key empties the field.
    GetPrivateProfileString(entry.section, entry.key, "", entry.field, entry.width + 1, path);
}

// A missing key reads as an empty text, which ParseNumber turns into 0, so absent and "0" cannot
// be told apart.
int16_t ReadNumber(const char* section, const char* key, const char* path) {
    char text[ShortFieldSize];
    GetPrivateProfileString(section, key, "", text, sizeof text, path);
    return ParseNumber(text);
}

bool Write(const char* section, const char* key, const char* value) {
    // Writes go to ConfigFilePath at all times, while the readers take their path as an argument.
    return WritePrivateProfileString(section, key, value, InstallConfig.ConfigFilePath) != 0;
}

bool WriteTexts(const TextKey* keys, size_t count) {
    // Stops at the first failure; the keys written before it stay in the file.
    for (size_t i = 0; i < count; ++i) {
        if (!Write(keys[i].section, keys[i].key, keys[i].field))
            return false;
    }
    return true;
}

bool WriteNumber(const char* section, const char* key, int16_t value) {
    // The longest 16-bit value, "-32768", takes 7 bytes with its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    return Write(section, key, text);
}

bool WriteDealerGroup() {
    return WriteTexts(DealerKeys, std::size(DealerKeys));
}

bool WritePaymentGroup() {
    return WriteNumber(SectionUserPay, "CardName", InstallConfig.CardName) &&
           WriteTexts(CardKeys, std::size(CardKeys)) &&
           WriteNumber(SectionUserPay, "PaymentMethod", InstallConfig.PaymentMethod);
}

bool WriteUserGroup() {
    return WriteTexts(UserKeys, std::size(UserKeys));
}

bool WriteSetupGroup() {
    if (!Write(SectionSetupInfo, "PrinterFonts", InstallConfig.PrinterFonts) ||
        !Write(SectionSetupInfo, "SoftwareDir", InstallConfig.SoftwareDir))
        return false;
    // A cleared flag is written as "0", which ReadNumber reads back as 0; the [Settings] flags use
    // "Yes" and an empty text instead.
    for (const FlagKey& flag : SetupFlags) {
        if (!Write(SectionSetupInfo, flag.key, (InstallFlags & flag.bit) ? "1" : "0"))
            return false;
    }
    if (!Write(SectionInstallations, "TotalInst", "1"))
        return false;
    int16_t application = 0;
    int16_t version = 0;
    // The version comes from the CD that CdRoot names, not from the model. Without a readable
    // DISK_ID the group fails here, with the directories, flags and TotalInst already written but
    // the [Install1] keys not. The application number is not used.
    if (ReadDiskId(&application, &version) != 0)
        return false;
    return WriteNumber(SectionInstallations, "Version", version) &&
           Write(SectionInstall1, "Working", InstallConfig.Working) &&
           Write(SectionInstall1, "CDROMDrive", InstallConfig.CdRoot);
}

bool WriteSettingsGroup() {
    for (const FlagKey& flag : SettingsFlags) {
        if (!Write(SectionSettings, flag.key, (InstallFlags & flag.bit) ? "Yes" : ""))
            return false;
    }
    // The language and the purchase file are recorded without testing the result.
    WriteNumber(SectionSettings, "Language", LanguageOffset);
    // A working directory too long to take the file name leaves the key alone rather than
    // recording a cut path.
    char purchase[PathBufferSize];
    // Works on a copy so that Working itself is not extended. "C:\QLX4" gives
    // "C:\QLX4\purchase.fil", while the root "C:\" gets no second backslash.
    CopyBounded(purchase, InstallConfig.Working, sizeof purchase);
    const size_t length = std::strlen(purchase);
    const bool needs_backslash = length == 0 || purchase[length - 1] != '\\';
    if ((!needs_backslash || AppendWhole(purchase, "\\", sizeof purchase)) &&
        AppendWhole(purchase, "purchase.fil", sizeof purchase))
        Write(SectionSettings, "PurchaseFile", purchase);
    return true;
}

// Pairs a bit of WriteConfigFile's groups argument with its writer. The table's order is the order
// of writing.
struct WriteGroup {
    int mask;
    bool (*write)();
};
const WriteGroup WriteGroups[] = {
    {WriteDealer, WriteDealerGroup},     {WritePayment, WritePaymentGroup},
    {WriteUser, WriteUserGroup},         {WriteSetup, WriteSetupGroup},
    {WriteSettings, WriteSettingsGroup},
};

void UpperCaseAscii(char* text) {
    for (; *text != '\0'; ++text) {
        // Only a to z are changed, 32 being the distance between the two cases in ASCII; bytes
        // from 0x80 up are left alone.
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 32);
    }
}

} // namespace

// Decimal parsing as the C library's: leading blanks and a sign, digits up to the first
// other character; held as 16 bits.
int16_t ParseNumber(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Unsigned, so that a long run of digits wraps instead of overflowing a signed type. Only the
    // low 16 bits are kept: "40000" comes out as -25536.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<uint32_t>(*text - '0');
    // Negating the unsigned value keeps the low bits right: for "-5" they are 0xFFFB, which is -5
    // as a 16-bit number.
    if (negative)
        value = 0u - value;
    return static_cast<int16_t>(value & 0xFFFFu);
}

// Fills the model before any file is read. Answers 0, or -1 after telling the user that the
// Windows directory cannot be had, since the path of the INI file is built from it.
int SetConfigDefaults() {
    if (GetWindowsDirectory(InstallConfig.WindowsDir, PathBufferSize) == 0) {
        ShowMessage(0, 2, GetMessageText(MSG_NO_WINDOWS_DIRECTORY));
        return -1;
    }
    StripTrailingSeparators(InstallConfig.WindowsDir, PathBufferSize);
    UpperCaseAscii(InstallConfig.WindowsDir);
    CopyBounded(InstallConfig.ConfigFilePath, InstallConfig.WindowsDir, PathBufferSize);
    JoinPath(InstallConfig.ConfigFilePath, InstallStrings[IniFileName], PathBufferSize);
    // Until ReadConfigFile replaces it, the CD root is the directory the installer was started
    // from, with its trailing backslash. On failure it is left empty.
    if (!GetModuleDirectory(hInstance, InstallConfig.CdRoot, PathBufferSize))
        InstallConfig.CdRoot[0] = '\0';
    InstallConfig.CardName = 8100;
    InstallConfig.PaymentMethod = 0;
    CopyBounded(InstallConfig.Working, InstallStrings[DefaultWorkDir], PathBufferSize);
    CopyBounded(InstallConfig.PrinterFonts, "C:\\PSFONTS", PathBufferSize);
    CopyBounded(InstallConfig.SoftwareDir, "C:\\QLX4\\DATA", PathBufferSize);
    // Replaces the whole word, so bits such as FirstTime must be set after this call, as
    // DetectInstallation does.
    InstallFlags = 0x004E;
    return 0;
}

// Answers the wizard command to start with, or a negative code: -1 no Windows directory, -2 INI
// file not readable, -3 no DISK_ID on the CD, -4 a DISK_ID for another application.
int DetectInstallation() {
    if (SetConfigDefaults() != 0)
        return -1;
    if (dos::access(InstallConfig.ConfigFilePath, dos::ACCESS_EXISTS) != 0) {
        // FirstTime without FirstUpgrade stands for a machine that has no INI file yet.
        InstallFlags |= FirstTime;
        return CMD_START_INSTALL;
    }
    // Must come before the reading, because ReadConfigFile looks for Working and CDROMDrive in
    // [Install1] only.
    MigrateConfigFile(InstallConfig.ConfigFilePath);
    if (ReadConfigFile(InstallConfig.ConfigFilePath) != 0) {
        InstallFlags |= FirstTime;
        return -2;
    }
    InstallFlags |= FirstTime | FirstUpgrade;
    int16_t application = 0;
    int16_t version = 0;
    // CdRoot now holds what the INI file recorded, no longer the installer's own directory, so
    // DISK_ID is sought on the recorded drive.
    if (ReadDiskId(&application, &version) != 0)
        return -3;
    if (application != RequiredApplication)
        return -4;
    return CMD_START_UPGRADE;
}

void MigrateConfigFile(const char* path) {
    // A TotalInst other than 0 marks a file already in the newer layout. It is written right
    // below, so a second call returns here.
    if (static_cast<int16_t>(GetPrivateProfileInt(SectionInstallations, "TotalInst", 0, path)) != 0)
        return;
    WritePrivateProfileString(SectionInstallations, "TotalInst", "1", path);
    for (const char* key : {"Working", "CDROMDrive"}) {
        char value[PathBufferSize];
        GetPrivateProfileString(SectionSetupInfo, key, "", value, sizeof value, path);
        // A file that already records the installation in [Install1] keeps what it records
        // there: an empty old key must not erase it.
        char recorded[PathBufferSize];
        GetPrivateProfileString(SectionInstall1, key, "", recorded, sizeof recorded, path);
        // An old value with text wins over the recorded one. When both are empty the key is still
        // written, so that it exists in [Install1].
        if (value[0] != '\0' || recorded[0] == '\0')
            WritePrivateProfileString(SectionInstall1, key, value, path);
    }
    // A null value deletes the key. This has to follow the loop, which still reads both keys from
    // [SetupInfo].
    WritePrivateProfileString(SectionSetupInfo, "CDROMDrive", nullptr, path);
    WritePrivateProfileString(SectionSetupInfo, "Working", nullptr, path);
}

int ReadConfigFile(const char* path) {
    // The profile calls answer their default text for a file that cannot be opened, so only this
    // trial opening reveals the failure.
    dos::FILE* test = dos::fopen(path, "r");
    if (test == nullptr) {
        ShowMessage(0, 2, GetMessageText(MSG_CANT_OPEN_INI), InstallConfig.ConfigFilePath);
        return -1;
    }
    dos::fclose(test);

    // From here on the file replaces the defaults: a key it lacks leaves its text empty or its
    // number 0. The flags alone keep their earlier bits.
    for (const TextKey& entry : DealerKeys)
        ReadText(entry, path);
    InstallConfig.CardName = ReadNumber(SectionUserPay, "CardName", path);
    for (const TextKey& entry : CardKeys)
        ReadText(entry, path);
    InstallConfig.PaymentMethod = ReadNumber(SectionUserPay, "PaymentMethod", path);
    for (const TextKey& entry : UserKeys)
        ReadText(entry, path);
    GetPrivateProfileString(SectionInstall1, "Working", "", InstallConfig.Working, PathBufferSize,
                            path);
    GetPrivateProfileString(SectionInstall1, "CDROMDrive", "", InstallConfig.CdRoot, PathBufferSize,
                            path);
    GetPrivateProfileString(SectionSetupInfo, "PrinterFonts", "", InstallConfig.PrinterFonts,
                            PathBufferSize, path);
    GetPrivateProfileString(SectionSetupInfo, "SoftwareDir", "", InstallConfig.SoftwareDir,
                            PathBufferSize, path);
    // Reading only ever turns bits on: the defaults' AutoUpdate and AutoLoad survive a "0".
    for (const FlagKey& flag : SetupFlags) {
        if (ReadNumber(SectionSetupInfo, flag.key, path) != 0)
            InstallFlags |= flag.bit;
    }
    // These three are brought to one form, "C:\QLX4\" becoming "C:\QLX4" and a root keeping its
    // backslash. CdRoot is left as recorded, as ReadDiskId takes it with or without one.
    StripTrailingSeparators(InstallConfig.Working, PathBufferSize);
    StripTrailingSeparators(InstallConfig.PrinterFonts, PathBufferSize);
    StripTrailingSeparators(InstallConfig.SoftwareDir, PathBufferSize);
    return 0;
}

// Reads two numbers from fixed columns of the CD's DISK_ID: the application in characters 6 to 8,
// the version from character 9 on, counted from 0. Answers -1, with both outputs untouched, when
// the path does not fit or the file cannot be opened.
int ReadDiskId(int16_t* application, int16_t* version) {
    // The root's own backslash is dropped before "\DISK_ID" goes on. A CD root too long for
    // the path cannot name the file, so it counts as not found rather than being cut.
    char path[DiskIdPathSize];
    CopyBounded(path, InstallConfig.CdRoot, sizeof path);
    DropTrailingBackslash(path);
    if (!AppendWhole(path, "\\DISK_ID", sizeof path))
        return -1;

    dos::FILE* file = dos::fopen(path, "rt");
    if (file == nullptr)
        return -1;
    // One byte more than is read, so that the terminator has a place even after a full read.
    char text[DiskIdReadLength + 1] = {};
    const size_t read = dos::fread(text, 1, DiskIdReadLength, file);
    dos::fclose(file);
    text[read] = '\0';
    // Characters past what the file holds read as the end of the text.
    *version = read > 9 ? ParseNumber(text + 9) : 0;
    // Ends the application's column, and so must wait until the version, which starts at this very
    // character, is parsed. With "ABCDEF 33402" the version is 402 and the application 33; without
    // the cut the latter would run on into 33402.
    text[9] = '\0';
    *application = read > 6 ? ParseNumber(text + 6) : 0;
    return 0;
}

void CreateConfigFile() {
    // Mode "wt" empties an existing file. Only a heading comment is written, the keys being left
    // to WriteConfigFile, and a failure to open is not reported.
    dos::FILE* file = dos::fopen(InstallConfig.ConfigFilePath, "wt");
    if (file == nullptr)
        return;
    dos::fprintf(file, ";\n; %s INITIALIZATION FILE\n;\n\n", InstallStrings[ProductName]);
    dos::fclose(file);
}

// Writes the groups whose bits are set, or all five for 0. Answers 1 on success and 0 on failure,
// the reverse of ReadConfigFile's sense of 0.
int WriteConfigFile(int groups) {
    HCURSOR previous = SetCursor(HourglassCursor);
    if (groups == 0)
        groups = WriteDealer | WritePayment | WriteUser | WriteSetup | WriteSettings;
    bool failed = false;
    for (const WriteGroup& group : WriteGroups) {
        // A failed group does not stop the ones after it, so as much as possible is saved and the
        // user sees a single message at the end.
        if ((groups & group.mask) && !group.write())
            failed = true;
    }
    // Restored before the message, so that the hourglass does not stay up while the user reads it.
    SetCursor(previous);
    if (failed) {
        ShowMessage(MainWindow, 2, GetMessageText(MSG_CANT_UPDATE_INI),
                    InstallConfig.ConfigFilePath);
        return 0;
    }
    return 1;
}

} // namespace install
