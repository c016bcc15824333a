// The utility as a user meets it: the main dialog, the refusal beside the catalogue's
// applications, and Backup, Uninstall and Restore through their dialogs, with a stand-in
// Program Manager where the group matters.
#include "kestrim.h"
#include "utility_session.h"

#include <string>
#include <vector>

namespace {

using utility_test::ProgmanCommands;

// The same value as IDCANCEL, the command a dialog gets for Escape, which is why VK_ESCAPE ends
// the utility from the main dialog in these tests.
constexpr int ExitButton = 2;
constexpr int BackupButton = 2001;
constexpr int RestoreButton = 2002;
constexpr int UninstallButton = 2003;
constexpr int HelpField = 2004;

// The tests queue their input and checks first and call run() last, so a check's body runs inside
// run(), not where it is written. Locals captured by reference must therefore live until run()
// returns, as the loop's row c does.
class UtilityDialogs : public utility_test::UtilitySession {
  protected:
    void expect_dialog(HWND window, int number, const char* what) {
        EXPECT_EQ(user::dialog_resource(window), number) << what;
    }
};

// The language number is added to the first dialog's number: 0 gives 200, 1 gives 201, 2 gives
// 202. Each row rewrites the configuration file and starts the utility again in the same session.
TEST_F(UtilityDialogs, LanguageFromTheSettingsPicksTheMainDialogAndItsHelp) {
    struct Case {
        const char* language;
        int dialog;
        const char* caption;
        const char* help_start;
    };
    const Case cases[] = {
        {"0", 200, "Quillex Backup/Restore Utility", "QUILLEX BACKUP"},
        {"1", 201, "Quillex - Sauvegarde/Restauration", "QUILLEX : SAUVEGARDE"},
        {"2", 202, "Quillex Sicherung und Wiederherstellen", "QUILLEX SICHERN"},
    };
    for (const Case& c : cases) {
        install(std::string("Language=") + c.language + "\r\n");
        check([&](HWND main) {
            expect_dialog(main, c.dialog, c.language);
            EXPECT_EQ(caption(main), c.caption);
            // A search with rfind from position 0 can match only at the very start, so a result of
            // 0 means that the help text begins with help_start.
            EXPECT_EQ(item(main, HelpField).rfind(c.help_start, 0), 0u) << c.language;
            EXPECT_EQ(GetFocus(), GetDlgItem(main, ExitButton)) << "Exit has the focus";
        });
        // Return presses the button that has the focus, here Exit, so this key also proves the
        // focus checked above.
        key(VK_RETURN);
        EXPECT_EQ(run(), 0) << c.language;
    }
}

TEST_F(UtilityDialogs, WithoutAConfigurationFileTheUtilityIsEnglish) {
    check([&](HWND main) { expect_dialog(main, 200, "no QLX4.INI"); });
    key(VK_ESCAPE);
    EXPECT_EQ(run(), 0);
}

TEST_F(UtilityDialogs, CloseOnTheSystemMenuEndsTheUtility) {
    m_script.look([]() -> std::optional<user::InputEvent> {
        user::InputEvent close;
        close.kind = user::InputKind::SystemClose;
        return close;
    });
    EXPECT_EQ(run(), 0);
}

// The number after the last language that has a dialog. No input is queued, so the utility has to
// come back from run() by itself, and with the ordinary answer 0.
TEST_F(UtilityDialogs, LanguageWithoutDialogsEndsWithoutAWord) {
    install("Language=3\r\n");
    EXPECT_EQ(run(), 0);
}

// Counts the top-level windows made from dialog 200, so it sees the English main dialog only.
int MainDialogsShown() {
    // The callback captures nothing, so that it can be passed as a plain function pointer, and
    // needs a variable that outlives the stack frame. It is set to 0 on each call, since a static
    // keeps the last result.
    static int count;
    count = 0;
    EnumWindows(
        [](HWND hwnd, LPARAM) {
            if (user::dialog_resource(hwnd) == 200)
                ++count;
            // TRUE keeps the enumeration going; FALSE would stop it at the first window.
            return TRUE;
        },
        0);
    return count;
}

TEST_F(UtilityDialogs, SecondStartShowsNothingAndTheFirstGoesOn) {
    install();
    put("D/KESTRIM.EXE", "QUILLEX PROGRAM KESTRIM\r\n");
    // The second start is an input event like a key, so it happens while the first instance is
    // waiting in its main dialog, and the check queued after it sees the result.
    m_script.look([]() -> std::optional<user::InputEvent> {
        user::InputEvent start;
        start.kind = user::InputKind::StartProgram;
        start.command_line = "D:\\KESTRIM.EXE";
        return start;
    });
    check([&](HWND active) {
        expect_dialog(active, 200, "the first instance's dialog");
        EXPECT_EQ(MainDialogsShown(), 1);
    });
    click(BackupButton);
    check([&](HWND dialog) { expect_dialog(dialog, 300, "the first instance works on"); });
    // One Escape for the backup dialog and one for the main dialog beneath it.
    key(VK_ESCAPE);
    key(VK_ESCAPE);
    EXPECT_EQ(run(), 0);
}

TEST_F(UtilityDialogs, RefusesToRunBesideTheCatalogueApplications) {
    // CreateWindow fails for a class that is not registered, so both names are registered before
    // the rows use them.
    for (const char* name : {"KorvuPurchaser", "brframe"}) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }
    struct Case {
        const char* window_class;
        const char* title;
        bool refused;
    };
    // KorvuPurchaser counts as running only together with its title: the same class titled "Order
    // Form" is let through. For brframe the class is enough, whatever the title says.
    const Case cases[] = {
        {"KorvuPurchaser", "Korvu Purchaser", true},
        {"KorvuPurchaser", "Order Form", false},
        {"brframe", "Any browser title", true},
    };
    for (const Case& c : cases) {
        HWND running =
            CreateWindow(c.window_class, c.title, WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
        ASSERT_NE(running, 0);
        check([&](HWND active) {
            if (c.refused) {
                ASSERT_TRUE(user::is_message_box(active)) << c.title;
                EXPECT_EQ(user::message_box_text(active),
                          "Can't uninstall while Quillex applications are running.");
                EXPECT_EQ(caption(active), "");
                // The box belongs to dialog 200, so the main dialog already exists when the
                // refusal appears.
                expect_dialog(GetParent(active), 200, "the box's owner");
            } else {
                expect_dialog(active, 200, c.title);
            }
        });
        // One key is enough in both cases: after the box is answered the utility ends without a
        // second key for its main dialog.
        key(c.refused ? VK_RETURN : VK_ESCAPE);
        EXPECT_EQ(run(), 0) << c.title;
        // The window must go before the next row, or a refusing one would still be found there.
        DestroyWindow(running);
    }
}

// Backup takes two presses of OK: the first takes in the target and asks for confirmation, the
// second copies. The texts of control 3001 show which step the dialog has reached.
TEST_F(UtilityDialogs, BackupToTheFloppy) {
    install();
    put("C/QLX4/DATA/SCRATCH.TMP", "scratch");
    click(BackupButton);
    check([&](HWND dialog) {
        expect_dialog(dialog, 300, "backup dialog");
        EXPECT_EQ(caption(dialog), "QLX Backup");
        EXPECT_EQ(item(dialog, 3001),
                  "Please enter the drive or directory to which you wish to back up QLX.");
        EXPECT_EQ(item(dialog, 3002), "A:\\");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 3002));
        EXPECT_FALSE(IsWindowEnabled(GetParent(dialog))) << "the main dialog waits";
    });
    // Typed in lower case on purpose: after OK the field shows A:\, so the target is put in upper
    // case before it is used.
    fill(3002, "a:\\");
    click(IDOK);
    check([&](HWND dialog) {
        EXPECT_EQ(item(dialog, 3001), "Select OK to begin backup or Cancel to exit.");
        EXPECT_EQ(item(dialog, 3002), "A:\\");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    });
    click(IDOK);
    // The dialog behind the box, its parent, already carries the success text while the box is
    // open.
    check([&](HWND box) {
        expect_dialog(box, 320, "success box");
        EXPECT_EQ(caption(box), "Success");
        EXPECT_EQ(item(GetParent(box), 3001), "Backup of QLX was successful.");
    });
    key(VK_ESCAPE); // the success box has no Cancel: nothing happens
    check([&](HWND box) { expect_dialog(box, 320, "still the success box"); });
    key(VK_RETURN);
    check([&](HWND main) { expect_dialog(main, 200, "back in the main dialog"); });
    key(VK_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(get("A/QLX4/PURCHASE.FIL"), "records");
    EXPECT_EQ(get("A/QLX4/PEND/ORDER1.DAT"), "order");
    EXPECT_TRUE(is_folder("A/QLX4/PREV"));
    EXPECT_TRUE(is_folder("A/QLX4/DATA"));
    // The configuration file goes beside the QLX4 folder on the target, not into it. make_backup()
    // below builds the same layout for Restore.
    EXPECT_TRUE(host_exists("A/QLX4.INI"));
}

