// Net list and BOM option dialogs: see netlistdialogs.h.
#include "dialogs/netlistdialogs.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/settings.h"
#include "core/sound.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"
#include "resources/dialogs.rh"

namespace {

// "NetListIn" and "BomImport": the file field, the three boxes (replace
// all, replace mismatched, replace parameters), Confirm and Save (0: none).
struct ImportIds {
    int command, field, replaceAll, replaceMismatched, replaceParameters, confirm, save;
};
const ImportIds kImportIds[] = {
    {CMD_NET_NETLIST_IN, NETLIST_IN_FILE, NETLIST_IN_REPLACE_ALL, NETLIST_IN_REPLACE_MISMATCHED,
     NETLIST_IN_REPLACE_PARAMETERS, NETLIST_IN_CONFIRM, NETLIST_IN_SAVE},
    {CMD_FILE_BOM_IMPORT, BOM_IMPORT_FILE, BOM_IMPORT_REPLACE_ALL, BOM_IMPORT_REPLACE_MISMATCHED,
     BOM_IMPORT_REPLACE_PARAMETERS, BOM_IMPORT_CONFIRM, 0},
};

const ImportIds* ImportIdsOf(int command) {
    for (const ImportIds& ids : kImportIds)
        if (ids.command == command) return &ids;
    return nullptr;
}

// "NetListOut".
constexpr int kOutPermitFirst = NETLIST_OUT_PERMIT(1);   // flag bits 1 to 4
constexpr int kOutFormatFirst = NETLIST_OUT_FORMAT(0);   // formats 0 to 3

const char kImportKey[] = "Netlist Import Box";
const char kExportKey[] = "Netlist Export Box";

std::string ParameterText(EditingWindow* window) {
    return std::string(window->ParameterBuffer.text, strnlen(window->ParameterBuffer.text, 255));
}

void OpenFileField(EditingWindow* window, int field, int confirm, DialogValues* values) {
    values->texts[field] = ParameterText(window);
    if (window->ActiveDataFile && (window->ActiveDataFile->subType & kDocReadOnly)) values->disabled.insert(confirm);
}

void SetPermitsEnabled(DialogValues* values, bool enabled) {
    for (int id = kOutPermitFirst; id < kOutPermitFirst + 4; id++) {
        if (enabled) values->disabled.erase(id);
        else values->disabled.insert(id);
    }
}

int ExportFlags(const DialogValues& v) {
    int flags = IsChecked(v, NETLIST_OUT_SCAN) ? 1 : 0;
    for (int k = 0; k < 4; k++) flags |= IsChecked(v, kOutPermitFirst + k) ? 2 << k : 0;
    return flags | (IsChecked(v, NETLIST_OUT_EXCLUDE) ? 0x80 : 0);
}

int ExportFormat(const DialogValues& v) {
    for (int k = 1; k < 4; k++)
        if (IsChecked(v, kOutFormatFirst + k)) return k;
    return 0;
}

int ImportBits(const ImportIds& ids, const DialogValues& v) {
    return (IsChecked(v, ids.replaceParameters) ? 1 : 0) | (IsChecked(v, ids.replaceMismatched) ? 2 : 0) |
           (IsChecked(v, ids.replaceAll) ? 4 : 0);
}

bool AskSave(EditingWindow* window, const char* what) {
    std::string text = std::string("You have selected the option to save the ") + what +
                       "\ndialog box setup parameters.\n\nSelecting [YES] will set as default the current status\n"
                       "of the check boxes.\n\nARE YOU SURE?";
    PlayBeop();
    return ShowMessageBox(window ? window->Frame : nullptr, text.c_str(), "Save Setup Warning",
                          kMessageBoxYesNoCancel) == kMessageAnswerYes;
}

}  // namespace

int NetlistDialogSaveButton(int command) {
    if (const ImportIds* ids = ImportIdsOf(command)) return ids->save;
    return command == CMD_NET_NETLIST_OUT ? NETLIST_OUT_SAVE : 0;
}

bool IsNetlistDialogCommand(int command) { return command == CMD_NET_NETLIST_OUT || ImportIdsOf(command); }

