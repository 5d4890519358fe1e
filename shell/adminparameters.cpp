// The "Administration" dialog's values and checks (adminparameters.h).
#include "shell/adminparameters.h"

#include "core/settings.h"
#include "core/textbuild.h"
#include "platform/messagebox.h"
#include "platform/programpath.h"
#include "shell/optionsettings.h"

const char kAdminPasswordMismatch[] =
    "The password was not correctly confirmed.\n\nPlease ensure that the password and\nconfirmation match exactly.";
const char kAdminClearWarning[] =
    "Clearing the administrator password will disable\nall security and will permit a possibly non-vetted\nuser to "
    "modify sensitive systems level parameters.\n\nAre you sure?";
const char kAdminInvalidPassword[] = "Invalid password";

namespace {

constexpr const char* kTemplatePathKey = "Template Path";
constexpr const char* kLibraryPathKey = "Library Path";
constexpr const char* kAdminFlagsKey = "Administrator Flags";

// The zeroed buffer makes this an empty string if GetProgramFolder writes nothing; the folder
// names are then appended to nothing.
std::string ProgramFolderText() {
    char folder[1024] = {};
    GetProgramFolder(folder, sizeof folder);
    return folder;
}

// A folder setting into its field and box: blank shows the default folder.
void ReadFolder(const char* key, const char* defaultName, bool* useDefault, std::string* field) {
    // Room for kAdminPathLimit characters and the ending zero. Zeroed first, so a setting that
    // yields no text counts as blank and selects the default.
    char value[kAdminPathLimit + 1] = {};
    GetSetting(key, value, sizeof value);
    *useDefault = uint8_t(value[0]) <= ' ';
    *field = *useDefault ? ProgramFolderText() + defaultName : std::string(value);
}

// The default is stored as the absence of the key, which ReadFolder reads back as blank. A ticked
// box and a field of blanks only therefore end the same way.
void StoreFolder(const char* key, bool useDefault, const std::string& field) {
    std::string value = useDefault ? std::string() : FolderFieldValue(field.substr(0, kAdminPathLimit));
    if (value.empty()) DeleteSetting(key);
    else SetSetting(key, value.c_str());
}

void WipePasswords(AdminParameters* p) {
    WipePasswordText(p->newPassword);
    WipePasswordText(p->confirmPassword);
}

}  // namespace

std::string FolderFieldValue(const std::string& field) {
    // "C:\Parts  " becomes "C:\Parts\", while a text of blanks only becomes empty and gets no
    // backslash, which StoreFolder relies on to delete the key. The unsigned cast keeps characters
    // above 0x7F from counting as control characters.
    std::string value = field;
    while (!value.empty() && uint8_t(value.back()) <= ' ') value.pop_back();
    if (!value.empty() && value.back() != '\\') value += '\\';
    return value;
}

void ReadAdminParameters(AdminParameters* p) {
    *p = AdminParameters{};
    ReadFolder(kTemplatePathKey, "Template\\", &p->defaultTemplatePath, &p->templatePath);
    ReadFolder(kLibraryPathKey, "LIBRARY\\", &p->defaultLibraryPath, &p->libraryPath);
    p->flags = AdministratorFlags & kAdminFlagMask;
    p->unlocked = !HasAdministratorPassword();
}

// A mismatch leaves `unlocked` as it was; only a match changes it.
int UnlockAdminParameters(AdminParameters* p, std::string& typed) {
    int match = CheckAdministratorPassword(typed.c_str());
    WipePasswordText(typed);
    if (match) p->unlocked = true;
    return match;
}

int ConfirmAdminParameters(AdminParameters* p, void* owner) {
    if (!p->unlocked) {
        WipePasswords(p);
        return kAdminLocked;
    }
    if (p->setPassword) {
        // The prompt compares 30 characters, so no longer password is taken.
        LimitPasswordText(p->newPassword);
        LimitPasswordText(p->confirmPassword);
        // Compared after both were cut, so a difference beyond the limit does not count.
        if (p->newPassword != p->confirmPassword) {
            WipePasswords(p);
            ShowMessageBox(owner, kAdminPasswordMismatch, "ERROR", kMessageBoxOk | kMessageBoxIconError);
            return kAdminStaysOpen;
        }
        // The first character alone decides: a new password starting with a space also counts as
        // clearing.
        bool clearing = p->newPassword.empty() || uint8_t(p->newPassword[0]) <= ' ';
        // No and Cancel both return here, before the password, flags or folders are stored.
        if (clearing &&
            ShowMessageBox(owner, kAdminClearWarning, "WARNING", kMessageBoxYesNoCancel | kMessageBoxIconWarning) !=
                kMessageAnswerYes) {
            WipePasswords(p);
            return kAdminStaysOpen;
        }
        // Must come before the wipe, which destroys the text it is made from.
        std::string value = clearing ? std::string() : NewAdministratorPasswordValue(p->newPassword.c_str());
        WipePasswords(p);
        SetAdministratorPasswordSetting(value.c_str());
        if (value.empty()) DeleteSetting(kAdministratorPasswordKey);
        else SetSetting(kAdministratorPasswordKey, value.c_str());
    }
    // Covers the path with `setPassword` off, where the fields may still hold typed text.
    WipePasswords(p);
    uint32_t flags = p->flags & kAdminFlagMask;
    // Compared with the unmasked global, so a bit outside the mask, such as 0x8, also causes a
    // store that drops it.
    if (flags != AdministratorFlags) {
        AdministratorFlags = flags;
        char hex[16];
        FormatHex(hex, sizeof hex, flags, 8);
        SetSetting(kAdminFlagsKey, hex);
    }
    StoreFolder(kTemplatePathKey, p->defaultTemplatePath, p->templatePath);
    StoreFolder(kLibraryPathKey, p->defaultLibraryPath, p->libraryPath);
    return kAdminStored;
}
