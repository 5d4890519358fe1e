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

// Keeps the rules of three option dialogs on a plain NetListFields record, apart from the controls
// themselves. InitNetlistDialogValues fills the record from the parameter buffer and the saved
// settings, NetlistDialogClicked corrects it after a click or saves it, and
// ConfirmNetlistDialogValues packs it into one number. Saving and confirming share the same
// packing helpers, so a change to a bit there must be matched where Init unpacks it. The table
// lets both import commands run through the same code; its save id of 0 marks the BOM import,
// which neither reads nor writes saved defaults.
const NetListImportControls kImportControls[] = {
    {CMD_NET_NETLIST_IN, NETLIST_IN_FILE, NETLIST_IN_REPLACE_ALL, NETLIST_IN_REPLACE_MISMATCHED,
     NETLIST_IN_REPLACE_PARAMETERS, NETLIST_IN_CONFIRM, NETLIST_IN_SAVE},
    {CMD_FILE_BOM_IMPORT, BOM_IMPORT_FILE, BOM_IMPORT_REPLACE_ALL, BOM_IMPORT_REPLACE_MISMATCHED,
     BOM_IMPORT_REPLACE_PARAMETERS, BOM_IMPORT_CONFIRM, 0},
};

// "NetListOut".
constexpr int kOutPermitFirst = NETLIST_OUT_PERMIT(1);   // flag bits 1 to 4
constexpr int kOutFormatFirst = NETLIST_OUT_FORMAT(0);   // formats 0 to 3

const char kImportKey[] = "Netlist Import Box";
const char kExportKey[] = "Netlist Export Box";

void OpenFileField(EditingWindow* window, NetListFields* f) {
    // The copy stops at 255 characters even if no terminator is found by then.
    f->file = std::string(window->ParameterBuffer.text, strnlen(window->ParameterBuffer.text, 255));
    // With no active document the button stays enabled.
    f->confirmEnabled = !(window->ActiveDataFile && (window->ActiveDataFile->subType & kDocReadOnly));
}

int ExportFlags(const NetListFields& f) {
    // Scan, undotted junctions and excluded pins give 1 + 4 + 0x80 = 133; bits 5 and 6 stay clear.
    return (f.scan ? 1 : 0) | (f.offAngleJunctions ? 2 : 0) | (f.undottedJunctions ? 4 : 0) |
           (f.nakedEndpoints ? 8 : 0) | (f.collinearSegments ? 16 : 0) | (f.excludeUnconnected ? 0x80 : 0);
}

// A format outside 0 to 3, such as when no button is checked, is saved and confirmed as 0.
int ExportFormat(const NetListFields& f) { return f.format >= 0 && f.format <= 3 ? f.format : 0; }

int ImportBits(const NetListFields& f) {
    return (f.replaceParameters ? 1 : 0) | (f.replaceMismatched ? 2 : 0) | (f.replaceAll ? 4 : 0);
}

bool AskSave(EditingWindow* window, const char* what) {
    std::string text = std::string("You have selected the option to save the ") + what +
                       "\ndialog box setup parameters.\n\nSelecting [YES] will set as default the current status\n"
                       "of the check boxes.\n\nARE YOU SURE?";
    PlayBeop();
    // No and Cancel both count as a refusal, and the caller then leaves the setting and the fields
    // alone.
    return ShowMessageBox(window ? window->Frame : nullptr, text.c_str(), "Save Setup Warning",
                          kMessageBoxYesNoCancel) == kMessageAnswerYes;
}

}  // namespace

const NetListImportControls* FindNetListImportControls(int command) {
    for (const NetListImportControls& c : kImportControls)
        if (c.command == command) return &c;
    return nullptr;
}

int NetlistDialogSaveButton(int command) {
    if (const NetListImportControls* c = FindNetListImportControls(command)) return c->save;
    return command == CMD_NET_NETLIST_OUT ? NETLIST_OUT_SAVE : 0;
}

bool IsNetlistDialogCommand(int command) {
    return command == CMD_NET_NETLIST_OUT || FindNetListImportControls(command);
}