// The two refusals come at different steps: the installation's drive is refused at the first OK, a
// target that cannot be written only at the second. After the failure the focus is back in the
// entry field, and Cancel still leaves.
TEST_F(UtilityDialogs, BackupAsksAgainForATargetOnTheInstallationsDriveOrOneThatFails) {
    install();
    click(BackupButton);
    fill(3002, "c:\\save");
    click(IDOK);
    check([&](HWND dialog) {
        EXPECT_EQ(item(dialog, 3001), "Can't backup to drive where QLX is already installed. "
                                      "Enter another location.");
        EXPECT_EQ(item(dialog, 3002), "C:\\SAVE");
    });
    // Without a drive letter the name passes the check that refused C:\SAVE, so the dialog goes on
    // to its confirmation and the failure comes from the copying.
    fill(3002, "SAVE");
    click(IDOK);
    check([&](HWND dialog) {
        EXPECT_EQ(item(dialog, 3001), "Select OK to begin backup or Cancel to exit.");
    });
    click(IDOK);
    check([&](HWND dialog) {
        EXPECT_EQ(item(dialog, 3001),
                  "Drive or directory was invalid or there was insufficient space. Please select "
                  "another location and select OK to try again.");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 3002));
    });
    click(IDCANCEL);
    check([&](HWND main) { expect_dialog(main, 200, "Cancel closes the backup"); });
    key(VK_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(host_exists("C/SAVE"));
}

