// The "Setup Parameters" dialog's portable half (template "FileParameters"):
// the DrawModes word and its controls, the PCB clearances, the default via
// and placing defaults, the units table with its inch and millimetre
// presets and the conversion of the whole document when the basic unit
// changes, the grid-snap table, the display colours, the FileTypeCode and
// the editor kind. What it shows and what Confirm checks and stores, in a
// FileParamFields record with a record per tab; the dialog procedure
// (win32/fileparameters.cpp) moves it to and from the controls and runs the
// colour chooser and the dialogs of the General tab.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/fillers.h"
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

// The Draw Modes tab: the DrawModes word's fields. Each radio group is a
// 2-bit field, numbered as its buttons stand from the top; a number outside
// 0-3 checks none.
struct DrawModeFields {
    int lines = 0;                    // centreline, outline, sparse, dense
    int fills = 0;                    // default, outline, sparse, dense
    int pads = 0;                     // outline, outline with hole, dense, dense without hole
    int text = 0;                     // disabled, thin, hollow, filled
    bool trackSignalNames = false;    // the "Tags" check boxes
    bool trackEndpoints = false;
    bool arcCenterPoints = false;
    bool padPinNumbers = false;
    bool padSignalNames = false;
    bool textReferencePoints = false;
    bool componentReferencePoints = false;
    bool topDownDraw = false;
    bool angleDistanceReadout = false;
};

// The Clearances tab (PCB only): lengths as typed.
struct ClearanceFields {
    std::string floodLineSize, floodToLineClearance, floodToPadClearance, crossHatchGridSpacing;
    std::string ratnestLineSize, lineToLineClearance, lineToPadClearance, padToPadClearance;
    std::string maskPadSwell, pastePadShrink, planePadSwell, planeHoleSwell, solidFillLineSize;
};

// The Defaults tab: the default via, Place XY Dimension's body size and a
// schematic's background layer for placed components.
struct DefaultsFields {
    ListFill viaLayer;
    std::string viaPadSize, viaHoleSize;   // lengths as typed
    std::string bodySize;
    ListFill backgroundLayer;
    bool backgroundLayerEnabled = true;    // the combo and its label: schematics only
};

// The Units tab: the units fields with their presets, and the grid snaps.
struct UnitsFields {
    std::string basicUnit, unitsTable;     // the units table's lines end in CR LF
    int preset = 0;                        // kUnitsPreset...: its radio button checked
    bool unitFieldsEnabled = true;         // the two fields: the custom preset only
    std::string unitsNames;                // the explanation beside them
    std::string snapTable;                 // one grid snap a line
};

// The General tab: the grid dot spacing, the display colours (each eight
// hex digits, or empty when the document has none) and the file's kind.
struct GeneralFields {
    std::string gridDotSpacing;
    std::string gridDotColor, backgroundColor, hilightColor, attentionColor;
    ListFill fileType;                     // entry i is editor kind i + 2
    std::string filterCode;                // the FileTypeCode's two characters
};

struct FileParamFields {
    DrawModeFields drawModes;
    ClearanceFields clearances;
    DefaultsFields defaults;
    UnitsFields units;
    GeneralFields general;
    bool confirmEnabled = true;            // off while the document is read-only
};

// DrawModes <-> the Draw Modes tab.
void SetDrawModeControls(uint32_t modes, DrawModeFields* f);
uint32_t ReadDrawModeControls(const DrawModeFields& f);

// ---- Units
constexpr int kUnitsPresetCustom = 0, kUnitsPresetInches = 1, kUnitsPresetMillimeters = 2;
// Which preset the window's units table is exactly.
int UnitsPresetOf(const EditingWindow* window);
// The texts a preset writes into the two fields.
void UnitsPresetTexts(int preset, std::string* basic, std::string* table);
// The fields' texts from a Units record.
void UnitsRecordTexts(Cell* head, std::string* basic, std::string* table);
// A click on a preset's radio button: the preset chosen, its texts written
// into the two fields (the custom preset keeps what they hold) and the
// fields enabled for the custom preset only. 1 when the texts were written.
int ChooseUnitsPreset(int preset, UnitsFields* f);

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
void ReadFileParameters(EditingWindow* window, FileParamFields* f);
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
int ConfirmFileParameters(EditingWindow* window, const FileParamFields& f, FileParamsOutcome* outcome, int* badField);
