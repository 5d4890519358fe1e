// InitialiseApplication: everything the program sets up once, on the first
// tick of the program timer, in a fixed order, each setting read with its
// default. The order matters where one step feeds another: the command line
// may change the first record's kind after the window settings; the stroke
// fonts come before the font files (which may replace them) and before the
// pictures (whose texts they measure).
#include "shell/initialise.h"

#include <algorithm>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/textscan.h"
#include "render/pictures.h"
#include "render/strokefont.h"
#include "shell/cmdline.h"
#include "shell/monitors.h"
#include "shell/resourcetext.h"
#include "shell/startup.h"
#include "shell/trayicon.h"
#include "text/textpaint.h"

std::vector<std::string>* InitialisationTrace = nullptr;

const GerberImportDefault kGerberImportDefaults[8] = {
    {"Gerber Import .TOP", "CT,AA0000"}, {"Gerber Import .BOT", "CB,0000AA"},
    {"Gerber Import .TSM", "MT,005500"}, {"Gerber Import .BSM", "MB,00AA00"},
    {"Gerber Import .TSP", "PT,005555"}, {"Gerber Import .BSP", "PB,00AAAA"},
    {"Gerber Import .TSS", "ST,000000"}, {"Gerber Import .BSS", "SB,555555"},
};

namespace {

struct NamedCode {
    const char* name;
    int code;
};

const NamedCode kEditorNames[] = {{"Txt", kEditorText},    {"Pcb", kEditorPcb},       {"Sch", kEditorSchematic},
                                  {"Dwg", kEditorDrawing},  {"Emb", kEditorEmbroidery}, {"Gis", kEditorGisMap},
                                  {"Pix", kEditorPixel},    {"Ast", kEditorAstro}};
const NamedCode kPositionNames[] = {{"Center", 0}, {"Left", 1},     {"Right", 2},    {"Dual L/R", 3},
                                    {"Full", 4},   {"Top", 5},      {"Bottom", 6},   {"Dual T/B", 7},
                                    {"Max", 8},    {"Tres", 10}};
constexpr int kPositionPlaced = 9;

// Defaults written into the settings when missing, so the user finds them.
const GerberImportDefault kMissingDefaults[] = {
    {"Grid Dot Size", "0"},      {"Import V3 Units", "Inches"}, {"Place Items on Default Layer", "No"},
    {"Pix RGB Hex", "No"},       {"Text De-Rotation", "Yes"},
};

void Trace(const char* step) {
    if (InitialisationTrace) InitialisationTrace->push_back(step);
}

// The value of a key, at most `limit` characters; empty when missing.
std::string Read(const char* key, size_t limit) {
    std::vector<char> value(limit + 1);
    GetSetting(key, value.data(), value.size());
    return value.data();
}

bool IsUnset(const std::string& value) { return value.empty() || uint8_t(value[0]) <= ' '; }

// The text windows paint with the screen font that Zoom Save kept; without
// one (or with a damaged one) they keep their built-in font.
void ApplySavedScreenFont() {
    FontDescription saved;
    if (!ParseFontSetting(Read("Screen Font", 255).c_str(), &saved)) return;
    if (saved.face[0]) ScreenFont.face = saved.face;
    int64_t height = saved.height < 0 ? -int64_t(saved.height) : int64_t(saved.height);
    if (height > 0) ScreenFont.cellHeight = int(std::clamp<int64_t>(height, kSmallestFontHeight, kLargestFontHeight));
}

void SetRecordKind(EditingWindow* record, int kind) {
    record->Header.subType = uint8_t((record->Header.subType & 0xF0) | (kind & 0x0F));
}

// The 21 Yes/No keys in table order, but the file information before the
// menu help.
void ApplyOptionKeys(EditingWindow* record) {
    int order[kSettingsKeyCount];
    for (int i = 0; i < kSettingsKeyCount; i++) order[i] = i;
    order[13] = 14;   // "Display Pop-up File Information"
    order[14] = 13;   // "Display Pop-up Menu Help"
    for (int i : order) ApplyOptionSetting(record, kSettingsKeys[i].key, Read(kSettingsKeys[i].key, 31).c_str());
}

void WriteMissingDefaults() {
    for (const GerberImportDefault& entry : kMissingDefaults)
        if (IsUnset(Read(entry.key, 31))) SetSetting(entry.key, entry.value);
    for (const GerberImportDefault& entry : kGerberImportDefaults)
        if (!Read(entry.key, 31).empty()) return;   // one set: the user chose, none is written
    for (const GerberImportDefault& entry : kGerberImportDefaults) SetSetting(entry.key, entry.value);
}

}  // namespace

