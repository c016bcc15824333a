// The wizard controller and the progress dialog's nesting, in a headless session on a
// temporary machine, with the installer's own resources or a fixture that lacks a page.
#include "installer.h"

#include "app/machine_folder.h"
#include "gdi/gdi.h"
#include "rc/compiled_resources.h"
#include "support/machine_fixture.h"
#include "support/scripted_input.h"
#include "user/session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

// The tests hand these sets to run() as quillex_resources_ followed by the name, together with the
// matching _size. The first set is the installer's own; the other two lack one page each, the
// country page and the read-me page, to make the creation of a page fail.
QUILLEX_RESOURCES(installer);
QUILLEX_RESOURCES(test_install_pages_without_country);
QUILLEX_RESOURCES(test_install_pages_without_readme);

namespace {

// Returns the text of a message box but the caption of other windows. The kind is asked first
// because what a message box says is not in its caption. A caption longer than 127 characters is
// cut.
std::string active_text() {
    HWND active = user::active_target();
    if (user::is_message_box(active))
        return user::message_box_text(active);
    char caption[128] = "";
    GetWindowText(active, caption, sizeof caption);
    return caption;
}

// The installer on a machine as quillex machine create makes it, with the bundled CD as D:.
class ControllerTest : public test_support::MachineFixture {
  protected:
    void make_machine() override {
        ASSERT_EQ(launcher::create_machine(m_dir.string()).status,
                  launcher::MachineStatus::Created);
    }
    // The base fixture comes first because m_kernel must exist here. Gdi is built on the kernel's
    // machine and the session on both, along with the script and the front end, so the order of
    // these lines is fixed.
    void SetUp() override {
        MachineFixture::SetUp();
        m_gdi = std::make_unique<gdi::Gdi>(m_kernel->machine());
        m_session = std::make_unique<user::Session>(*m_kernel, *m_gdi, m_steps, m_front);
        // The installer keeps its state in globals that outlive a test. Without this reset a run
        // would start from the page, flags or progress count that the one before left behind.
        install::InstallConfig = {};
        install::InstallFlags = 0;
        install::CurrentPage = 0;
        install::ProgressDialog = 0;
        install::ProgressNesting = 0;
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, since the session was built on Gdi and the
        // kernel.
        m_session.reset();
        m_gdi.reset();
        MachineFixture::TearDown();
    }
    // A click on the active window's control with this id.
    void click(int id) {
        // The control is looked up when the step's turn comes, not when it is queued, because its
        // window does not exist yet at that point. id is copied into the step, which runs after
        // this function has returned.
        m_steps.click_on([id] { return GetDlgItem(user::active_target(), id); });
    }
    // Runs the installer to its end with the given resources and returns its exit code. An empty
    // optional compares unequal to 0, so a run without an exit code fails the tests' checks. The
    // steps have to be queued before this call, and m_steps.empty() afterwards shows that the run
    // got through all of them.
    std::optional<int> run(const unsigned char* resources, size_t size) {
        m_kernel->modules().add({"INSTALL", install::INSTALL_WinMain, resources, size});
        return m_session->run_module("INSTALL", "D:\\INSTALL.EXE");
    }

