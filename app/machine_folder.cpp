/*
 * Makes, opens and resets machine folders. create_machine and ensure_machine look at the folder,
 * take its lock, look again and then fill it, first the drives, then machine.ini, then the disk
 * images. reset_machine keeps machine.ini and builds the drives anew around it. The helpers report
 * through a MachineResult, which on success also carries the session lock, if one was asked for,
 * out to the caller.
 */
#include "app/machine_folder.h"

#include "app/bundled_cd.h"
#include "app/drive_image.h"
#include "base/machine_config.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace launcher {

namespace fs = std::filesystem;

namespace {

bool write_file(const fs::path& path, std::span<const unsigned char> data, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    out.close();
    // Looked at after close, because buffered bytes may reach the disk only then. A failed open
    // shows up here too, as the stream keeps its error state through the write.
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool write_text(const fs::path& path, std::string_view text, std::string& error) {
    return write_file(path, {reinterpret_cast<const unsigned char*>(text.data()), text.size()},
                      error);
}

bool make_folder(const fs::path& path, std::string& error) {
    std::error_code ec;
    // A folder that is already there is no error, so this can be called on the machine folder
    // itself before its lock is taken.
    fs::create_directories(path, ec);
    if (ec) {
        error = "cannot make " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// A folder that may be made into a machine: absent, or an empty folder. The lock file of a
// session that took it before filling it does not count.
bool is_free(const fs::path& dir, std::error_code& ec) {
    // False has two meanings that callers tell apart by ec: set, the folder could not be looked
    // at; clear, something is in the way. not_empty turns the two into different messages.
    if (!fs::exists(dir, ec))
        return !ec;
    if (!fs::is_directory(dir, ec))
        return false;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != session_lock_name)
            return false;
    return !ec;
}

// The programs of the Windows directory: its shell, the Task List, the document viewers
// that WIN.INI's associations name, and the window-system sample.
struct WindowsProgram {
    const char* file;
    const char* module;
};
// Each becomes a one-line text file, such as "QUILLEX PROGRAM PROGMAN". The names that
// default_win_ini and default_system_ini refer to must be among them.
constexpr WindowsProgram windows_programs[] = {
    {"PROGMAN.EXE", "PROGMAN"}, {"TASKMAN.EXE", "TASKMAN"},   {"WRITE.EXE", "WRITE"},
    {"NOTEPAD.EXE", "NOTEPAD"}, {"CONTROLS.EXE", "CONTROLS"},
};

MachineResult failed(std::string error) {
    return {MachineStatus::Failed, std::move(error), std::nullopt};
}

// The drives of a fresh machine, its settings aside.
MachineResult fill_drives(const fs::path& dir) {
    // Writes no machine.ini, which is why reset_machine can call it without touching the user's
    // settings. It stops at the first failure and leaves what it has written so far.
    std::string error;
    const fs::path windows = dir / "C" / "WINDOWS";
    if (!make_folder(dir / "A", error) || !make_folder(windows, error) ||
        !make_folder(dir / "D", error))
        return failed(error);
    if (!write_text(windows / "SYSTEM.INI", default_system_ini(), error) ||
        !write_text(windows / "WIN.INI", default_win_ini(), error))
        return failed(error);
    for (const WindowsProgram& program : windows_programs)
        if (!write_text(windows / program.file,
                        "QUILLEX PROGRAM " + std::string(program.module) + "\r\n", error))
            return failed(error);
    for (const auto& file : bundled_cd()) {
        fs::path target = dir / "D" / fs::path(file.path);
        // The parent comes first, as a bundled path may lie in subfolders and opening a file for
        // writing does not make them.
        if (!make_folder(target.parent_path(), error) || !write_file(target, file.data, error))
            return failed(error);
    }
    return {MachineStatus::Created, {}, std::nullopt};
}

MachineResult fill_machine(const fs::path& dir, base::FreshFloppy floppy) {
    MachineResult result = fill_drives(dir);
    // machine.ini follows the drives, so a failure while filling them leaves a folder that
    // ensure_machine does not take for a finished machine. It must precede refresh_image_drives,
    // which loads the configuration from it.
    if (result.status == MachineStatus::Created &&
        !write_text(dir / "machine.ini", base::default_machine_ini(floppy), result.error))
        result.status = MachineStatus::Failed;
    if (result.status == MachineStatus::Created && !refresh_image_drives(dir, &result.error))
        result.status = MachineStatus::Failed;
    return result;
}

// The lock of the folder, made first when it is missing; no result when it is held, else the
// refusal.
std::optional<MachineResult> take_lock(const std::string& dir, Locking locking,
                                       std::optional<SessionLock>& lock) {
    // With no locking asked for, the lock stays empty and the folder is not made here; the filling
    // makes it along with the drives.
    if (locking == Locking::None)
        return std::nullopt;
    std::string error;
    if (!make_folder(dir, error))
        return failed(error);
    LockAttempt attempt = SessionLock::take(dir);
    // A folder held by another session is told apart from a lock that could not be taken, so that
    // the caller can answer the two differently.
    if (!attempt.lock)
        return MachineResult{attempt.in_use ? MachineStatus::InUse : MachineStatus::Failed,
                             std::move(attempt.error), std::nullopt};
    lock = std::move(attempt.lock);
    return std::nullopt;
}

MachineResult with_lock(MachineResult result, std::optional<SessionLock> lock) {
    // The lock goes out with the result even when filling failed, so there is no gap between
    // making the machine and the caller's use of it.
    result.lock = std::move(lock);
    return result;
}

MachineResult not_empty(const std::string& dir, std::error_code ec, bool machine_wanted) {
    if (ec)
        return failed("cannot look at " + dir + ": " + ec.message());
    std::error_code kind_ec;
    // A plain file at the path comes here as well, since is_free refuses it, and gets words of its
    // own instead of being called not empty.
    if (fs::exists(dir, kind_ec) && !fs::is_directory(dir, kind_ec))
        return {MachineStatus::NotEmpty, dir + " is not a folder; a machine is a folder",
                std::nullopt};
    return {MachineStatus::NotEmpty,
            machine_wanted ? dir + " is not a machine (it has no machine.ini) and is not empty"
                           : dir + " already exists and is not empty; a machine is made in a "
                                   "new folder",
            std::nullopt};
}

bool has_machine_ini(const std::string& dir, std::error_code& ec) {
    return fs::exists(fs::path(dir) / "machine.ini", ec);
}

} // namespace

MachineResult create_machine(const std::string& dir, Locking locking, base::FreshFloppy floppy) {
    std::error_code ec;
    // The first look comes before take_lock, which makes a missing folder and locks it, so a
    // folder that is refused here is left as it was.
    if (!is_free(dir, ec))
        return not_empty(dir, ec, false);
    std::optional<SessionLock> lock;
    if (auto refused = take_lock(dir, locking, lock))
        return std::move(*refused);
    // Another process may have filled the folder between the look and the lock.
    if (!is_free(dir, ec))
        return not_empty(dir, ec, false);
    return with_lock(fill_machine(dir, floppy), std::move(lock));
}

MachineResult ensure_machine(const std::string& dir, Locking locking) {
    std::error_code ec;
    // Two kinds of folder pass: one with a machine.ini, whatever else it holds, and one that is
    // free to be filled.
    if (!has_machine_ini(dir, ec) && !is_free(dir, ec))
        return not_empty(dir, ec, true);
    std::optional<SessionLock> lock;
    if (auto refused = take_lock(dir, locking, lock))
        return std::move(*refused);
    // Asked again under the lock, because another process may have made the machine since the
    // first look. Its work is then used as it stands instead of being filled over.
    if (has_machine_ini(dir, ec))
        return with_lock({MachineStatus::Existing, {}, std::nullopt}, std::move(lock));
    if (!is_free(dir, ec))
        return not_empty(dir, ec, true);
    return with_lock(fill_machine(dir, base::FreshFloppy::Folder), std::move(lock));
}

MachineResult reset_machine(const std::string& dir) {
    std::error_code ec;
    if (!has_machine_ini(dir, ec)) {
        if (ec)
            return failed("cannot look at " + dir + ": " + ec.message());
        return {MachineStatus::NotEmpty, dir + " is not a machine (it has no machine.ini)",
                std::nullopt};
    }
    std::string error;
    auto config = base::load_machine_config(dir, &error);
    if (!config)
        return failed(error);
    std::optional<SessionLock> lock;
    if (auto refused = take_lock(dir, Locking::Session, lock))
        return std::move(*refused);

    // The drive folders the machine has, as after create: a link there maps a drive onto a
    // folder of the user's, whose files a reset must not remove.
    const fs::path root = dir;
    // A, C and D are listed whether or not the configuration has them, because fill_drives writes
    // to all three. A machine that also has a drive E gives A, C, D and E, and the search below
    // keeps a letter from being listed twice.
    std::vector<fs::path> drives;
    for (const char letter : {'A', 'C', 'D'})
        drives.push_back(root / std::string(1, letter));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (config->drive(letter).kind != base::DriveKind::None &&
            std::find(drives.begin(), drives.end(), root / std::string(1, letter)) == drives.end())
            drives.push_back(root / std::string(1, letter));
    // All drives are looked at before the first is emptied, so that a refusal leaves the machine
    // whole.
    for (const fs::path& drive : drives)
        if (fs::is_symlink(drive, ec))
            return failed(drive.string() + " is a link to a folder of its own; a reset would "
                                           "empty that folder, so it is left to you");

    // The machine's own settings stay; everything of its drives goes.
    for (const fs::path& drive : drives) {
        // A drive folder that does not exist is no error here. A failure part of the way leaves
        // the drives before it already emptied.
        fs::remove_all(drive, ec);
        if (ec)
            return failed("cannot empty " + drive.string() + ": " + ec.message());
    }
    fs::remove_all(root / ".dosattrib", ec);
    // fill_machine would not do here, since it writes a default machine.ini over the user's own.
    MachineResult result = fill_drives(root);
    // fill_drives makes A, C and D; this brings back the others, such as an E, as empty folders.
    // It has to come before the refresh, which moves the folders of image drives into their
    // images.
    for (const fs::path& drive : drives)
        if (result.status == MachineStatus::Created && !make_folder(drive, result.error))
            result.status = MachineStatus::Failed;
    if (result.status == MachineStatus::Created && !refresh_image_drives(dir, &result.error))
        result.status = MachineStatus::Failed;
    return with_lock(std::move(result), std::move(lock));
}

std::string default_win_ini() {
    // Windows puts the document's name in place of the caret, so opening README.WRI runs write.exe
    // with README.wri.
    return "[windows]\r\n"
           "load=\r\n"
           "run=\r\n"
           "\r\n"
           "[Extensions]\r\n"
           "wri=write.exe ^.wri\r\n"
           "txt=notepad.exe ^.txt\r\n";
}

std::string default_system_ini() {
    // The shell named here is the PROGMAN.EXE that fill_drives puts in the same folder. The line
    // ends are written out as CR LF because write_file works in binary and adds none.
    return "[boot]\r\n"
           "shell=progman.exe\r\n"
           "\r\n"
           "[boot.description]\r\n"
           "display.drv=VGA\r\n"
           "keyboard.typ=Enhanced 101 or 102 key US and Non US keyboards\r\n"
           "language.dll=English (American)\r\n"
           "codepage=437\r\n"
           "woafont.fon=English (437)\r\n"
           "aspect=100,96,96\r\n";
}

} // namespace launcher
