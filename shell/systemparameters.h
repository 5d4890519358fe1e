// The "Setup Options" dialog's portable half: the program-wide options it
// shows (how the program starts, the option switches, the file types the
// program opens for the shell, the zoom steps, backups and auto-save) read
// from the settings and globals, and stored back on Confirm. The dialog
// procedure is shell/win32/systemparameters.cpp; the file types go to the
// registry there, after the user agreed.
#pragma once

#include <cstdint>
#include <string>

struct EditingWindow;

// The "Desired Page Format" entries; "Normal" places the window at the four
// numbers of the "Window Position" setting.
constexpr int kPositionEntryCount = 11;
constexpr int kNormalPositionEntry = 9;
constexpr int kMaximizedPositionEntry = 8;
extern const char* const kPositionEntryNames[kPositionEntryCount];   // as the combo shows them

// The user-preference boxes in the order the page shows them, with their
// OptionFlags bit.
constexpr int kPreferenceBoxCount = 21;
extern const uint32_t kPreferenceBoxBits[kPreferenceBoxCount];

constexpr int kFileTypeBoxCount = 25;   // class 25 of the table has no box
constexpr int kMostAutosaveMinutes = 10;

struct SystemParameters {
    int editorEntry;          // 0 "ASCII Text" to 7 "Astro Imaging": the editor kind less one
    int positionEntry;        // 0 to 10, kPositionEntryNames
    int normal[4];            // left, top, width, height of "Normal"
    int screenEntry;          // monitor index, 0 the primary
    bool quickLaunch;
    uint32_t options;         // the bits of the 21 boxes
    uint32_t fileTypes;       // bit i: class i is the program's
    int zoom[9];              // keys, buttons, wheel; each Normal, Shift, Control; a negative wheel reverses it
    bool recycleBin;          // backups go to the recycle bin
    int backupLevels;         // 0 to 9
    bool defaultBackupPath, defaultAutosavePath;
    std::string backupPath, autosavePath;
    bool backupPathChanged, autosavePathChanged;
    int autosaveMinutes;      // 0 never, 1 to 10
};

// What the dialog shows when it opens: from the settings "Window Editor",
// "Window Position", "Window Screen" and "Quick Launch" (read as the
// start-up reads them), OptionFlags, ZoomStepTable and the backup and
// auto-save globals; `registeredTypes` is the set of classes now the
// program's.
void ReadSystemParameters(SystemParameters* p, uint32_t registeredTypes, int monitorCount);

// The "Window Position" value of the entry: its name, or for "Normal" the
// four numbers separated by single blanks.
std::string WindowPositionValue(int entry, const int normal[4]);
// The entry a "Window Position" value selects (exact case; a value that
// begins with a digit is "Normal" with its four numbers, any other unknown
// value "Maximized"). Fills `normal` for "Normal".
int WindowPositionEntry(const char* value, int normal[4]);

// Confirm, all but the file types: writes every setting and updates the
// globals (DefaultEditorKind, CurrentMonitor, OptionFlags and the owner's
// option flags, ZoomStepTable, the backup and auto-save folders, levels and
// timer). Answers whether "Quick Launch" is now on.
int StoreSystemParameters(const SystemParameters& p, EditingWindow* owner);
