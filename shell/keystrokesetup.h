// The "Setup Keystroke Macros" template's portable half: the 51 keys it
// lists, the macro text each shows (the recorded macro for "F11/F12", else
// the key's setting or built-in default), what leaving the edited text
// stores, and "Set &Defaults". The dialog procedure is
// shell/win32/keystrokesetup.cpp.
#pragma once

#include <string>
#include <vector>

#include "resources/setupdialogs.rh"

// The controls are named in resources/setupdialogs.rh (MACROS_...).
constexpr size_t kMacroTextLimit = 2047;

struct KeystrokeSetupState {
    std::vector<std::string> keys;   // KeystrokeKeyNames
    int selection = -1;              // nothing selected at opening
    std::string text;                // the macro field
    bool changed = false;            // the field was edited since it was filled
    bool help = false;               // the help text shows in place of the list
};

void OpenKeystrokeSetup(KeystrokeSetupState* s);
// The macro text of the key: "F11/F12" the recorded macro as text, any
// other key GetKeystrokeSetting of "Keystroke " and its name.
std::string KeystrokeMacroText(const std::string& key);
// A key selected: the field shows its text.
void SelectKeystrokeKey(KeystrokeSetupState* s, int index);
// The field left after an edit: its text (2047 characters, trailing blanks
// taken off, line breaks written as blanks since a setting is one line)
// stored under "Keystroke " and the key's name, an empty text deleting the
// setting; for "F11/F12" the recorded macro is replaced too. 1 when stored.
int StoreKeystrokeField(KeystrokeSetupState* s);
// "Set &Defaults": the warning box; on Yes the fifty function-key and
// Alt-digit settings are deleted (not "F11/F12"). 1 when they were.
int RestoreKeystrokeDefaults(void* owner);
extern const char kKeystrokeDefaultsWarning[];