int EditorKindOfSetting(const char* value) {
    if (!value) return kEditorPcb;
    if (value[0] >= '1' && value[0] <= '8') return value[0] - '0';
    for (const NamedCode& name : kEditorNames)
        if (EqualNoCase(value, name.name)) return name.code;
    return kEditorPcb;
}

int MonitorOfSetting(const char* value, int monitorCount) {
    if (!value || !*value) return -1;
    int n = value[0] & 7;
    if (n > monitorCount) n = monitorCount;
    if (n < 1) n = 1;
    return n - 1;
}

void ApplyWindowPosition(EditingWindow* record, const char* value) {
    if (!record || !value || !*value) return;
    if (value[0] >= '0' && value[0] <= '9') {
        record->PositionMode = kPositionPlaced;
        const char* p = value;
        int32_t numbers[4];
        for (int32_t& number : numbers) {
            while (*p && !(*p >= '0' && *p <= '9') && *p != '-') p++;
            number = ReadInt(p);
        }
        record->WindowRect = {numbers[0], numbers[1], numbers[2], numbers[3]};
        return;
    }
    record->PositionMode = kPositionModeNew;
    for (const NamedCode& name : kPositionNames)
        if (std::strcmp(value, name.name) == 0) record->PositionMode = name.code;
}

int InitialiseApplication() {
    Trace("monitors");
    BuildMonitorTable();

    EditingWindow* first = NewEditingWindowRecord(0, 1);
    if (!first) return 0;
    Trace("first record");

    Trace("resources");
    LoadStartupResources();

    Trace("window settings");
    DefaultEditorKind = EditorKindOfSetting(Read("Window Editor", 31).c_str());
    SetRecordKind(first, DefaultEditorKind);
    int monitor = MonitorOfSetting(Read("Window Screen", 31).c_str(), MonitorTable.count);
    if (monitor >= 0) first->Monitor = CurrentMonitor = monitor;
    ApplyWindowPosition(first, Read("Window Position", 31).c_str());
    if (Read("Quick Launch", 31)[0] == 'Y') {
        Trace("tray icon");
        ShowTrayIcon(kTrayIconAdd);
    }

    Trace("options");
    ApplyOptionKeys(first);
    for (char digit = '0'; digit <= '8'; digit++) {
        char key[] = "Component P0";
        key[11] = digit;
        std::string value = Read(key, 63);
        if (CountSetting(key) > 0) ApplyOptionSetting(first, key, value.c_str());
    }

    Trace("fonts");
    ReadFontSettings(ScreenPixelsPerInchY());
    ApplySavedScreenFont();
    PreparePrintSetup();
    CreateSharedFonts();

    Trace("administrator");
    SetAdministratorPasswordSetting(Read("Administrator Password", 255).c_str());
    AdministratorFlags = ParseHex(Read("Administrator Flags", 15).c_str());
    ApplyOptionSetting(first, "Mouse Wheel Step", Read("Mouse Wheel Step", 63).c_str());
    ApplyOptionSetting(first, "Zoom Factor Values", Read("Zoom Factor Values", 63).c_str());

    Trace("view classes");
    RegisterViewClasses();

    Trace("command line");
    int parsed = ParseCommandLine(first, ProgramCommandLine.c_str(), 1);
    first->InitialEditorKind = EditorKindOf(first);

    Trace("backup settings");
    for (const char* key : {"Backup Path", "Backup Levels", "Autosave Path", "Autosave Timer", "Capture Item Flags"})
        ApplyOptionSetting(first, key, Read(key, std::strstr(key, "Path") ? 255 : 31).c_str());

    Trace("missing defaults");
    WriteMissingDefaults();

    Trace("lexicon");
    LoadLexicon();

    Trace("context help");
    if (LoadContextHelp() == 0) {
        OptionFlags &= ~0x8000u;   // "Display Pop-up Dialog Box Help": nothing to show
        first->OptionFlags &= ~0x8000u;
    }

    Trace("stroke fonts");
    BuildLegacyStrokeFont();
    BuildDefaultStrokeFont();
    LoadFontFiles();

    Trace("pictures");
    BuildBuiltInPictures();

    Trace("help windows");
    PrepareToolTips();
    CreateHelpWindows();

    if (parsed & kCommandLineTrayFlag) {
        // Only the tray icon: the files named with -t are not opened.
        Trace("tray start");
        CloseEditingWindow(first);
        return 1;
    }
    Trace("first window");
    if (CreateEditingWindow(first, nullptr)) FocusEditingWindow(first);
    return 0;
}
