// The "Setup Options" values (systemparameters.h).
#include "shell/systemparameters.h"

#include <cctype>
#include <cstring>

#include "core/casefold.h"
#include "core/editwindow.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/textscan.h"
#include "format/backupcopies.h"
#include "shell/initialise.h"
#include "shell/optionsettings.h"
#include "shell/startup.h"

// Carries the setup options between the stored settings, the program's globals and the one
// structure the dialog edits. Reading fills that structure from both sources; storing writes the
// settings and updates the globals together, so the running program and its next start agree.
// Window positions go through a pair of converters that share one value table, and the folder,
// zoom, backup level and autosave values are written only when they differ or are flagged as
// changed.
const char* const kPositionEntryNames[kPositionEntryCount] = {
    "Single Full Screen", "Left Half Screen",   "Right Half Screen", "Dual L/R Screens", "Central Quarter",
    "Top Half Screen",    "Bottom Half Screen", "Dual T/B Screens",  "Maximized",        "Normal",
    "Triple L/C/R Screens",
};

// The order is that of the boxes, not of the bits: index 13 is 0x4000 and index 14 is 0x2000, so a
// box index must not be used as a shift count.
const uint32_t kPreferenceBoxBits[kPreferenceBoxCount] = {
    0x1,    0x2,    0x4,    0x8,     0x10,    0x20,    0x40,    0x80,     0x100,    0x200,   0x400,
    0x800,  0x1000, 0x4000, 0x2000,  0x8000,  0x10000, 0x20000, 0x40000,  0x80000,  0x100000,
};

namespace {

// What "Window Position" holds for each entry; "Normal" writes its numbers.
const char* const kPositionValues[kPositionEntryCount] = {
    "Full", "Left", "Right", "Dual L/R", "Center", "Top", "Bottom", "Dual T/B", "Max", nullptr, "Tres",
};
// Indexed by the editor kind less one, the same numbering as editorEntry.
const char* const kEditorNames[8] = {"Txt", "Pcb", "Sch", "Dwg", "Emb", "Gis", "Pix", "Ast"};

// A failed read counts as an empty value, and a longer one is cut to `limit` characters.
std::string Setting(const char* key, size_t limit) {
    char value[512] = "";
    if (GetSetting(key, value, sizeof value) < 0) value[0] = 0;
    value[limit < sizeof value ? limit : sizeof value - 1] = 0;
    return value;
}

// No separator is put between the program folder and the name, so the prefix must bring its own.
std::string DefaultFolder(const char* name) {
    return ProgramPathStem.substr(0, size_t(ProgramFolderLength)) + name;
}

// Null for a bit without a key; storing then changes the flag but writes no setting.
const char* OptionKeyOf(uint32_t bit) {
    for (const OptionKey& k : kSettingsKeys)
        if (k.bit == bit) return k.key;
    return nullptr;
}

// A folder setting: back to the default folder `name` (and no stored
// setting), or the path given when it changed.
void StoreFolder(bool toDefault, bool changed, const std::string& path, const char* key, const char* name,
                 std::string* folder) {
    // The default wins over a changed path. With neither flag set, both the folder and its setting
    // stay as they are.
    if (toDefault) {
        DeleteSetting(key);
        *folder = DefaultFolder(name);
    } else if (changed) {
        *folder = path.substr(0, 255);
        SetSetting(key, folder->c_str());
    }
}

}  // namespace

std::string WindowPositionValue(int entry, const int normal[4]) {
    // An entry out of range is stored as "Max".
    if (entry < 0 || entry >= kPositionEntryCount) entry = kMaximizedPositionEntry;
    // "Normal" has a null in the table, which must not reach the std::string made here.
    if (entry != kNormalPositionEntry) return kPositionValues[entry];
    return std::to_string(normal[0]) + " " + std::to_string(normal[1]) + " " + std::to_string(normal[2]) + " " +
           std::to_string(normal[3]);
}

int WindowPositionEntry(const char* value, int normal[4]) {
    if (!value) return kMaximizedPositionEntry;
    if (value[0] >= '0' && value[0] <= '9') {
        const char* p = value;
        for (int i = 0; i < 4; i++) {
            // "10 20 800 600" gives left 10, top 20, width 800 and height 600, because p moves on
            // with each read.
            normal[i] = int(ReadInt(p));   // each number and the one character after it
        }
        return kNormalPositionEntry;
    }
    // The null of "Normal" is skipped, since strcmp needs a real string.
    for (int i = 0; i < kPositionEntryCount; i++)
        if (kPositionValues[i] && std::strcmp(value, kPositionValues[i]) == 0) return i;
    return kMaximizedPositionEntry;
}

