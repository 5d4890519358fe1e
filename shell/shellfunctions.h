// The "Setup Shell Functions" dialog's portable half: the settings "Shell
// for .SUFFIX files" (the application and its command line that a file of
// the suffix is handed to) shown as list entries, an entry split into its
// fields and built from them, and the entries stored back. Also the mouse
// wheel step of "Setup Mouse Wheel". The dialog procedure is
// shell/win32/generaldialogs.cpp.
#pragma once

#include <string>
#include <vector>

constexpr const char kShellKeyPrefix[] = "Shell for .";
constexpr const char kNewShellEntry[] = "<new>";

// A list entry: the suffix, 20 blanks, then the value.
std::string ShellListEntry(const std::string& suffix, const std::string& value);
// The entries of every "Shell for ." setting, in the settings' order: the
// suffix (the key's text after the prefix up to its first blank) in upper
// case, the value cut to 240 characters.
std::vector<std::string> ShellSettingEntries();

// The fields of an entry: the suffix (up to the first blank), and of the
// value the application (up to and with the first ".exe", letter case
// ignored, and a double quote right after it) and the command line (after
// the one character that follows). A value without ".exe" is all
// application.
struct ShellFields {
    std::string suffix, application, commandLine;
};
ShellFields SplitShellEntry(const std::string& entry);

// The suffix typed into the field as a committed entry takes it: its
// leading run of letters and digits in upper case. Empty when the field
// does not begin with a character above the blank.
std::string CommittedShellSuffix(const std::string& typed);
// The suffix as typed, up to its first character at or below the blank.
std::string TypedShellSuffix(const std::string& typed);
// The entry for the fields: suffix, 20 blanks, application, a blank and the
// command line.
std::string ShellEntryOf(const std::string& suffix, const std::string& application, const std::string& commandLine);

// Puts the entry for the fields into the list: in place of the entry that
// begins with the suffix and a blank (letter case ignored), else just before
// "<new>". Answers its index.
int CommitShellEntry(std::vector<std::string>& entries, const std::string& entry);

// Replaces every "Shell for ." setting by the entries (all but "<new>"):
// key "Shell for ." + suffix + " files", value the entry's text after the
// suffix and its blanks. Answers the number stored.
int StoreShellEntries(const std::vector<std::string>& entries);

// "Setup Mouse Wheel" confirmed with the text: the number read from it goes
// to the setting "Mouse Wheel Step" (in decimal) and becomes the program's
// wheel step as start-up would read it (outside 1 to 255 the default 4).
// Answers the number read.
int StoreMouseWheelStep(const char* text);
