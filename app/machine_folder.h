// Making machine folders on the host: the drives of a fresh emulated PC, its settings and
// a copy of the bundled CD.
#pragma once

#include "app/session_lock.h"
#include "base/machine_config.h"

#include <optional>
#include <string>

namespace launcher {

enum class MachineStatus {
    Created,  // a fresh machine was made
    Existing, // the folder already holds a machine (ensure_machine only)
    NotEmpty, // the folder exists and is not empty, or is not a folder
    InUse,    // another session holds the machine's lock (Locking::Session only)
    Failed,   // the host refused (message in error)
};

enum class Locking {
    None,    // the folder is only looked at and made
    Session, // the session's lock is taken before anything is written, and kept in the result
};

struct MachineResult {
    MachineStatus status = MachineStatus::Failed;
    std::string error;               // for NotEmpty, InUse and Failed: what to tell the user
    std::optional<SessionLock> lock; // Locking::Session, Created or Existing: the lock held
};

// Makes a fresh machine in dir, which must not exist or be an empty folder:
// dir/machine.ini, dir/C/WINDOWS with SYSTEM.INI, WIN.INI and the program files of Program
// Manager, the Task List, Write, Notepad and the window-system sample, dir/D with every file
// of the bundled CD, an empty dir/A (or, for FreshFloppy::Image, a blank 1.44 MB floppy image
// dir/A.IMG instead).
// A folder that holds only the lock file counts as empty.
MachineResult create_machine(const std::string& dir, Locking locking = Locking::None,
                             base::FreshFloppy floppy = base::FreshFloppy::Folder);

// The machine in dir, made first when dir does not exist or is empty. A folder that holds
// other things but no machine.ini is refused (NotEmpty) rather than filled, and nothing is
// written into it, not even the lock file.
MachineResult ensure_machine(const std::string& dir, Locking locking = Locking::None);

// Makes the machine in dir fresh again: its drives as create makes them (an image drive
// formatted afresh at its size, with what a fresh drive holds), its machine.ini kept.
// Refuses a folder that is no machine (NotEmpty), a machine in use (InUse), and a machine
// whose drive folder is a link (Failed), before anything is changed. Created on success,
// with the lock held.
MachineResult reset_machine(const std::string& dir);

// The text of C:\WINDOWS\SYSTEM.INI on a fresh machine (CR LF line ends).
std::string default_system_ini();
// The text of C:\WINDOWS\WIN.INI on a fresh machine: the [Extensions] that open documents
// in Write (.WRI) and Notepad (.TXT).
std::string default_win_ini();

} // namespace launcher