    std::unique_ptr<gdi::Gdi> m_gdi;
    test_support::ScriptedInput m_steps;
    user::HeadlessFrontEnd m_front;
    std::unique_ptr<user::Session> m_session;
};

TEST_F(ControllerTest, APageThatCannotBeMadeGoesBackToThePreviousPage) {
    // 101 picks English and leads to page 160, the read-me.
    click(101);
    m_steps.then([] {
        EXPECT_EQ(user::dialog_resource(user::active_target()), 160);
        char text[200];
        GetDlgItemText(user::active_target(), 500, text, sizeof text);
        EXPECT_STREQ(text, "This text fills its resource exactly.\r\nNothing follows it.")
            << "the whole text and nothing beyond the resource";
    });
    // 200 is Continue, and the country page it leads to is missing from these resources. The
    // failure message comes up, and after IDOK page 160 must be back and still usable.
    click(200);
    m_steps.then([] { EXPECT_EQ(active_text(), "Installation failure."); });
    click(IDOK);
    m_steps.then([] { EXPECT_EQ(user::dialog_resource(user::active_target()), 160); });
    // Exit, then Yes to the stop question, ends the installer with 0.
    click(IDCANCEL);
    click(IDYES);
    EXPECT_EQ(run(quillex_resources_test_install_pages_without_country,
                  quillex_resources_test_install_pages_without_country_size),
              0);
    EXPECT_TRUE(m_steps.empty());
}

TEST_F(ControllerTest, NoFirstPageEndsTheInstaller) {
    click(101);
    // Before the read-me there is no page to return to, so the installer ends after the message,
    // without a stop question and still with 0.
    m_steps.then([] { EXPECT_EQ(active_text(), "Installation failure."); });
    click(IDOK);
    EXPECT_EQ(run(quillex_resources_test_install_pages_without_readme,
                  quillex_resources_test_install_pages_without_readme_size),
              0);
    EXPECT_TRUE(m_steps.empty());
}

TEST_F(ControllerTest, OtherNumbersGoToTheDefaultProcedure) {
    // 585 and 670 change nothing: the read-me page stays and its step with it.
    click(101);
    m_steps.then([] {
        // Taken once before the loop, so that a number which moved the installer on would show in
        // the comparisons, even if a later one moved it again.
        const int16_t step = install::CurrentStep;
        const HWND page = install::CurrentPage;
        for (WPARAM command : {585, 670, 620}) {
            EXPECT_EQ(SendMessage(install::MainWindow, WM_COMMAND, command, 0), 0);
            EXPECT_EQ(install::CurrentStep, step) << command;
            EXPECT_EQ(install::CurrentPage, page) << command;
        }
        EXPECT_TRUE(IsWindow(install::CurrentPage));
    });
    click(IDCANCEL);
    click(IDYES);
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
}

TEST_F(ControllerTest, ProgressDialogNests) {
    click(101);
    // Done inside a step because the dialog needs the running installer's MainWindow. The nesting
    // count goes to 1 and 2 with the two opens and back to 1 and 0 with the closes. The dialog is
    // destroyed at 0, and one close too many leaves the count there.
    m_steps.then([] {
        HWND first = install::OpenProgress(install::MainWindow, 0);
        // A failed ASSERT returns from this step, not from the test: the clicks queued after it
        // still follow and end the run.
        ASSERT_NE(first, 0);
        EXPECT_EQ(install::OpenProgress(install::MainWindow, 0), first) << "the same dialog";
        install::CloseProgress();
        EXPECT_TRUE(IsWindow(first)) << "one close of two opens leaves it open";
        install::CloseProgress();
        EXPECT_FALSE(IsWindow(first));
        EXPECT_EQ(install::SetProgressPos(5), 0) << "no dialog is open";
        install::CloseProgress();
        EXPECT_EQ(install::ProgressNesting, 0) << "never below 0";
    });
    click(IDCANCEL);
    click(IDYES);
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
}

// This session has no Program Manager: the group cannot be made, and the success dialog says
// where the programs are started from instead, in the chosen language.
TEST_F(ControllerTest, WithoutAProgramGroupTheSuccessDialogPointsToTheCd) {
    // The way through in French: language, read-me, country, licence, then the page with the name
    // field 301.
    click(102);
    click(200);
    click(IDOK);
    click(200);
    m_steps.then([] { SetDlgItemText(user::active_target(), 301, "Zo\xE9"); });
    click(200);
    m_steps.then([] {
        HWND dialog = user::active_target();
        // Dialog numbers carry the language offset: the success dialog is 180 in English and 180 +
        // 1 = 181 in French.
        ASSERT_EQ(user::dialog_resource(dialog), 181);
        char advice[256] = "";
        GetDlgItemText(dialog, 190, advice, sizeof advice);
        EXPECT_STREQ(advice, "Le groupe de programmes n'a pas pu \xEAtre cr\xE9\xE9 dans le "
                             "Gestionnaire de programmes. Pour commencer, lancez Korvu "
                             "Purchaser (QLX.EXE) depuis le CD-ROM.");
    });
    click(IDOK);
    // No Yes follows this cancel: once the installation is done, the run ends without the stop
    // question.
    click(IDCANCEL);
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "C/WINDOWS/QLX4.INI")) << "installed all the same";
}

