# Whole runs of the utility (quillex_flow: tests/flows/CMakeLists.txt).
quillex_flow(utility_cycle SCRIPT flows/cycle.txt PROGRAM kestrim SETUP flows/installed.setup
    CHECK flows/cycle.check TRACE flows/cycle.trace REPLAY)
quillex_flow(utility_refusal SCRIPT flows/refusal.txt PROGRAM progman SETUP flows/installed.setup)
quillex_flow(utility_backup_refused SCRIPT flows/backup_refused.txt PROGRAM kestrim
    SETUP flows/backup_refused.setup CHECK flows/backup_refused.check REPLAY)
quillex_flow(utility_uninstall_no_progman SCRIPT flows/uninstall_no_progman.txt PROGRAM kestrim
    SETUP flows/uninstall_readonly.setup CHECK flows/uninstall_no_progman.check ARGS --no-progman)
quillex_flow(utility_french SCRIPT flows/french.txt PROGRAM kestrim SETUP flows/french.setup REPLAY)
quillex_flow(utility_drive_root SCRIPT flows/drive_root.txt PROGRAM kestrim
    SETUP flows/drive_root.setup CHECK flows/drive_root.check)
quillex_flow(utility_restore_fails_unseen SCRIPT flows/restore_fails_unseen.txt PROGRAM progman
    SETUP flows/restore_fails_unseen.setup)
