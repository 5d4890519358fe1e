// The "BOM Output Files" dialog's rules: see bomoutdialog.h.
#include "dialogs/bomoutdialog.h"

#include <cstdio>

#include "core/datafile.h"
#include "core/settings.h"
#include "core/textchain.h"

namespace {

// Indexed by tab: 0 is the BOM, 1 the parts list.
const char* const kTextExtension[2] = {".bom", ".lst"};

std::string DocumentName(Cell* document) {
    Cell* record = document ? FindHeaderRecord(document, kHeaderKeyFileName) : nullptr;
    char name[1024] = "";
    if (record) CopyRecordText(name, sizeof name, record);
    return name;
}

// A CSV tab stored in the record: the name's last three characters become "csv".
void EndInCsv(std::string& name) {
    // Replaces in place whatever the three characters are, so "board.bom" becomes "board.csv"; a
    // shorter name stays as it is.
    if (name.size() >= 3) name.replace(name.size() - 3, 3, "csv");
}

// The report's file: a name without a folder goes beside the document.
std::string ReportPath(const std::string& name, const std::string& documentName) {
    // Any slash or a drive colon counts as a folder, so "out\a.bom" is returned unchanged and not
    // placed beside the document.
    bool rooted = name.find('\\') != std::string::npos || name.find('/') != std::string::npos ||
                  (name.size() > 1 && name[1] == ':');
    if (rooted) return name;
    // With the document "C:\jobs\x.pcb", "a.bom" becomes "C:\jobs\a.bom". The bare name is kept
    // when the document's name has no folder.
    size_t slash = documentName.find_last_of("\\/");
    return slash == std::string::npos ? name : documentName.substr(0, slash + 1) + name;
}

}  // namespace

void OpenBomOutDialog(Cell* document, const char* const* names, const std::string& date, BomOutDialogState* state) {
    *state = BomOutDialogState{};
    state->source.document = document;
    state->source.date = date;
    // Loaded before the names are built, since each tab's format decides its extension.
    LoadBomOutSettings(document, names, &state->settings);
    std::string name = DocumentName(document);
    for (int tab = 0; tab < 2; tab++) {
        state->fileName[tab] = ReplaceReportExtension(name, kTextExtension[tab]);
        if (state->settings.format[tab] == kReportCsv) EndInCsv(state->fileName[tab]);
    }
}

// Formats other than text and CSV, such as kReportDisabled, leave the file name alone.
void SetBomOutFormat(BomOutDialogState* state, int tab, int format) {
    if (tab < 0 || tab > 1) return;
    state->settings.format[tab] = format;
    if (format == kReportText) state->fileName[tab] = ReplaceReportExtension(state->fileName[tab], kTextExtension[tab]);
    if (format == kReportCsv) state->fileName[tab] = ReplaceReportExtension(state->fileName[tab], ".csv");
}

// Whatever is not CSV is written as text, so a disabled tab still has a preview.
// ConfirmBomOutDialog writes these same lines to the file.
std::vector<std::string> BomOutPreview(const BomOutDialogState& state, int tab) {
    const ReportColumns& columns = state.settings.columns[tab == 0 ? 0 : 1];
    bool csv = state.settings.format[tab == 0 ? 0 : 1] == kReportCsv;
    if (tab == 0) return csv ? WriteBomCsv(columns, state.source) : WriteBomText(columns, state.source);
    return csv ? WritePartsListCsv(columns, state.source) : WritePartsListText(columns, state.source);
}

// The settings are stored only after both tabs have passed. If the second file fails, the first
// stays written but the document's settings are unchanged.
int ConfirmBomOutDialog(BomOutDialogState* state, std::string* failed) {
    std::string documentName = DocumentName(state->source.document);
    for (int tab = 0; tab < 2; tab++) {
        // Set before the skip below, so a disabled tab's extension is kept as well.
        state->settings.extension[tab] = ReportFileExtension(state->fileName[tab]);
        if (state->settings.format[tab] == kReportDisabled) continue;
        std::string text;
        for (const std::string& line : BomOutPreview(*state, tab)) text += line + "\r\n";
        std::string path = ReportPath(state->fileName[tab], documentName);
        if (!WriteFileSafely(path.c_str(), text.data(), text.size())) {
            if (failed) *failed = path;
            return 0;
        }
    }
    StoreBomOutSettings(state->source.document, state->settings);
    return 1;
}

int LoadBomOutBox(int* left, int* top, int* width, int* height) {
    char text[257] = "";
    if (GetSetting(kBomOutBoxKey, text, sizeof text) <= 0) return 0;
    int l = 0, t = 0, w = 0, h = 0;
    // Four numbers are needed, with width and height at least 256: "10,20,255,400" is refused and
    // the caller's values stay untouched.
    if (std::sscanf(text, "%d,%d,%d,%d", &l, &t, &w, &h) != 4 || w <= 255 || h <= 255) return 0;
    *left = l, *top = t, *width = w, *height = h;
    return 1;
}

void SaveBomOutBox(int left, int top, int width, int height) {
    char text[64];
    // The closing semicolon does no harm on reading, as the scan ends with the fourth number.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d;", left, top, width, height);
    SetSetting(kBomOutBoxKey, text);
}
