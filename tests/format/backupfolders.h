// Backup and auto-save copies of a test go into its own folder: the
// settings' folders and level are set for the test's span and put back
// afterwards, so no test leaves copies beside the working folder or changes
// another test's settings.
#pragma once

#include <string>

#include "format/backupcopies.h"

class BackupFoldersIn {
public:
    BackupFoldersIn(const std::string& folder, int levels)
        : savedBackup(BackupFolder), savedAutosave(AutosaveFolder), savedLevels(BackupLevelCount) {
        BackupFolder = folder + "/Backup";
        AutosaveFolder = folder + "/AutoSave";
        BackupLevelCount = levels;
    }
    ~BackupFoldersIn() {
        BackupFolder = savedBackup;
        AutosaveFolder = savedAutosave;
        BackupLevelCount = savedLevels;
    }
    BackupFoldersIn(const BackupFoldersIn&) = delete;
    BackupFoldersIn& operator=(const BackupFoldersIn&) = delete;

private:
    std::string savedBackup, savedAutosave;
    int savedLevels;
};
