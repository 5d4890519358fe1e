// Fuzz target for the settings reader: the input is read as a settings file,
// the list is asked about its own keys and changed a little, then written to
// a file in the target's scratch folder and read back, which must give the
// same list line for line (a value can never add, drop or change a setting
// on its way through the file). Up to four of the keys also name byte-block
// settings: one that could leave the settings folder is refused, any other
// written reads back as written and is deleted again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/textchain.h"
#include "scratch.h"

namespace {

std::vector<std::string> ListLines(size_t longest) {
    std::vector<std::string> lines;
    std::vector<char> buffer(longest + 1);
    for (Cell* line = NextMember(&SettingsListHead); line != &SettingsListHead; line = NextMember(line)) {
        int n = CopyCellTextRaw(buffer.data(), buffer.size(), line->link);
        lines.emplace_back(buffer.data(), size_t(n));
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch::Path("settings", "settings.ini");
    const size_t longest = size + 300;   // no line grows beyond its input line but for the split old lists
    ClearSettingsList();
    SetSettingsFilePath(path.c_str());
    ReadSettingsText(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> lines = ListLines(longest);
    for (const std::string& line : lines) {
        std::string key = line.substr(0, line.find('='));
        char value[16];
        int n = GetSetting(key.c_str(), value, sizeof value);
        if (n >= int(sizeof value) || (n >= 0 && value[n] != 0)) std::abort();
        if (CountSetting(key.c_str()) > int(lines.size())) std::abort();
        GetKeystrokeSetting(key.c_str(), value, sizeof value);
        GetSettingSwitch(key.c_str(), 1);
    }
    for (size_t i = 0; i < lines.size() && i < 4; i++) {
        const std::string key = lines[i].substr(0, lines[i].find('='));
        bool refused = key.empty();
        for (char c : key) refused |= uint8_t(c) < ' ' || std::strchr("\\/:*?\"<>|", c) != nullptr;
        char blob[64];
        const int written = WriteSettingsBlob(key.c_str(), lines[i].data(), int(lines[i].size() < 64 ? lines[i].size() : 64));
        const int read = ReadSettingsBlob(key.c_str(), blob, sizeof blob);
        if (refused && (written || read)) std::abort();
        if (written && (read != int(lines[i].size() < 64 ? lines[i].size() : 64) ||
                        std::memcmp(blob, lines[i].data(), size_t(read)) != 0))
            std::abort();
        WriteSettingsBlob(key.c_str(), nullptr, 0);
    }
    if (!lines.empty()) {
        std::string key = lines[0].substr(0, lines[0].find('='));
        PushRecentEntry(key.c_str(), "fuzz\r\nvalue", 3);
        SetSetting(lines.back().substr(0, lines.back().find('=')).c_str(), "x");
        DeleteSettingN(key.c_str(), 1);
    }

    lines = ListLines(longest);
    if (!WriteSettingsFile()) std::abort();
    ClearSettingsList();
    if (!ReadSettingsFile(path.c_str())) std::abort();
    if (ListLines(longest) != lines) std::abort();
    ClearSettingsList();
    return 0;
}
