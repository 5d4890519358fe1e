// The record of an open build-component wizard and the decisions of both
// wizards that need no window: the parameter fields, the package tabs of the
// footprint wizard with their counts and lengths, the shape fields and pin
// rows of the schematic wizard, the limits of the counts, the checks that
// "&Place in File" and "&Add to Library" make, and the Escape warning. The
// dialog procedures (components/win32/wizards.cpp) copy their controls into
// this record and call these functions; the generators (footprint.h,
// symbol.h) read nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// The package kinds of the footprint wizard, one per tab, in tab order.
enum PackageKind {
    kPackageThroughDip = 0,   // "T.H. DIP"
    kPackageSmallOutline = 1, // "S.O. DIP"
    kPackagePlcc = 2,
    kPackagePqfp = 3,
    kPackageMlf = 4,
    kPackageBga = 5,
};
constexpr int kPackageKinds = 6;

// A length field: the value in inches with the unit index and decimals it
// is shown in (the window's units table).
struct WizardLength {
    double inches;
    int unit;
    int decimals;
};

// The slots of a tab's lengths, in the order of the tab's fields; a length
// field's controls are tab base + 32 + 16 * slot (label) and the three after.
enum PackageSlot {
    kSlotPitch = 0,   // Z (pin spacing or pitch) on every tab
    // T.H. DIP
    kSlotDipPad = 1, kSlotDipHole = 2, kSlotDipWidth = 3,
    // S.O. DIP, PLCC, PQFP, MLF
    kSlotPadWidth = 1, kSlotPadLength = 2, kSlotRowSpacingX = 3, kSlotOverallX = 4,
    kSlotRowSpacingY = 5, kSlotOverallY = 6,
    // BGA
    kSlotBall = 1, kSlotMask = 2, kSlotPaste = 3,
};
constexpr int kPackageSlots = 7;

// One package tab: its counts (pins per side, or X and Y counts) and
// lengths; `given` is the state of a length's check box (a clear box: the
// length is computed; BGA: the mask or paste pads are written).
struct PackageTab {
    int count[2];
    WizardLength length[kPackageSlots];
    bool given[kPackageSlots];
};

// The parameter fields, by component field: 0 the name (Pattern or
// Symbol), 1 the Ref ID, 2 Type/value ... 7 Price, 8 Description, 9 the
// cross-reference (Symbol or Footprint).
constexpr int kParameterCount = 10;
constexpr int kParameterLimit = 239;   // characters a parameter field keeps
constexpr int kNameLimit = 15;         // the name and the Ref ID

// A row of the pin table: Pin, Name, Type, Location, Position.
struct PinRow {
    std::string cell[5];
};
enum PinColumn { kPinNumber = 0, kPinName = 1, kPinType = 2, kPinLocation = 3, kPinPosition = 4 };

struct WizardState {
    void* dialog;                   // the dialog window (opaque here)
    EditingWindow* document;        // the window of the document the component is for
    EditingWindow* logicalPreview;  // footprint wizard: the dimension drawing; else null
    EditingWindow* preview;         // the window whose document receives the component
    std::vector<Cell*> previewLayers;   // layers of the preview made for the entry it shows
    int64_t openedMs;               // platform clock when the wizard opened
    int editCount;                  // accepted changes since then
    std::string parameter[kParameterCount];
    // Footprint wizard.
    int tab;
    PackageTab package[kPackageKinds];
    // Schematic wizard: tab height T, body height B and width W as typed.
    int tabHeight, bodyHeight, width;
    std::vector<PinRow> rows;
};

// ---- Limits. Counts beyond them are clamped when read and the spin arrows
// stop at them, so that a change never regenerates more than the preview
// can show at once and every BGA row has a name.
constexpr int kMaxPinsPerSide = 128;        // T.H. and S.O. DIP, each side of the four-sided kinds
constexpr int kMaxBgaRows = 420;            // A to YY
constexpr int kMaxBgaColumns = 100;
// The pin table's position menus number vertical positions 1 .. B + T and
// horizontal ones -W .. W in two ranges of 254 commands each.
constexpr int kMaxBodyHeight = 128;
constexpr int kMaxTabHeight = 126;          // B + T at most 254
constexpr int kMaxSymbolWidth = 126;        // 2W + 1 at most 253
constexpr int kMaxSymbolPins = 2 * (kMaxBodyHeight + kMaxTabHeight) + 2 * (2 * kMaxSymbolWidth + 1);