TEST_F(UtilityDialogs, UninstallRemovesEverythingAndBackupThenFindsNothing) {
    install();
    put("C/PSFONTS/AFM/FONT.AFM", "metrics");
    // Queued ahead of the click, so that the window is there before the uninstall looks for
    // Program Manager.
    start_progman_later();
    click(UninstallButton);
    check([&](HWND dialog) {
        expect_dialog(dialog, 400, "uninstall dialog");
        EXPECT_EQ(item(dialog, 4001), "Select OK to begin Uninstall or Cancel to exit.");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    });
    click(IDOK);
    check([&](HWND box) {
        expect_dialog(box, 320, "success box");
        EXPECT_EQ(item(GetParent(box), 4001), "Uninstall of QLX was successful.");
    });
    key(VK_RETURN);
    // The click looks for its button in the active window, so it also shows that closing the
    // success box led back to the main dialog.
    click(BackupButton);
    check([&](HWND dialog) {
        EXPECT_EQ(item(dialog, 3001), "No QLX Installation exists.");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    });
    click(IDOK);
    click(UninstallButton);
    check([&](HWND dialog) { EXPECT_EQ(item(dialog, 4001), "No QLX Installation exists."); });
    click(IDOK);
    check([&](HWND main) { expect_dialog(main, 200, "back in the main dialog"); });
    key(VK_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(host_exists("C/WINDOWS/QLX4.INI"));
    EXPECT_FALSE(host_exists("C/QLX4"));
    EXPECT_EQ(get("C/PSFONTS/AFM/FONT.AFM"), "metrics");
    // The whole list is compared, so a repeated deletion or any other command would fail the test
    // too.
    EXPECT_EQ(ProgmanCommands(), std::vector<std::string>{"[DeleteGroup(\"Quillex\")]"});
}

TEST_F(UtilityDialogs, UninstallWithoutProgramManagerStillReportsSuccess) {
    install();
    click(UninstallButton);
    click(IDOK);
    check([&](HWND box) { expect_dialog(box, 320, "success box"); });
    key(VK_RETURN);
    key(VK_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(host_exists("C/QLX4"));
    EXPECT_TRUE(ProgmanCommands().empty());
}

class UtilityRestore : public UtilityDialogs {
  protected:
    // A backup on the floppy of the installation in C:\QLX4, made when the CD was E:.
    void make_backup() {
        put("A/QLX4.INI", "[Install1]\r\nWorking=C:\\QLX4\r\nCDROMDrive=E:\\\r\n");
        put("A/QLX4/PURCHASE.FIL", "records");
        put("A/QLX4/PEND/ORDER1.DAT", "order");
        folder("A/QLX4/PREV");
    }
    // Restore from A:\ through the dialog, ending on its success box and then the utility.
    void restore() {
        // The window is started even when a test expects no commands: an empty list then means
        // that nothing was sent, not that nobody listened.
        start_progman_later();
        click(RestoreButton);
        check([&](HWND dialog) {
            expect_dialog(dialog, 500, "restore dialog");
            EXPECT_EQ(item(dialog, 5001),
                      "Please enter the drive or directory from which to restore QLX.");
            EXPECT_EQ(item(dialog, 5002), "A:\\");
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 5002));
        });
        click(IDOK);
        check([&](HWND dialog) {
            EXPECT_EQ(item(dialog, 5001), "Select OK to begin Restore or Cancel to exit.");
        });
        click(IDOK);
        check([&](HWND box) {
            expect_dialog(box, 320, "success box");
            const HWND dialog = GetParent(box);
            EXPECT_EQ(item(dialog, 5001), "Restoration of QLX was successful.");
            // With the restore done there is nothing left to cancel, so only OK remains.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));
        });
        key(VK_RETURN);
        check([&](HWND main) { expect_dialog(main, 200, "back in the main dialog"); });
        key(VK_ESCAPE);
        EXPECT_EQ(run(), 0);
    }
    // The default "(none)" keeps a missing key apart from one with an empty value.
    std::string config(const char* section, const char* key) {
        char value[UtilityPathSize];
        GetPrivateProfileString(section, key, "(none)", value, sizeof value,
                                "C:\\WINDOWS\\QLX4.INI");
        return value;
    }
};

