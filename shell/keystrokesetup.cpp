// The keystroke macro set-up's values (keystrokesetup.h).
#include "shell/keystrokesetup.h"

#include "core/keymacro.h"
#include "core/settings.h"
#include "dialogs/fillers.h"
#include "platform/messagebox.h"
#include "shell/keystrokemacro.h"

// Loads, edits and stores the macro text of one key at a time for the set-up dialog. Selecting a
// key fills the state's text, and storing writes it back only when it is marked as changed. The
// recorded macro also exists as a live cell list, which must be kept in step with its setting.
const char kKeystrokeDefaultsWarning[] =
    "You have selected the option to restore all keystroke macros\nto their original factory default settings.\n\n"
    "Selecting [YES] will result in the loss of all user defined\nkeystroke macros.\n\nARE YOU SURE?";

namespace {

// This key's text is read from the recorded list, not from the settings.
constexpr const char* kRecordedKey = "F11/F12";

std::string SettingKey(const std::string& key) { return "Keystroke " + key; }

}  // namespace

void OpenKeystrokeSetup(KeystrokeSetupState* s) {
    *s = KeystrokeSetupState{};
    s->keys = KeystrokeKeyNames();
}

std::string KeystrokeMacroText(const std::string& key) {
    std::string text(kMacroTextLimit + 1, '\0');
    if (key == kRecordedKey) {
        FormatKeystrokeMacro(ReadMacroEvents(&KeystrokeMacros.recorded), text.data(), text.size());
    } else {
        GetKeystrokeSetting(SettingKey(key).c_str(), text.data(), 256);
    }
    // Going through c_str drops the unused NULs of the buffer.
    return text.c_str();
}

// Replaces the text and clears the changed mark, so an edit must be stored before another key is
// selected.
void SelectKeystrokeKey(KeystrokeSetupState* s, int index) {
    if (index < 0 || index >= int(s->keys.size())) return;
    s->selection = index;
    s->text = KeystrokeMacroText(s->keys[size_t(index)]);
    s->changed = false;
}

int StoreKeystrokeField(KeystrokeSetupState* s) {
    if (!s->changed || s->selection < 0 || s->selection >= int(s->keys.size())) return 0;
    s->changed = false;
    std::string text = s->text.substr(0, kMacroTextLimit);
    // Line breaks and tabs become blanks, and trailing blanks go, so a text of blanks alone counts
    // as empty.
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const std::string& key = s->keys[size_t(s->selection)];
    SetSetting(SettingKey(key).c_str(), text.c_str());   // an empty text deletes it
    if (key == kRecordedKey) {
        MacroEventList macro;
        ParseKeystrokeMacro(macro, text.c_str());
        // Clearing first also stops a replay or recording that still points into the old cells.
        ClearKeystrokeMacro(&KeystrokeMacros.recorded);
        StoreMacroEvents(&KeystrokeMacros.recorded, macro);
    }
    return 1;
}

int RestoreKeystrokeDefaults(void* owner) {
    if (ShowMessageBox(owner, kKeystrokeDefaultsWarning, "Keystroke Macros Warning", kMessageBoxYesNoCancel) !=
        kMessageAnswerYes)
        return 0;
    for (int n = 1; n <= 10; n++) {
        for (const char* prefix : {"F", "Alt-F", "Ctl-F", "Shift-F"})
            DeleteSetting(SettingKey(prefix + std::to_string(n)).c_str());
        // Alt with a digit runs from 0 to 9, hence n - 1. The recorded macro is left alone.
        DeleteSetting(SettingKey("Alt-" + std::to_string(n - 1)).c_str());
    }
    return 1;
}