void ReadSystemParameters(SystemParameters* p, uint32_t registeredTypes, int monitorCount) {
    *p = SystemParameters{};
    p->editorEntry = EditorKindOfSetting(Setting("Window Editor", 31).c_str()) - 1;
    p->positionEntry = WindowPositionEntry(Setting("Window Position", 31).c_str(), p->normal);
    int monitor = MonitorOfSetting(Setting("Window Screen", 31).c_str(), monitorCount);
    // A negative answer selects the primary monitor.
    p->screenEntry = monitor < 0 ? 0 : monitor;
    p->quickLaunch = Setting("Quick Launch", 31)[0] == 'Y';
    for (uint32_t bit : kPreferenceBoxBits) p->options |= OptionFlags & bit;
    // The mask is 0x1FFFFFF, which keeps classes 0 to 24.
    p->fileTypes = registeredTypes & ((1u << kFileTypeBoxCount) - 1);
    for (int i = 0; i < 9; i++) p->zoom[i] = ZoomStepTable[i];
    // A negative level count stands for the recycle bin; the level field then shows 1 in place of
    // the negative number.
    p->recycleBin = BackupLevelCount < 0;
    p->backupLevels = BackupLevelCount < 0 ? 1 : BackupLevelCount;
    p->backupPath = BackupFolder;
    p->autosavePath = AutosaveFolder;
    // An empty folder stands for the default one.
    p->defaultBackupPath = BackupFolder.empty() || EqualNoCase(BackupFolder, DefaultFolder("Backup"));
    p->defaultAutosavePath = AutosaveFolder.empty() || EqualNoCase(AutosaveFolder, DefaultFolder("AutoSave"));
    p->autosaveMinutes = AutosaveTicks / kTicksPerMinute;
    if (p->autosaveMinutes > kMostAutosaveMinutes) p->autosaveMinutes = kMostAutosaveMinutes;
}

int StoreSystemParameters(const SystemParameters& p, EditingWindow* owner) {
    // An entry outside 0 to 7 falls back to 1, which stores "Pcb" and editor kind 2.
    int editor = p.editorEntry >= 0 && p.editorEntry < 8 ? p.editorEntry : 1;
    SetSetting("Window Editor", kEditorNames[editor]);
    DefaultEditorKind = editor + 1;
    SetSetting("Window Position", WindowPositionValue(p.positionEntry, p.normal).c_str());
    // The setting counts monitors from 1 and the global from 0: entry 0 is stored as "1".
    SetSetting("Window Screen", std::to_string(p.screenEntry + 1).c_str());
    CurrentMonitor = p.screenEntry;
    SetSetting("Quick Launch", p.quickLaunch ? "Yes" : "No");

    uint32_t options = 0;
    for (uint32_t bit : kPreferenceBoxBits) {
        options |= p.options & bit;
        if (const char* key = OptionKeyOf(bit)) SetSetting(key, (p.options & bit) ? "Yes" : "No");
    }
    OptionFlags = options;
    // The owner window holds its own copy of the flags, which would otherwise keep the old choice.
    if (owner) owner->OptionFlags = options;

    bool zoomChanged = false;
    for (int i = 0; i < 9; i++) zoomChanged = zoomChanged || p.zoom[i] != ZoomStepTable[i];
    if (zoomChanged) {
        std::string value;
        for (int i = 0; i < 9; i++) {
            ZoomStepTable[i] = p.zoom[i];
            // One changed step rewrites all nine, in groups of three: 1 to 9 would become
            // "1,2,3;4,5,6;7,8,9;".
            value += std::to_string(p.zoom[i]) + (i % 3 == 2 ? ";" : ",");
        }
        SetSetting("Zoom Factor Values", value.c_str());
    }

    StoreFolder(p.defaultBackupPath, p.backupPathChanged, p.backupPath, "Backup Path", "Backup", &BackupFolder);
    StoreFolder(p.defaultAutosavePath, p.autosavePathChanged, p.autosavePath, "Autosave Path", "AutoSave",
                &AutosaveFolder);
    // Turns the recycle bin box back into the negative count that reading tests for.
    int levels = p.recycleBin ? -1 : p.backupLevels;
    if (levels != BackupLevelCount) {
        BackupLevelCount = levels;
        SetSetting("Backup Levels", std::to_string(levels).c_str());
    }
    int minutes = p.autosaveMinutes < 0 ? 0 : p.autosaveMinutes > kMostAutosaveMinutes ? kMostAutosaveMinutes : p.autosaveMinutes;
    // The comparison is in ticks, the unit of the global, while the setting holds minutes; 12
    // minutes would be limited to 10 before either is written.
    if (minutes * kTicksPerMinute != AutosaveTicks) {
        AutosaveTicks = minutes * kTicksPerMinute;
        SetSetting("Autosave Timer", std::to_string(minutes).c_str());
    }
    return p.quickLaunch;
}