// A Program Manager that answers the initiate and never a command: the installer's wait for
// the first one sleeps until its bound, once, and then it goes on as without a group.
LRESULT SilentProgmanProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A DDE client announces itself with WM_DDE_INITIATE, its window in wParam, and a server
    // agrees by sending back WM_DDE_ACK with its own window and the atoms of application and
    // topic. Later commands fall through to DefWindowProc, which acknowledges none of them, so the
    // client is left waiting.
    if (message == WM_DDE_INITIATE) {
        SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd,
                    MAKELPARAM(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ControllerTest, ASilentProgramManagerHoldsTheInstallerOnlyUntilTheBoundOfOneWait) {
    WNDCLASS wc{};
    wc.lpfnWndProc = SilentProgmanProc;
    wc.lpszClassName = "SilentProgman";
    RegisterClass(&wc);
    // The window has to exist before the run, so that it is there to receive the installer's
    // initiate.
    ASSERT_NE(
        CreateWindow("SilentProgman", "Program Manager", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr),
        0);
    click(101);
    click(200);
    click(IDOK);
    click(200);
    m_steps.then([] { SetDlgItemText(user::active_target(), 301, "Ann"); });
    click(200);
    // -1 stays if the step below never runs. The step may hold this local by reference because
    // run() returns before the test does.
    int waits_for_a_moment = -1;
    m_steps.then([&] {
        HWND dialog = user::active_target();
        ASSERT_EQ(user::dialog_resource(dialog), 180);
        char advice[256] = "";
        GetDlgItemText(dialog, 190, advice, sizeof advice);
        EXPECT_STREQ(advice, "The program group could not be made in Program Manager. To begin, "
                             "start Korvu Purchaser (QLX.EXE) from the CD-ROM.");
        // Read while the success dialog is up, so the number covers the installation and no waits
        // after it.
        waits_for_a_moment = m_steps.timed_waits();
    });
    click(IDOK);
    click(IDCANCEL);
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
    // One wait in total: after the first command has timed out, those that follow must not wait
    // again.
    EXPECT_EQ(waits_for_a_moment, 1);
    EXPECT_GE(GetTickCount(), 5000u) << "the session's clock passed the 5 s bound";
}

// A value for SYSTEM.INI, the button on the language page that should then have the focus, and the
// language offset that goes with it: 101 with 0, 102 with 1, 103 with 2.
struct LanguageCase {
    const char* system_ini_value;
    int button;
    int16_t offset;
};

class LanguageDetection : public ControllerTest,
                          public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageDetection, SystemIniProposesTheLanguage) {
    // Opening the stream replaces SYSTEM.INI as a whole, so this language.dll entry is the one
    // that detection finds there.
    std::ofstream(m_dir / "C/WINDOWS/SYSTEM.INI", std::ios::binary)
        << "[boot.description]\r\nlanguage.dll=" << GetParam().system_ini_value << "\r\n";
    m_steps.then([] {
        HWND page = user::active_target();
        EXPECT_EQ(user::dialog_resource(page), 100);
        // Both are in place before a button is pressed: detection has already set the offset and
        // moved the focus to the matching button.
        EXPECT_EQ(GetFocus(), GetDlgItem(page, GetParam().button));
        EXPECT_EQ(install::LanguageOffset, GetParam().offset);
    });
    // Escape ends the dialog with 0, which ends the installer, whatever was detected.
    m_steps.look([] {
        return std::optional<user::InputEvent>(
            user::key_event(user::InputKind::KeyDown, VK_ESCAPE));
    });
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
}

