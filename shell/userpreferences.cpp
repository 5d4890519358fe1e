// The "Setup Preferences" rows (userpreferences.h).
#include "shell/userpreferences.h"

#include <cctype>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "shell/optionsettings.h"

namespace {

// Turns the settings list into editable rows of name and value, and writes edited rows back.
// PreferenceRows walks the list and leaves out lines by how they begin or how their name ends;
// StorePreferenceRows takes such rows, changes the stored settings and applies each change to the
// running program at once.
bool EndsInList(const std::string& name) {
    return EndsWithNoCase(name, "list");
}

}  // namespace

std::vector<PreferenceRow> PreferenceRows() {
    std::vector<PreferenceRow> rows;
    // The list is circular: the walk ends when it comes back to the head.
    for (Cell* m = NextMember(&SettingsListHead); m != &SettingsListHead; m = NextMember(m)) {
        char text[2048];
        CopyCellTextRaw(text, sizeof text, m->link);
        std::string line = text;
        if (StartsWithNoCase(line, "Administrator")) continue;
        size_t equals = line.find('=');
        // Without an equals sign the whole line is the name and the value is empty. "Tab = 4"
        // gives "Tab" and " 4": only the name loses its trailing blanks.
        std::string name = line.substr(0, equals);
        if (name.size() > kPreferenceNameLimit) name.resize(kPreferenceNameLimit);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (EndsInList(name)) continue;
        std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        if (value.size() > kPreferenceValueLimit) value.resize(kPreferenceValueLimit);
        rows.push_back({name, value});
    }
    return rows;
}

int StorePreferenceRows(const std::vector<PreferenceRow>& rows, EditingWindow* window) {
    int written = 0;
    for (const PreferenceRow& row : rows) {
        std::string name = row.name.substr(0, kPreferenceNameLimit);
        std::string value = row.value.substr(0, kPreferenceValueLimit);
        if (name.empty() || uint8_t(name[0]) <= ' ' || name[0] == '<') continue;
        // A value with a leading blank counts as empty, so " 4" deletes the setting.
        if (value.empty() || uint8_t(value[0]) <= ' ') {
            DeleteSetting(name.c_str());
            ApplyOptionSetting(window, name.c_str(), "");
        } else {
            SetSetting(name.c_str(), value.c_str());
            ApplyOptionSetting(window, name.c_str(), value.c_str());
        }
        written++;
    }
    return written;
}
