// The "Setup Parameters" dialog's portable half (template "FileParameters"):
// the DrawModes word and its controls, the PCB clearances, the default via
// and placing defaults, the units table with its inch and millimetre
// presets and the conversion of the whole document when the basic unit
// changes, the grid-snap table, the display colours, the FileTypeCode and
// the editor kind. What it shows and what Confirm checks and stores, in
// DialogValues by control id; the dialog procedure
// (win32/fileparameters.cpp) moves them and runs the colour chooser and the
// dialogs of the General tab.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialogvalues.h"
#include "resources/setupdialogs.rh"

struct Cell;
struct EditingWindow;

// The controls are named in resources/setupdialogs.rh (FILEPARAM_...).

// The tabs of a PCB (five) or any other document (four, no Clearances),
// each with the tab number t of its controls 4352 + 256 t + n.
struct FileParamTab {
    const char* name;
    int t;
};
std::vector<FileParamTab> FileParameterTabs(bool pcb);

// DrawModes <-> the radio buttons and check boxes of the Draw Modes tab.
void SetDrawModeControls(uint32_t modes, DialogValues* v);
uint32_t ReadDrawModeControls(const DialogValues& v);

// ---- Units
constexpr int kUnitsPresetCustom = 0, kUnitsPresetInches = 1, kUnitsPresetMillimeters = 2;
// Which preset the window's units table is exactly.
int UnitsPresetOf(const EditingWindow* window);
// The texts a preset writes into the two fields.
void UnitsPresetTexts(int preset, std::string* basic, std::string* table);
// The fields' texts from a Units record.
void UnitsRecordTexts(Cell* head, std::string* basic, std::string* table);

struct UnitEntryText {
    int precision;           // 0-14, or 15 for a ratio
    double value;            // a decimal's value; a ratio's numerator
    double denominator;      // a ratio's
    std::string name;        // at most 7 characters
};
struct ParsedUnits {
    UnitEntryText basic;
    std::vector<UnitEntryText> table;   // entries 1 on
};
// Reads the two fields. Refused (0, `badField` set) for a table factor that
// is zero, below zero or divided by zero, which would turn coordinates
// infinite, and for more than 15 table entries (unit indexes are 4 bits).
int ParseUnitsFields(const std::string& basic, const std::string& table, ParsedUnits* units, int* badField);
// The unit map: old index -> new index, by name (letter case aside) from the
// window's old table; unmatched old units go to 0.
void MapUnits(const EditingWindow* window, const ParsedUnits& units, int map[16]);
// The scale of the conversion: 1 / the new factor of the entry the old
// basic unit maps to; 0 when the old basic unit is not in the new table
// (indexes are remapped, nothing is scaled). Also 0 when nothing maps to a
// different non-zero index (no conversion at all).
double UnitsConversionScale(const EditingWindow* window, const ParsedUnits& units, const int map[16], bool* convert);
// Rewrites the document's lengths and coordinates: lengths get their mapped
// unit index (and with a scale their value times it), coordinates the new
// precision (and the scale). Header records, items and components' inner
// items, by the table of what each holds.
void ConvertDocumentUnits(Cell* head, const int map[16], double scale, int precision);

// ---- The dialog
// Opening: every control's value.
void ReadFileParameters(EditingWindow* window, DialogValues* v);
struct FileParamsOutcome {
    bool resize;          // DrawModes bit 31 changed, or the editor kind: the frame lays out again
    bool kindChanged;     // the editor kind changed: the document is shown again in a new view of it
    bool converted;       // the document was converted to new units
};
// Confirm: checks the units fields, the snap table, the clearances (none
// below zero) and a via size or hole typed (above zero); refused: 0 and
// `badField`, nothing stored. Else stores everything in the order the
// dialog does; a new editor kind stores the view state and shows the
// document again in a view of that kind. 1.
int ConfirmFileParameters(EditingWindow* window, const DialogValues& v, FileParamsOutcome* outcome, int* badField);