// The highest value of a count field: `which` 0 the first count (pins per
// side, or X), 1 the second (Y; BGA rows).
int PackageCountLimit(int kind, int which);
// A count as the generator takes it: clamped into 0 .. the limit.
int ClampPackageCount(int kind, int which, int count);
// The shape fields as the generator and the position lists take them: T
// into 0 .. 126, B into 1 .. 128, W into 0 .. 126.
void ClampSymbolShape(int* tabHeight, int* bodyHeight, int* width);
// The pin count as the table takes it: 0 .. kMaxSymbolPins.
int ClampPinCount(int count);

// ---- Footprint wizard values

// Writes the defaults of every package tab with their check-box states (the
// state after the wizard's opening clicks): S.O. DIP computes X2; PLCC
// computes X2 and Y2; PQFP and MLF compute L; the BGA boxes are clear.
// `millimetres` is the index of "mm" in the window's units table.
void SetPackageDefaults(WizardState* state, int millimetres);

// The automatic pattern name of a tab: DIP14, SO14 or SOL14 (X1 + X2 above
// 0.8 inch), PLCC44, PQFP56, MLF32, BGA100.
std::string PackagePatternName(const WizardState& state, int kind);

// Recomputes the dependent length of a tab after a change of one of its
// lengths: S.O. DIP keeps X2 = X1 + 2L, the four-sided kinds also Y2 = Y1 +
// 2L, computing the length whose box is clear. Other kinds: nothing.
// Answers the slots written (bit 1 << slot), 0 when none.
int UpdateDependentLengths(WizardState* state, int kind);

// A click on the check box of `slot` of a tab, after the box has taken its
// new state in `given[slot]`: the other boxes follow, so that exactly one of
// L, X1 and X2 (four-sided: L, the X1 and Y1 pair or the X2 and Y2 pair) is
// computed. BGA boxes stand alone. `enabled` receives, by slot, whether the
// length's controls are enabled.
void ClickPackageBox(WizardState* state, int kind, int slot, bool enabled[kPackageSlots]);
// The enabled state of each slot's controls as the boxes stand.
void PackageEnabledFields(const WizardState& state, int kind, bool enabled[kPackageSlots]);

// The number typed in a field, converted from one unit of the window's
// table to another (a unit index 0 is the inch): 0.050 inch to "mm" gives 1.27.
double ConvertUnitNumber(const EditingWindow* units, double typed, int fromUnit, int toUnit);

// ---- Checks of "&Place in File" and "&Add to Library"

// What a refused request names: the message box text (caption "Build
// Component Error") and the field to focus (a parameter 0 .. 9, or 100 +
// slot of the open tab's lengths).
struct WizardRefusal {
    std::string message;
    int field;
};
constexpr int kRefusedLength = 100;

// The checks of the schematic wizard (symbol and Ref ID) and of the footprint
// wizard (pattern, Ref ID, and the open tab's dimensions). Names are tested
// by their first character; then no name or Ref ID may hold a blank, "," or
// "|", and no other parameter a "," or "|", since a library line could not
// hold them; a footprint's pitch, pad sizes and holes must be above 0.
// Answers 1 when the wizard may go on, else 0 with the refusal.
int CheckSymbolWizard(const WizardState& state, WizardRefusal* refusal);
int CheckFootprintWizard(const WizardState& state, WizardRefusal* refusal);

// The Escape warning: empty when the wizard may close at once (no counted
// change, or at most 10 seconds of work), else the message box text.
std::string EscapeWarningText(const WizardState& state, int64_t nowMs);

// ---- The preview documents

// Gives the symbol preview its twelve layers ("Symbols", "Signals", ...
// "Bottom Copper"), and the footprint preview a copy of the document's layer
// table (name, type, screen colour; the print colour the screen colour's
// inverse) followed by the footprint's "Top Silk" and "Top Copper" when the
// document lacks them, with the standard look that placing the footprint
// gives them (StandardLayerLook); other layers the entry names come and go
// with it (RebuildWizardPreview). 0 without a document.
int MakeSymbolPreviewLayers(Cell* preview);
int CopyFootprintPreviewLayers(Cell* document, Cell* preview);
