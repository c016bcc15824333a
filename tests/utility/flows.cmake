# Whole runs of the utility (quillex_flow: tests/flows/CMakeLists.txt).
quillex_flow(utility_cycle SCRIPT flows/cycle.txt PROGRAM kestrim SETUP flows/installed.setup
    CHECK flows/cycle.check TRACE flows/cycle.trace)
quillex_flow(utility_refusal SCRIPT flows/refusal.txt PROGRAM progman SETUP flows/installed.setup)
quillex_flow(utility_backup_refused SCRIPT flows/backup_refused.txt PROGRAM kestrim
    SETUP flows/backup_refused.setup CHECK flows/backup_refused.check)
quillex_flow(utility_uninstall_no_progman SCRIPT flows/uninstall_no_progman.txt PROGRAM kestrim
    SETUP flows/uninstall_readonly.setup CHECK flows/uninstall_no_progman.check ARGS --no-progman)
quillex_flow(utility_french SCRIPT flows/french.txt PROGRAM kestrim SETUP flows/french.setup)
quillex_flow(utility_drive_root SCRIPT flows/drive_root.txt PROGRAM kestrim
    SETUP flows/drive_root.setup CHECK flows/drive_root.check)
quillex_flow(utility_restore_fails_unseen SCRIPT flows/restore_fails_unseen.txt PROGRAM progman
    SETUP flows/restore_fails_unseen.setup)
# A: as a FAT floppy image that mkfs.fat made: the same cycle and trace as on a folder, what
# the utility wrote read back by fsck.fat and mcopy, and a backup that mcopy wrote restored.
quillex_flow(utility_cycle_image SCRIPT flows/cycle.txt PROGRAM kestrim
    SETUP flows/installed.setup flows/image_floppy.setup CHECK flows/cycle_image.check
    TRACE flows/cycle.trace)
quillex_flow(utility_restore_image SCRIPT flows/restore.txt PROGRAM kestrim
    SETUP flows/restore_image.setup CHECK flows/restore_image.check)
# An image that cannot be used makes its drive not ready, and the session says once why.
quillex_flow(utility_image_missing SCRIPT flows/backup_not_ready.txt PROGRAM kestrim
    SETUP flows/installed.setup flows/image_missing.setup FAILURE flows/image_missing.failure)
quillex_flow(utility_image_refused SCRIPT flows/backup_not_ready.txt PROGRAM kestrim
    SETUP flows/installed.setup flows/image_refused.setup FAILURE flows/image_refused.failure)