int InitNetlistDialogValues(EditingWindow* window, int command, DialogValues* values) {
    char setting[32] = "";
    if (const ImportIds* ids = ImportIdsOf(command)) {
        int bits = 3;
        if (command == CMD_NET_NETLIST_IN && GetSetting(kImportKey, setting, sizeof setting) && setting[0])
            bits = std::atoi(setting);
        values->checks[ids->replaceParameters] = bits & 1 ? 1 : 0;
        values->checks[ids->replaceMismatched] = bits & 2 ? 1 : 0;
        values->checks[ids->replaceAll] = bits & 4 ? 1 : 0;
        if (ids->save) values->disabled.insert(ids->save);
        OpenFileField(window, ids->field, ids->confirm, values);
        return 1;
    }
    if (command != CMD_NET_NETLIST_OUT) return 0;
    int format = 0, flags = 1;
    if (GetSetting(kExportKey, setting, sizeof setting) && setting[0]) {
        char* end = nullptr;
        format = int(std::strtol(setting, &end, 10));
        if (format < 0 || format > 3) format = 0;
        flags = end && *end ? std::atoi(end + 1) : 0;
    }
    for (int k = 0; k < 4; k++) values->checks[kOutFormatFirst + k] = k == format;
    values->checks[NETLIST_OUT_SCAN] = flags & 1;
    for (int k = 0; k < 4; k++) values->checks[kOutPermitFirst + k] = flags & 1 && flags & (2 << k) ? 1 : 0;
    SetPermitsEnabled(values, flags & 1);
    values->checks[NETLIST_OUT_EXCLUDE] = flags & 0x80 ? 1 : 0;
    values->disabled.insert(NETLIST_OUT_SAVE);
    OpenFileField(window, NETLIST_OUT_FILE, NETLIST_OUT_CONFIRM, values);
    return 1;
}

int NetlistDialogClicked(EditingWindow* window, int command, int control, DialogValues* values) {
    if (const ImportIds* ids = ImportIdsOf(command)) {
        if (ids->save && control == ids->save) {
            if (!AskSave(window, "Netlist Import")) return 0;
            SetSetting(kImportKey, std::to_string(ImportBits(*ids, *values)).c_str());
            values->disabled.insert(ids->save);
            return 1;
        }
        if (control == ids->replaceAll && IsChecked(*values, ids->replaceAll)) {
            values->checks[ids->replaceMismatched] = 0;
            values->checks[ids->replaceParameters] = 1;
        } else if (control == ids->replaceMismatched && IsChecked(*values, ids->replaceMismatched)) {
            values->checks[ids->replaceAll] = 0;
            values->checks[ids->replaceParameters] = 1;
        } else if (control == ids->replaceParameters && !IsChecked(*values, ids->replaceParameters)) {
            values->checks[ids->replaceAll] = 0;
            values->checks[ids->replaceMismatched] = 0;
        } else if (control != ids->replaceAll && control != ids->replaceMismatched &&
                   control != ids->replaceParameters) {
            return 0;
        }
        if (command == CMD_NET_NETLIST_IN) values->disabled.erase(ids->save);
        return 1;
    }
    if (command != CMD_NET_NETLIST_OUT) return 0;
    if (control == NETLIST_OUT_SAVE) {
        if (!AskSave(window, "Netlist Export")) return 0;
        std::string text = std::to_string(ExportFormat(*values)) + "," + std::to_string(ExportFlags(*values));
        SetSetting(kExportKey, text.c_str());
        values->disabled.insert(NETLIST_OUT_SAVE);
        return 1;
    }
    bool box = control >= NETLIST_OUT_SCAN && control <= kOutPermitFirst + 3;
    bool format = control >= kOutFormatFirst && control < kOutFormatFirst + 4;
    if (!box && !format) return 0;
    if (control == NETLIST_OUT_SCAN) {
        bool on = IsChecked(*values, NETLIST_OUT_SCAN);
        if (!on)
            for (int k = 0; k < 4; k++) values->checks[kOutPermitFirst + k] = 0;
        SetPermitsEnabled(values, on);
    }
    if (format)
        for (int k = 0; k < 4; k++) values->checks[kOutFormatFirst + k] = kOutFormatFirst + k == control;
    values->disabled.erase(NETLIST_OUT_SAVE);
    return 1;
}

int ConfirmNetlistDialogValues(EditingWindow* window, int command, const DialogValues& values, intptr_t* result) {
    const ImportIds* ids = ImportIdsOf(command);
    if (!ids && command != CMD_NET_NETLIST_OUT) return 0;
    std::string name = FieldText(values, ids ? ids->field : NETLIST_OUT_FILE);
    if (name.size() > 255) name.resize(255);
    std::memcpy(window->ParameterBuffer.text, name.c_str(), name.size() + 1);
    *result = ids ? 16 + ImportBits(*ids, values) : 32768 + ExportFormat(values) * 256 + ExportFlags(values);
    return 1;
}
