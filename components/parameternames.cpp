// Component Parameters dialog values: see parameternames.h.
#include "components/parameternames.h"

#include "core/datafile.h"
#include "core/settings.h"
#include "dialogs/shellcalls.h"

namespace {

// Supplies the parameter names for the dialog and stores the edited ones; the initial names here
// are copied only for P1 to P8, with entries 0 and 9 keeping the index equal to the parameter
// number.
const char* const kInitialNames[10] = {"Symbol",       "Reference ID", "Type/Value", "Modifier",    "Part number",
                                       "Manufacturer", "Vendor",       "Price",      "Description", "Pattern"};

std::string TableName(int n) {
    const char* name = ComponentParameterName(n);
    return name ? name : "";
}

}  // namespace

ParameterNameFields ComponentParametersValues(int editorKind) {
    ParameterNameFields f;
    const bool schematic = editorKind == kEditorSchematic;
    // P0 and P9 trade roles between a schematic and other documents, so neither comes from the
    // table.
    f.text[0] = schematic ? "Symbol" : "Pattern";
    f.text[9] = schematic ? "PCB Pattern" : "SCH Symbol";
    for (int n = 1; n <= 8; n++) f.text[n] = TableName(n);
    return f;
}

void DefaultComponentParameters(ParameterNameFields* fields) {
    for (int n = 1; n <= 8; n++) fields->text[n] = kInitialNames[n];
}

int ConfirmComponentParameters(const ParameterNameFields& fields) {
    int changed = 0;
    for (int n = 3; n <= 8; n++) {
        // Cut before the comparison, so that characters beyond the 63rd alone never count as a
        // change.
        std::string name = fields.text[n].substr(0, 63);
        if (name == TableName(n)) continue;
        SetComponentParameterName(n, name.c_str());
        std::string key = "Component P" + std::to_string(n);
        // An emptied name removes its setting instead of storing empty text.
        if (name.empty()) DeleteSetting(key.c_str());
        else SetSetting(key.c_str(), name.c_str());
        changed++;
    }
    return changed;
}