// Text after the language's name does not matter, as German (Swiss) shows, but case does: french
// falls back to English, as do Dutch and an empty value. A hex escape swallows the hex digits that
// follow it, so the literal is split after \xE7 to keep the a of "ais" out of it.
INSTANTIATE_TEST_SUITE_P(
    Values, LanguageDetection,
    ::testing::Values(LanguageCase{"French", 102, 1},
                      LanguageCase{"Fran\xE7"
                                   "ais (Suisse)",
                                   102, 1},
                      LanguageCase{"Francais", 102, 1}, LanguageCase{"German (Swiss)", 103, 2},
                      LanguageCase{"Deutsch", 103, 2}, LanguageCase{"french", 101, 0},
                      LanguageCase{"English (American)", 101, 0}, LanguageCase{"", 101, 0},
                      LanguageCase{"Dutch", 101, 0}));

TEST_F(ControllerTest, TheCountryListAndTheLicenceOfARow) {
    // The row in the list becomes CountryIndex, so the order is part of the test: Suomi/Finland
    // stands after Sverige, which a sorting list box would turn round. The array is static so that
    // the step can use it without a capture.
    static const char* const countries[] = {"U.S.A.",
                                            "Belgium (Fran\xE7"
                                            "ais)",
                                            "Belgium (Nederlands)",
                                            "Danmark",
                                            "Deutschland",
                                            "Espa\xF1"
                                            "a",
                                            "France",
                                            "Ireland",
                                            "Island",
                                            "Italia",
                                            "Luxembourg",
                                            "Nederland",
                                            "Norge",
                                            "Portugal",
                                            "\xD6sterreich",
                                            "Schweiz",
                                            "Suisse",
                                            "Svizzera",
                                            "Sverige",
                                            "Suomi/Finland",
                                            "United Kingdom"};
    click(102);
    click(200);
    m_steps.then([] {
        HWND page = user::active_target();
        ASSERT_EQ(user::dialog_resource(page), 171);
        ASSERT_EQ(SendDlgItemMessage(page, 580, LB_GETCOUNT, 0, 0), 21);
        for (int row = 0; row < 21; ++row) {
            char name[64] = "";
            // LB_GETTEXT takes no buffer size, so name has to be longer than the longest row,
            // Belgium (Nederlands) with 20 characters.
            SendDlgItemMessage(page, 580, LB_GETTEXT, static_cast<WPARAM>(row),
                               reinterpret_cast<LPARAM>(name));
            EXPECT_STREQ(name, countries[row]) << row;
        }
        EXPECT_EQ(SendDlgItemMessage(page, 580, LB_GETCURSEL, 0, 0), 0);
        // LB_SETCURSEL sends the page no notification, so the page has to ask the list itself for
        // row 16, Suisse.
        SendDlgItemMessage(page, 580, LB_SETCURSEL, 16, 0);
    });
    click(IDOK);
    m_steps.then([] {
        HWND page = user::active_target();
        ASSERT_EQ(user::dialog_resource(page), 121);
        EXPECT_EQ(install::CountryIndex, 16);
        char text[4000] = "";
        // GetDlgItemText cuts the text at the buffer's size, so the phrase looked for must lie
        // within the first 3999 characters of the licence.
        GetDlgItemText(page, 500, text, sizeof text);
        EXPECT_NE(std::string(text).find("droit suisse"), std::string::npos)
            << "licence 21016, whatever the language";
    });
    click(IDCANCEL);
    click(IDYES);
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
}

