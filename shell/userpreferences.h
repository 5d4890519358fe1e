// The "Setup Preferences" dialog's portable half: the settings it lists as
// rows of a name and a value (not the administrator's, not the repeated
// lists), and what Confirm writes back and applies to the running program.
// The dialog procedure is shell/win32/userpreferences.cpp.
#pragma once

#include <string>
#include <vector>

struct EditingWindow;

constexpr size_t kPreferenceNameLimit = 95;
constexpr size_t kPreferenceValueLimit = 1023;
constexpr const char kNewPreferenceName[] = "<new item>";

struct PreferenceRow {
    std::string name;    // at most kPreferenceNameLimit characters
    std::string value;   // at most kPreferenceValueLimit characters
};

// The rows, in the settings' order: every line but those that begin with
// "Administrator" and those whose name ends in "List" (letter case aside).
std::vector<PreferenceRow> PreferenceRows();

// Confirm: each row in order (names and values cut to their limits) is
// stored, a value that begins with a blank or less deleting the key's first
// value instead, and then applied to the window and the program
// (ApplyOptionSetting). A row whose name is empty, begins with a blank or
// with "<" (a new row never named) is skipped; one whose name begins with
// "Administrator" (letter case aside) is refused with ErrorBeep and neither
// writes nor deletes anything. Answers the rows written.
int StorePreferenceRows(const std::vector<PreferenceRow>& rows, EditingWindow* window);
