// Shell functions and the mouse wheel step (shellfunctions.h).
#include "shell/shellfunctions.h"

#include <cctype>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "shell/optionsettings.h"

namespace {

// Takes the shell settings through a round trip: ShellSettingEntries turns lines of the
// SettingsList into list entries, SplitShellEntry and ShellEntryOf convert between an entry and
// its fields, CommitShellEntry changes the caller's list, and StoreShellEntries writes that list
// back. Until that last call the settings stay as they were. The first blank of an entry ends its
// suffix, so a suffix must hold no blank.
constexpr size_t kPrefixLength = sizeof kShellKeyPrefix - 1;
constexpr size_t kShellValueLimit = 240;
constexpr int kEntryBlanks = 20;

std::string Upper(std::string s) {
    for (char& c : s) c = char(FoldCase(c));
    return s;
}

// The setting lines whose key begins with the prefix, as whole texts.
std::vector<std::string> ShellSettingLines() {
    // The texts are copied out first, so StoreShellEntries can delete settings while it loops
    // without disturbing a walk of the ring.
    std::vector<std::string> lines;
    for (Cell* m = NextMember(&SettingsListHead); m != &SettingsListHead; m = NextMember(m)) {
        char text[1024];
        CopyCellTextRaw(text, sizeof text, m->link);
        if (StartsWithNoCase(text, kShellKeyPrefix)) lines.push_back(text);
    }
    return lines;
}

}  // namespace

std::string ShellListEntry(const std::string& suffix, const std::string& value) {
    return suffix + std::string(kEntryBlanks, ' ') + value;
}

std::vector<std::string> ShellSettingEntries() {
    std::vector<std::string> entries;
    for (const std::string& line : ShellSettingLines()) {
        // The search starts behind the prefix's 11 characters because the prefix itself holds
        // blanks: "Shell for .txt files=a.exe" gives end 14 and suffix "TXT".
        size_t end = line.find(' ', kPrefixLength);
        std::string suffix = Upper(line.substr(kPrefixLength, end == std::string::npos ? std::string::npos : end - kPrefixLength));
        size_t equals = line.find('=');
        std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1, kShellValueLimit);
        entries.push_back(ShellListEntry(suffix, value));
    }
    return entries;
}

ShellFields SplitShellEntry(const std::string& entry) {
    ShellFields f;
    size_t blank = entry.find(' ');
    f.suffix = entry.substr(0, blank);
    if (blank == std::string::npos) return f;
    size_t start = entry.find_first_not_of(' ', blank);
    std::string value = start == std::string::npos ? std::string() : entry.substr(start);
    std::string lower = value;
    for (char& c : lower) c = char(LowerAscii(c));
    // Lowering keeps the length, so a position found in the lowered copy also fits value, whose
    // letter case is kept.
    size_t exe = lower.find(".exe");
    if (exe == std::string::npos) {
        f.application = value;
        return f;
    }
    // For "C:\b.exe" /p with its quotes, exe is 5 and end 9; the closing quote moves end to 10,
    // and the command line starts at 11.
    size_t end = exe + 4;
    if (end < value.size() && value[end] == '"') end++;
    f.application = value.substr(0, end);
    if (end < value.size()) f.commandLine = value.substr(end + 1);   // the separating character dropped
    return f;
}

std::string CommittedShellSuffix(const std::string& typed) {
    if (typed.empty() || uint8_t(typed[0]) <= ' ') return "";
    size_t n = 0;
    while (n < typed.size() && std::isalnum(uint8_t(typed[n]))) n++;
    return Upper(typed.substr(0, n));
}

std::string TypedShellSuffix(const std::string& typed) {
    size_t n = 0;
    while (n < typed.size() && uint8_t(typed[n]) > ' ') n++;
    return typed.substr(0, n);
}

std::string ShellEntryOf(const std::string& suffix, const std::string& application, const std::string& commandLine) {
    return ShellListEntry(suffix, application + " " + commandLine);
}

int CommitShellEntry(std::vector<std::string>& entries, const std::string& entry) {
    // The blank belongs to the prefix, so an entry for "C" does not replace the one for "CPP". The
    // entry must therefore hold a blank, as those of ShellListEntry do.
    std::string prefix = entry.substr(0, entry.find(' ') + 1);
    for (size_t i = 0; i < entries.size(); i++) {
        if (entries[i] != kNewShellEntry && StartsWithNoCase(entries[i], prefix.c_str())) {
            entries[i] = entry;
            return int(i);
        }
    }
    size_t at = entries.size();
    // With one entry and "<new>" in the list, at becomes 1 and "<new>" moves to index 2, staying
    // last.
    if (at > 0 && entries.back() == kNewShellEntry) at--;
    entries.insert(entries.begin() + long(at), entry);
    return int(at);
}

int StoreShellEntries(const std::vector<std::string>& entries) {
    // Old settings go first, so a suffix no longer among the entries does not survive the store.
    for (const std::string& line : ShellSettingLines()) {
        std::string key = line.substr(0, line.find('='));
        DeleteSetting(key.c_str());
    }
    int stored = 0;
    for (const std::string& entry : entries) {
        if (entry == kNewShellEntry) continue;
        size_t blank = entry.find(' ');
        std::string suffix = entry.substr(0, blank);
        size_t start = blank == std::string::npos ? std::string::npos : entry.find_first_not_of(' ', blank);
        std::string value = start == std::string::npos ? std::string() : entry.substr(start);
        std::string key = std::string(kShellKeyPrefix) + suffix + " files";
        if (!suffix.empty() && SetSetting(key.c_str(), value.c_str()) >= 0) stored++;
    }
    return stored;
}

int StoreMouseWheelStep(const char* text) {
    const char* cursor = text ? text : "";
    int step = int(ReadInt(cursor));
    std::string written = std::to_string(step);
    SetSetting("Mouse Wheel Step", written.c_str());
    // The program takes the step as start-up reads it, so that a step the
    // scrolling cannot use (0, negative, above 255) is never in force.
    ApplyOptionSetting(nullptr, "Mouse Wheel Step", written.c_str());
    // This is the number read, not the step in force: for "300" the setting and the answer are
    // 300, while the program uses its default.
    return step;
}