// Every page with a Continue button takes command 1 (Enter, where no button is the default) as
// Continue, and its Exit asks the stop question, which No answers by staying on the page.
TEST_F(ControllerTest, EveryPageTakesCommandOneAsContinueAndExitAsTheStopQuestion) {
    // Queues an attempt to leave the page that is then answered with No. That the page stayed
    // shows in the steps queued next, which need the same page again. page is captured by value,
    // since the steps run after this call has returned.
    const auto leave_and_stay = [this](int page) {
        m_steps.then([page] { EXPECT_EQ(user::dialog_resource(user::active_target()), page); });
        click(IDCANCEL);
        m_steps.then([page] {
            EXPECT_EQ(active_text(), "Installation of Quillex is not finished.\nStop installation?")
                << page;
        });
        click(IDNO);
    };
    const auto go_on_with_command_one = [this](int page) {
        m_steps.then([page] {
            HWND active = user::active_target();
            ASSERT_EQ(user::dialog_resource(active), page);
            if (page == 110)
                SetDlgItemText(active, 301, "Ann");
            // Posted, not sent: the step returns first and the installer's own message loop then
            // handles the command, so the page is not closed from inside the step.
            PostMessage(active, WM_COMMAND, IDOK, 0);
        });
    };
    click(101);
    leave_and_stay(160);
    go_on_with_command_one(160);
    leave_and_stay(170);
    // On the country page the button itself has the id IDOK, so a plain click gives command 1.
    click(IDOK);
    leave_and_stay(120);
    go_on_with_command_one(120);
    leave_and_stay(110);
    go_on_with_command_one(110);
    // The installation runs without Program Manager and ends with its success dialog.
    m_steps.then([] { EXPECT_EQ(user::dialog_resource(user::active_target()), 180); });
    click(IDOK);
    click(IDCANCEL);
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
}

// The read-me's list of programs lines its second column up with tabs: in the page's
// proportional font each row's description starts at one x, in every language.
class ReadMeColumns : public ControllerTest, public ::testing::WithParamInterface<int> {};

// Where the second column of a row starts: the first ink after the first gap wider than three
// blanks, in the control's client coordinates; -1 when there is none.
int second_column_x(HWND edit, int top, int height) {
    RECT rc;
    GetClientRect(edit, &rc);
    const HDC dc = GetDC(edit);
    // Measures in the control's own font; otherwise the width of a blank would be that of the DC's
    // default font.
    SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(edit, WM_GETFONT, 0, 0)));
    // One pixel more than three blanks: with a blank 3 pixels wide the gap is 10, so the single
    // spaces inside a program's name do not pass for the space between the columns.
    const int gap = 3 * LOWORD(GetTextExtent(dc, " ", 1)) + 1;
    // The background colour is sampled at the right edge, so the row's text must not reach that
    // far.
    const COLORREF paper = GetPixel(dc, rc.right - 1, top);
    int first_ink = -1;
    int blank_run = 0;
    int found = -1;
    // Goes through the pixel columns from the left; a column has ink when one of its pixels
    // differs from the paper. With a gap of 10, ink that ends at 59 and starts again at 75 leaves
    // 15 blank columns, and 75 is the answer.
    for (int x = rc.left; x < rc.right && found < 0; ++x) {
        bool ink = false;
        for (int y = top; y < top + height && !ink; ++y)
            ink = GetPixel(dc, x, y) != paper;
        if (!ink) {
            ++blank_run;
            continue;
        }
        // Tested before first_ink is set, so the indent in front of the first column is not taken
        // for the gap.
        if (first_ink >= 0 && blank_run >= gap)
            found = x;
        if (first_ink < 0)
            first_ink = x;
        blank_run = 0;
    }
    ReleaseDC(edit, dc);
    return found;
}