TEST_F(UtilityRestore, AfterUninstallTheGroupComesBackFromInstallInf) {
    make_backup();
    // The lines come in pairs, a path and then its title, and the path is put after the CD drive:
    // "D:" and "\QLX.EXE" give D:\QLX.EXE. The empty line ends the list, so the pair after it
    // makes no item.
    put("D/INSTALL.INF", "\\QLX.EXE\r\nKorvu Purchaser\r\n\r\n\\UNUSED.EXE\r\nNot listed\r\n");
    restore();
    EXPECT_EQ(config("Install1", "CDROMDrive"), "D:\\");
    EXPECT_EQ(get("C/QLX4/PEND/ORDER1.DAT"), "order");
    const std::vector<std::string> expected = {
        "[CreateGroup(\"Quillex\")]",
        "[AddItem(D:\\QLX.EXE,Korvu Purchaser)]",
        "[ShowGroup(Quillex,1)]",
    };
    EXPECT_EQ(ProgmanCommands(), expected);
}

TEST_F(UtilityRestore, WithoutInstallInfTheFourBuiltInItems) {
    make_backup();
    restore();
    const std::vector<std::string> expected = {
        "[CreateGroup(\"Quillex\")]",
        "[AddItem(D:\\FREE\\PC\\README.WRI,Readme First)]",
        "[AddItem(D:\\FREE\\PC\\BROWSER\\BROWSER.EXE,Korvu Type Browser)]",
        "[AddItem(D:\\QLX.EXE,Korvu Purchaser)]",
        "[AddItem(D:\\KESTRIM.EXE,Backup or Remove QLX)]",
        "[ShowGroup(Quillex,1)]",
    };
    EXPECT_EQ(ProgmanCommands(), expected);
}

