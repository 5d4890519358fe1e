// The "Administration" dialog's portable half: what it shows when it opens
// (the template and library folders, the restriction boxes), the password
// prompt that guards it, and what Confirm checks and stores. Nothing is
// stored unless the prompt passed in the same opening or no password is
// set; the password itself only ever reaches the settings as its check
// value (shell/optionsettings.h). The dialog procedures are
// shell/win32/adminparameters.cpp.
#pragma once

#include <cstdint>
#include <string>

// The restriction boxes and their bits of AdministratorFlags.
constexpr uint32_t kAdminFlagSourceComponents = 0x1;   // 1021
constexpr uint32_t kAdminFlagLibraryPath = 0x2;        // 1022
constexpr uint32_t kAdminFlagLibraryFiles = 0x4;       // 1023
constexpr uint32_t kAdminFlagLockFiles = 0x10;         // 1031
constexpr uint32_t kAdminFlagMask = 0x17;

constexpr int kAdminPathLimit = 223;   // characters of a folder field

struct AdminParameters {
    bool defaultTemplatePath;   // "Use Default Template Path"
    std::string templatePath;   // the field: the setting, or the default folder shown
    bool defaultLibraryPath;    // "Use Default Library Path"
    std::string libraryPath;
    uint32_t flags;             // the boxes, kAdminFlag* bits
    bool setPassword;           // "Set New Secret Administrator Password"
    std::string newPassword, confirmPassword;   // wiped by ConfirmAdminParameters
    bool unlocked;              // no password is set, or the prompt passed
};

// Opening: the folders from "Template Path" and "Library Path" (a blank
// setting shows the default folder beside the program with its box ticked),
// the boxes from AdministratorFlags; unlocked when no password is set.
void ReadAdminParameters(AdminParameters* p);

// The "Secret Password" prompt's Confirm: the typed text (its first 30
// characters, letter case aside) against the password. 1 unlocks `p`; 0
// when it does not match (the prompt shows "Invalid password" and stays).
// The typed text is wiped either way.
int UnlockAdminParameters(AdminParameters* p, std::string& typed);

enum AdminConfirmAnswer {
    kAdminStored = 1,         // everything stored; the dialog ends with 1
    kAdminStaysOpen = 0,      // passwords differ, or clearing was declined
    kAdminLocked = -1,        // the prompt never passed: nothing stored
};
// Confirm. With "Set New ..." ticked the two fields (30 characters each)
// must match exactly, else the "ERROR" box; an empty new password asks the
// "WARNING" question first (Yes clears the password). Then the flags and
// both folders are stored. The password fields are wiped whatever the
// answer. `owner` owns the boxes.
int ConfirmAdminParameters(AdminParameters* p, void* owner);

// A folder field as stored: trailing blanks and control characters taken
// off, a final backslash added to a text that is not empty.
std::string FolderFieldValue(const std::string& field);

// The message texts.
extern const char kAdminPasswordMismatch[];
extern const char kAdminClearWarning[];
extern const char kAdminInvalidPassword[];