TEST_P(ReadMeColumns, TheProgramListsSecondColumnStartsAtOneX) {
    click(GetParam());
    m_steps.then([] {
        HWND edit = GetDlgItem(user::active_target(), 500);
        ASSERT_NE(edit, 0);
        char buffer[8000] = "";
        GetWindowText(edit, buffer, sizeof buffer);
        std::string text = buffer;
        // Each description begins with the same letter, so that its ink starts where its text
        // does whatever letter the translation begins with.
        for (const char* name : {"Korvu Purchaser", "Korvu Type Browser", "Instructions"}) {
            const size_t at = text.find(std::string("\n  ") + name);
            ASSERT_NE(at, std::string::npos) << name;
            // at stands on the line feed, so the 3 steps over it and the two blanks of the indent.
            const size_t description = text.find_first_not_of(" \t", at + 3 + std::strlen(name));
            // One character replaces another and the length stays the same, so positions found in
            // text also fit the control's new content.
            text[description] = 'l';
        }
        SetWindowText(edit, text.c_str());
        // Has the new text painted now, because second_column_x reads pixels and would otherwise
        // see what was drawn before.
        UpdateWindow(edit);
        RECT area;
        // The top of the formatting rectangle is where the first visible line starts, which need
        // not be the top of the client area.
        SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        TEXTMETRIC tm{};
        const HDC dc = GetDC(edit);
        SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(edit, WM_GETFONT, 0, 0)));
        GetTextMetrics(dc, &tm);
        ReleaseDC(edit, dc);
        std::vector<int> starts;
        for (const char* name : {"Korvu Purchaser", "Korvu Type Browser", "Instructions"}) {
            const size_t at = text.find(std::string("\n  ") + name);
            const auto row = SendMessage(edit, EM_LINEFROMCHAR, at + 1, 0) -
                             SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
            starts.push_back(
                second_column_x(edit, area.top + static_cast<int>(row) * tm.tmHeight, tm.tmHeight));
            // Also rejects the -1 for a row without a second column; three rows of -1 would
            // otherwise pass as equal below.
            EXPECT_GT(starts.back(), 0) << name;
        }
        EXPECT_EQ(starts[1], starts[0]) << "Korvu Type Browser";
        EXPECT_EQ(starts[2], starts[0]) << "Instructions";
    });
    click(IDCANCEL);
    click(IDYES);
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, ReadMeColumns, ::testing::Values(101, 102, 103));

// The splash picture is drawn stretched into its frame on the language page, one template for
// every language: its width and height must be in the frame's proportion, or it is distorted.
TEST_F(ControllerTest, TheSplashPictureHasTheShapeOfItsFrame) {
    std::ifstream file(m_dir / "D/VISUALS/QLXSPL_C.BMP", std::ios::binary);
    // Just enough of a BMP: the 14-byte file header, then the start of the info header with the
    // width at 18 and the height at 22, which ends at byte 26. The values are copied out with
    // memcpy because those offsets are not aligned for a 32-bit read.
    char header[26] = {};
    ASSERT_TRUE(file.read(header, sizeof header));
    int32_t width = 0;
    int32_t height = 0;
    std::memcpy(&width, header + 18, 4);
    std::memcpy(&height, header + 22, 4);
    ASSERT_GT(width, 0);
    ASSERT_NE(height, 0);
    // A negative height marks a bitmap stored from the top row down, so its sign is dropped for
    // the proportion.
    const double picture = static_cast<double>(width) / std::abs(height);
    m_steps.then([picture] {
        HWND dialog = user::active_target();
        ASSERT_EQ(user::dialog_resource(dialog), 100);
        RECT frame;
        GetClientRect(GetDlgItem(dialog, 106), &frame);
        const double shape =
            static_cast<double>(frame.right - frame.left) / (frame.bottom - frame.top);
        // Allows 2 percent: a picture of 2.00 in a frame of 1.97 gives 1.015 and passes, in a
        // frame of 1.90 it gives 1.053 and fails.
        EXPECT_NEAR(picture / shape, 1.0, 0.02)
            << "picture " << picture << ", frame " << frame.right << "x" << frame.bottom;
    });
    // The check is done by now; these clicks bring the installer to its end so that run() can
    // return.
    click(101);
    click(IDCANCEL);
    click(IDYES);
    EXPECT_EQ(run(quillex_resources_installer, quillex_resources_installer_size), 0);
    EXPECT_TRUE(m_steps.empty());
}

} // namespace