// A path without its backslash, a title that needs quotes, a last line without its line end,
// and a last path line without a title, which names no item and is not sent.
TEST_F(UtilityRestore, InstallInfLinesAreTakenAsTheyStand) {
    make_backup();
    // A path without a leading backslash becomes D:QLX.EXE, as nothing is inserted after the
    // drive. Parentheses in a title are doubled and its comma puts it in quotes, since both are
    // part of the command syntax. Each line loses its last character, normally the line end, so
    // the final title without one becomes "Backup or Remove QL".
    put("D/INSTALL.INF", "QLX.EXE\r\nKorvu Purchaser\r\n\\README.WRI\r\nRead (me), first\r\n"
                         "\\KESTRIM.EXE\r\nBackup or Remove QLX");
    restore();
    std::vector<std::string> expected = {
        "[CreateGroup(\"Quillex\")]",
        "[AddItem(D:QLX.EXE,Korvu Purchaser)]",
        "[AddItem(D:\\README.WRI,\"Read ((me)), first\")]",
        "[AddItem(D:\\KESTRIM.EXE,Backup or Remove QL)]",
        "[ShowGroup(Quillex,1)]",
    };
    EXPECT_EQ(ProgmanCommands(), expected);

    // The group is built only where no installation exists, so the first restore's files and
    // configuration must go before the second. The list keeps growing from run to run and is
    // emptied as well. The backup on A: stays and serves again.
    ProgmanCommands().clear();
    std::filesystem::remove_all(m_dir / "C/QLX4");
    std::filesystem::remove(m_dir / "C/WINDOWS/QLX4.INI");
    put("D/INSTALL.INF", "\\QLX.EXE\r\nKorvu Purchaser\r\n\\KESTRIM.EXE\r\n");
    restore();
    expected = {
        "[CreateGroup(\"Quillex\")]",
        "[AddItem(D:\\QLX.EXE,Korvu Purchaser)]",
        "[ShowGroup(Quillex,1)]",
    };
    EXPECT_EQ(ProgmanCommands(), expected);
}

// A line longer than the 199 characters of the line buffer is cut there and loses its last
// character like every line; its rest is skipped, so the pairs after it stay in step.
TEST_F(UtilityRestore, AnOverlongInstallInfLineIsCutAndItsRestSkipped) {
    make_backup();
    // Both texts are 250 characters long: 16 and 234 t's here, a backslash and 249 P's below. The
    // title is cut to 199 and loses one more, which leaves 198. The path may take 199 with its
    // drive, so "D:" is followed by 197 of its characters.
    const std::string title = "Korvu Purchaser " + std::string(234, 't');
    const std::string path = "\\" + std::string(249, 'P');
    put("D/INSTALL.INF", "\\QLX.EXE\r\n" + title + "\r\n" + path + "\r\nLong path\r\n" +
                             "\\KESTRIM.EXE\r\nBackup or Remove QLX\r\n");
    restore();
    const std::vector<std::string> expected = {
        "[CreateGroup(\"Quillex\")]",
        "[AddItem(D:\\QLX.EXE," + title.substr(0, 198) + ")]",
        "[AddItem(" + ("D:" + path).substr(0, 199) + ",Long path)]",
        "[AddItem(D:\\KESTRIM.EXE,Backup or Remove QLX)]",
        "[ShowGroup(Quillex,1)]",
    };
    EXPECT_EQ(ProgmanCommands(), expected);
}