int InitNetlistDialogValues(EditingWindow* window, int command, NetListFields* f) {
    if (!IsNetlistDialogCommand(command)) return 0;
    *f = NetListFields{};
    OpenFileField(window, f);
    char setting[32] = "";
    if (command != CMD_NET_NETLIST_OUT) {
        // The default 3 sets parameters and mismatched footprints. BOM import always starts from
        // it, since the saved value is read for the net list command alone.
        int bits = 3;
        if (command == CMD_NET_NETLIST_IN && GetSetting(kImportKey, setting, sizeof setting) && setting[0])
            bits = std::atoi(setting);
        f->replaceParameters = bits & 1;
        f->replaceMismatched = bits & 2;
        f->replaceAll = bits & 4;
        return 1;
    }
    // Used when nothing is saved: format 0, scanning on, no permits.
    int format = 0, flags = 1;
    if (GetSetting(kExportKey, setting, sizeof setting) && setting[0]) {
        char* end = nullptr;
        format = int(std::strtol(setting, &end, 10));
        if (format < 0 || format > 3) format = 0;
        // "2,133" gives format 2 and flags 133. A saved value without a second part gives flags 0,
        // so scanning is then off, unlike the default.
        flags = end && *end ? std::atoi(end + 1) : 0;
    }
    f->format = format;
    f->scan = f->permitsEnabled = flags & 1;
    // The permits count only while scanning: saved flags of 30 leave all four off. The exclusion
    // bit below does not depend on it.
    f->offAngleJunctions = f->scan && flags & 2;
    f->undottedJunctions = f->scan && flags & 4;
    f->nakedEndpoints = f->scan && flags & 8;
    f->collinearSegments = f->scan && flags & 16;
    f->excludeUnconnected = flags & 0x80;
    return 1;
}

int NetlistDialogClicked(EditingWindow* window, int command, int control, NetListFields* f) {
    if (const NetListImportControls* c = FindNetListImportControls(command)) {
        // The test for a non-zero id keeps a control numbered 0 from being taken for a button the
        // BOM template lacks.
        if (c->save && control == c->save) {
            if (!AskSave(window, "Netlist Import")) return 0;
            SetSetting(kImportKey, std::to_string(ImportBits(*f)).c_str());
            f->saveEnabled = false;
            return 1;
        }
        // Keeps two rules: all and mismatched are never both chosen by a click, and either one
        // brings parameters with it. Checking mismatched while all is on turns bits 5 into 3.
        if (control == c->replaceAll && f->replaceAll) {
            f->replaceMismatched = false;
            f->replaceParameters = true;
        } else if (control == c->replaceMismatched && f->replaceMismatched) {
            f->replaceAll = false;
            f->replaceParameters = true;
        } else if (control == c->replaceParameters && !f->replaceParameters) {
            // Clearing parameters has to clear the other two, as both require it.
            f->replaceAll = false;
            f->replaceMismatched = false;
        } else if (control != c->replaceAll && control != c->replaceMismatched && control != c->replaceParameters) {
            return 0;
        }
        // Also reached when a box was cleared and no other box had to change.
        if (c->save) f->saveEnabled = true;
        return 1;
    }
    if (command != CMD_NET_NETLIST_OUT) return 0;
    if (control == NETLIST_OUT_SAVE) {
        if (!AskSave(window, "Netlist Export")) return 0;
        std::string text = std::to_string(ExportFormat(*f)) + "," + std::to_string(ExportFlags(*f));
        SetSetting(kExportKey, text.c_str());
        f->saveEnabled = false;
        return 1;
    }
    // Both tests rely on consecutive control ids: every id from the scan box to the fourth permit
    // counts as a box, and the four formats follow one another.
    bool box = control >= NETLIST_OUT_SCAN && control <= kOutPermitFirst + 3;
    bool format = control >= kOutFormatFirst && control < kOutFormatFirst + 4;
    if (!box && !format) return 0;
    if (control == NETLIST_OUT_SCAN) {
        // Turning the scan off forgets the permits, so turning it on again starts with all four
        // clear.
        if (!f->scan)
            f->offAngleJunctions = f->undottedJunctions = f->nakedEndpoints = f->collinearSegments = false;
        f->permitsEnabled = f->scan;
    }
    if (format) f->format = control - kOutFormatFirst;
    f->saveEnabled = true;
    return 1;
}

// The window and result must not be null. Import bits 3 give 19; output format 2 with flags 133
// gives 32768 + 512 + 133 = 33413. The import range 16 to 23 and the output range never meet, and
// neither contains 0.
int ConfirmNetlistDialogValues(EditingWindow* window, int command, const NetListFields& f, intptr_t* result) {
    bool import = FindNetListImportControls(command);
    if (!import && command != CMD_NET_NETLIST_OUT) return 0;
    std::string name = f.file;
    // Leaves room for the terminator, so at most 256 bytes are copied.
    if (name.size() > 255) name.resize(255);
    std::memcpy(window->ParameterBuffer.text, name.c_str(), name.size() + 1);
    *result = import ? 16 + ImportBits(f) : 32768 + ExportFormat(f) * 256 + ExportFlags(f);
    return 1;
}
