# Registered from the tests folder once quillex_flow exists (tests/flows comes later).
quillex_flow(fault_source_open SCRIPT faults/source_open.txt SETUP faults/source_open.setup CHECK faults/no_config.check)
quillex_flow(fault_target_open SCRIPT faults/target_open.txt SETUP faults/target_open.setup
    CHECK faults/copy_failed.check)
quillex_flow(fault_write_short SCRIPT faults/write_short.txt SETUP faults/write_short.setup
    CHECK faults/copy_failed.check)
quillex_flow(fault_read_fails SCRIPT faults/read_fails.txt SETUP faults/read_fails.setup CHECK faults/copy_failed.check)
quillex_flow(fault_mkdir_fails SCRIPT faults/mkdir_fails.txt SETUP faults/mkdir_fails.setup
    CHECK faults/mkdir_fails.check)
quillex_flow(fault_config_write SCRIPT faults/config_write.txt SETUP faults/config_write.setup
    CHECK faults/config_write.check)
quillex_flow(fault_backup_fails SCRIPT faults/backup_fails.txt PROGRAM kestrim SETUP faults/backup_fails.setup
    CHECK faults/utility_failed.check)
quillex_flow(fault_restore_fails SCRIPT faults/restore_fails.txt PROGRAM kestrim
    SETUP faults/restore_fails.setup CHECK faults/restore_failed.check)
quillex_flow(fault_backup_diskfree SCRIPT faults/backup_fails.txt PROGRAM kestrim
    SETUP faults/backup_diskfree.setup CHECK faults/utility_failed.check)
quillex_flow(fault_upgrade_copy_placed SCRIPT faults/upgrade_copy_fails.txt
    SETUP faults/upgrade_copy_place.setup CHECK faults/upgrade_copy_failed.check)
quillex_flow(fault_upgrade_copy_write SCRIPT faults/upgrade_copy_fails.txt
    SETUP faults/upgrade_copy_write.setup CHECK faults/upgrade_copy_failed.check)
quillex_flow(fault_backup_then_restore SCRIPT faults/backup_then_restore.txt PROGRAM kestrim
    SETUP faults/backup_then_restore.setup CHECK faults/backup_then_restore.check)