// The group's commands are awaited with messages dispatched, while the dialog still asks for
// confirmation: an OK pressed then is ignored, so that the restore runs once.
TEST_F(UtilityRestore, OkPressedWhileProgramManagerIsAwaitedIsIgnored) {
    make_backup();
    utility_test::ProgmanOnNextCommand() = [] {
        SendMessage(user::active_target(), WM_COMMAND, IDOK, 0);
        SendMessage(user::active_target(), WM_COMMAND, IDCANCEL, 0);
    };
    restore();
    // One CreateGroup, the four built-in items and one ShowGroup. A second run of the restore
    // would have added to them.
    EXPECT_EQ(ProgmanCommands().size(), 6u);
}

TEST_F(UtilityRestore, OverAnInstallationTheGroupIsLeftAlone) {
    install();
    make_backup();
    restore();
    EXPECT_TRUE(ProgmanCommands().empty());
}

// The first OK does not look for a backup: it only puts the source in upper case and asks for
// confirmation. The missing backup shows at the second OK, and the dialog stays open for another
// source.
TEST_F(UtilityRestore, SourceWithoutBackupAsksAgain) {
    click(RestoreButton);
    fill(5002, "a:\\nothing");
    click(IDOK);
    check([&](HWND dialog) { EXPECT_EQ(item(dialog, 5002), "A:\\NOTHING"); });
    click(IDOK);
    check([&](HWND dialog) {
        expect_dialog(dialog, 500, "still the restore dialog");
        EXPECT_EQ(
            item(dialog, 5001).rfind("Restoration failed because backup image was invalid", 0), 0u);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 5002));
    });
    key(VK_ESCAPE);
    key(VK_ESCAPE);
    EXPECT_EQ(run(), 0);
    // A restore that fails must not leave a configuration file, or later starts would take the
    // machine for an installed one.
    EXPECT_FALSE(host_exists("C/WINDOWS/QLX4.INI"));
}

class WindowPlacement : public utility_test::UtilitySession {
  protected:
    HWND window(int x, int y, int width, int height) {
        return CreateWindow("ProgmanStandIn", "", WS_POPUP, x, y, width, height, 0, 0, 0, nullptr);
    }
    static RECT rect_of(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return r;
    }
};

TEST_F(WindowPlacement, CenterWindowOverAnotherOrOnTheScreen) {
    struct Case {
        const char* what;
        int over_x, over_y, over_width, over_height; // over_width 0: no window
        int width, height;
        int x, y;
    };
    // The screen is 640 by 480: (640 - 200) / 2 = 220 and (480 - 100) / 2 = 190. Over a window its
    // origin is added: 100 + (300 - 100) / 2 = 200. The result is then kept on the screen: near
    // the right edge 500 + 50 = 550 becomes 640 - 200 = 440, near the bottom 450 becomes 380, and
    // -175 above the screen becomes 0. A window larger than the screen starts at 0, 0.
    const Case cases[] = {
        {"on the screen", 0, 0, 0, 0, 200, 100, 220, 190},
        {"larger than the screen", 0, 0, 0, 0, 700, 500, 0, 0},
        {"over a window", 100, 100, 300, 200, 100, 50, 200, 175},
        {"over one near the right edge", 500, 100, 300, 200, 200, 100, 440, 150},
        {"over one near the bottom", 100, 400, 300, 200, 200, 100, 150, 380},
        {"over one partly above the screen", 100, -150, 300, 100, 200, 150, 150, 0},
    };
    for (const Case& c : cases) {
        HWND over = c.over_width ? window(c.over_x, c.over_y, c.over_width, c.over_height) : 0;
        // No row expects 5, 5, so a window that was not moved fails.
        HWND placed = window(5, 5, c.width, c.height);
        kestrim::CenterWindow(placed, over);
        const RECT r = rect_of(placed);
        EXPECT_EQ(r.left, c.x) << c.what;
        EXPECT_EQ(r.top, c.y) << c.what;
        EXPECT_EQ(r.right - r.left, c.width) << c.what;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.what;
        DestroyWindow(placed);
        if (over)
            DestroyWindow(over);
    }
}

} // namespace
