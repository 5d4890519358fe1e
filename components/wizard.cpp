// The build-component wizards' portable decisions: see wizard.h.
#include "components/wizard.h"

#include <algorithm>
#include <cstring>

#include "components/parameternames.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/layerlooks.h"
#include "core/tables.h"
#include "dialogs/fillers.h"

namespace {

// The label of each length slot, by package kind (the dialog's texts
// without the colon); null for a slot the tab lacks.
const char* const kSlotLabels[kPackageKinds][kPackageSlots] = {
    {"Pin Spacing (Z)", "Pad Size (P)", "Hole Size (H)", "Package Width (X)", nullptr, nullptr, nullptr},
    {"Pin Pitch (Z)", "Pad Width (W)", "Pad Length (L)", "Pad Row Spacing (X1)", "Overall Width (X2)", nullptr, nullptr},
    {"Pin Pitch (Z)", "Pad Width (W)", "Pad Length (L)", "Horizontal Row Spacing (X1)", "Overall Width (X2)",
     "Vertical Row Spacing (Y1)", "Overall Height (Y2)"},
    {"Pin Pitch (Z)", "Pad Width (W)", "Pad Length (L)", "Horizontal Row Spacing (X1)", "Overall Width (X2)",
     "Vertical Row Spacing (Y1)", "Overall Height (Y2)"},
    {"Pin Pitch (Z)", "Pad Width (W)", "Pad Length (L)", "Horizontal Row Spacing (X1)", "Overall Width (X2)",
     "Vertical Row Spacing (Y1)", "Overall Height (Y2)"},
    {"Pin Pitch (Z)", "Copper Pad Size (C)", "Mask Hole Size (M)", "Paste Stencil Size (P)", nullptr, nullptr, nullptr},
};

// Lengths are held in inches whatever unit they are shown in, so a millimetre default is
// multiplied by this: 0.65 mm is stored as about 0.0256.
constexpr double kMillimetre = 1 / 25.4;

WizardLength Inch(double inches) { return {inches, 0, 3}; }
// `unit` only selects how the length is shown, with two decimals; the value itself is already
// converted to inches, so sums and comparisons between lengths need no unit handling.
WizardLength Millimetres(double mm, int unit) { return {mm * kMillimetre, unit, 2}; }

// Relies on PLCC, PQFP and MLF being consecutive in PackageKind (2 to 4). A kind inserted between
// them would be taken as four-sided here and in every caller.
bool FourSided(int kind) { return kind >= kPackagePlcc && kind <= kPackageMlf; }

// Replaces the value only. The unit and decimals stay, so a computed length goes on being shown
// the way its field was.
void SetLength(WizardState* s, int kind, int slot, double inches) { s->package[kind].length[slot].inches = inches; }

bool IsNameBreaker(char c) { return c == ' ' || c == ',' || c == '|'; }

// A parameter that would shift the fields of a NameLine or ReferenceLine:
// names and the Ref ID may hold no blank either.
bool BreaksLibraryLine(const std::string& text, int field) {
    // Fields 0 and 1 are the name and the Ref ID. A blank is therefore accepted in a description
    // but refused in a name, while "," and "|" are refused in every field.
    for (char c : text)
        if (c == ',' || c == '|' || ((field == 0 || field == 1) && IsNameBreaker(c))) return true;
    return false;
}

// Always answers 0, so that a check can refuse and return in one statement. A null `refusal` is
// allowed and just drops the message and field.
int Refuse(WizardRefusal* refusal, int field, const std::string& message) {
    if (refusal) *refusal = {message, field};
    return 0;
}

const char kNoSymbolName[] =
    "The Component Symbol Name has not been specified.\n\nPlease enter a Symbol Name and try your request\nagain.";
const char kBadSymbolName[] =
    "An invalid Component Symbol Name has been specified.\n\nPlease enter a valid Symbol Name and try your request\n"
    "again.";
const char kNoReference[] =
    "No Reference ID field has been specified.\n\nPlease enter a Reference ID and try your\nrequest again.";

// An empty field yields the zero character, which CheckSymbolWizard's test against ' ' counts as a
// missing name, so callers need no separate test for emptiness.
char First(const std::string& text) { return text.empty() ? 0 : text[0]; }

// The parameter fields that a library line cannot hold, by the names the
// wizard's labels show.
int CheckLibraryCharacters(const WizardState& s, bool schematic, WizardRefusal* refusal) {
    // A local copy of the names, so the two entries replaced below change only this message.
    // Fields 0 and 9 swap roles between the wizards: the schematic one names a symbol and refers
    // to a footprint, the other the reverse.
    ParameterNameFields names = ComponentParametersValues(schematic ? kEditorSchematic : kEditorPcb);
    names.text[0] = schematic ? "Symbol" : "Pattern";
    names.text[9] = schematic ? "Footprint" : "Symbol";
    for (int n = 0; n < kParameterCount; n++) {
        // The first offending field in field order ends the loop, so the user is told of one field
        // at a time.
        if (!BreaksLibraryLine(s.parameter[n], n)) continue;
        const char* held = n <= 1 ? "a blank, \",\" or \"|\"" : "\",\" or \"|\"";
        return Refuse(refusal, n,
                      "The " + names.text[n] + " field holds " + held +
                          ", which a library line cannot hold.\n\nPlease remove it and try your request\nagain.");
    }
    return 1;
}

// `slot` must have a label for this kind: a null entry of kSlotLabels cannot be appended to a
// string. The refused field is 100 + slot, so the pad length (slot 2) gives 102.
int RefuseLength(WizardRefusal* refusal, int kind, int slot) {
    return Refuse(refusal, kRefusedLength + slot,
                  std::string("The ") + kSlotLabels[kind][slot] +
                      " must be greater than 0.\n\nPlease enter a larger value and try your request\nagain.");
}

}  // namespace

int PackageCountLimit(int kind, int which) {
    // Only the BGA tab distinguishes its two counts; for the other kinds `which` makes no
    // difference.
    if (kind == kPackageBga) return which ? kMaxBgaRows : kMaxBgaColumns;
    return kMaxPinsPerSide;
}

int ClampPackageCount(int kind, int which, int count) {
    return std::clamp(count, 0, PackageCountLimit(kind, which));
}

void ClampSymbolShape(int* tabHeight, int* bodyHeight, int* width) {
    *tabHeight = std::clamp(*tabHeight, 0, kMaxTabHeight);
    *bodyHeight = std::clamp(*bodyHeight, 1, kMaxBodyHeight);
    *width = std::clamp(*width, 0, kMaxSymbolWidth);
}

int ClampPinCount(int count) { return std::clamp(count, 0, kMaxSymbolPins); }

void SetPackageDefaults(WizardState* s, int mm) {
    // Clears the counts, lengths and boxes of every tab first. The code below sets only what is
    // not zero or false, and slots that a tab lacks stay 0.
    for (PackageTab& tab : s->package) tab = PackageTab{};
    PackageTab& dip = s->package[kPackageThroughDip];
    dip.count[0] = 7;
    dip.length[kSlotPitch] = Inch(0.100);
    dip.length[kSlotDipPad] = Inch(0.060);
    dip.length[kSlotDipHole] = Inch(0.038);
    dip.length[kSlotDipWidth] = Inch(0.300);

    PackageTab& so = s->package[kPackageSmallOutline];
    so.count[0] = 7;
    so.length[kSlotPitch] = Inch(0.050);
    so.length[kSlotPadWidth] = Inch(0.027);
    so.length[kSlotPadLength] = Inch(0.077);
    so.length[kSlotRowSpacingX] = Inch(0.273);
    // The defaults already satisfy X2 = X1 + 2L (0.273 + 2 * 0.077 = 0.427), so recomputing the
    // dependent length leaves the shown value as it is. The other tabs with row spacings keep the
    // same balance.
    so.length[kSlotOverallX] = Inch(0.427);
    so.given[kSlotPadLength] = so.given[kSlotRowSpacingX] = true;   // X2 computed

    PackageTab& plcc = s->package[kPackagePlcc];
    plcc.count[0] = plcc.count[1] = 11;
    plcc.length[kSlotPitch] = Inch(0.050);
    plcc.length[kSlotPadWidth] = Inch(0.027);
    plcc.length[kSlotPadLength] = Inch(0.077);
    plcc.length[kSlotRowSpacingX] = plcc.length[kSlotRowSpacingY] = Inch(0.573);
    plcc.length[kSlotOverallX] = plcc.length[kSlotOverallY] = Inch(0.727);
    plcc.given[kSlotPadLength] = plcc.given[kSlotRowSpacingX] = plcc.given[kSlotRowSpacingY] = true;

    PackageTab& pqfp = s->package[kPackagePqfp];
    pqfp.count[0] = pqfp.count[1] = 14;
    pqfp.length[kSlotPitch] = Millimetres(0.65, mm);
    pqfp.length[kSlotPadWidth] = Inch(0.015);
    pqfp.length[kSlotPadLength] = Inch(0.077);
    pqfp.length[kSlotRowSpacingX] = pqfp.length[kSlotRowSpacingY] = Inch(0.447);
    pqfp.length[kSlotOverallX] = pqfp.length[kSlotOverallY] = Inch(0.601);

    PackageTab& mlf = s->package[kPackageMlf];
    mlf.count[0] = mlf.count[1] = 8;
    mlf.length[kSlotPitch] = Millimetres(0.50, mm);
    mlf.length[kSlotPadWidth] = Millimetres(0.30, mm);
    mlf.length[kSlotPadLength] = Millimetres(0.60, mm);
    mlf.length[kSlotRowSpacingX] = mlf.length[kSlotRowSpacingY] = Millimetres(4.00, mm);
    // 4.00 + 2 * 0.60 = 5.20, so the L computed from these sizes agrees with the 0.60 mm set
    // above.
    mlf.length[kSlotOverallX] = mlf.length[kSlotOverallY] = Millimetres(5.20, mm);
    for (int kind : {kPackagePqfp, kPackageMlf})
        for (int slot : {kSlotRowSpacingX, kSlotOverallX, kSlotRowSpacingY, kSlotOverallY})
            s->package[kind].given[slot] = true;   // L computed

    PackageTab& bga = s->package[kPackageBga];
    bga.count[0] = bga.count[1] = 10;
    bga.length[kSlotPitch] = Millimetres(1.00, mm);
    bga.length[kSlotBall] = Inch(0.016);
    // The mask and paste sizes are filled in although their boxes stay clear from the reset, so a
    // usable value is there as soon as a box is ticked.
    bga.length[kSlotMask] = Inch(0.020);
    bga.length[kSlotPaste] = Inch(0.011);
}

std::string PackagePatternName(const WizardState& s, int kind) {
    if (kind < 0 || kind >= kPackageKinds) return std::string();
    const PackageTab& t = s.package[kind];
    // Uses the clamped counts so that the name agrees with what is generated: 200 pins per side on
    // the DIP tab count as 128 and give DIP256.
    const int a = ClampPackageCount(kind, 0, t.count[0]), b = ClampPackageCount(kind, 1, t.count[1]);
    switch (kind) {
    case kPackageThroughDip: return "DIP" + std::to_string(2 * a);
    // The default X1 + X2 is 0.273 + 0.427 = 0.700, which gives SO14; a body with 0.446 and 0.600
    // sums to 1.046 and gives SOL14.
    case kPackageSmallOutline: {
        // Wide bodies by their size in inches, whatever unit they are typed in.
        bool wide = t.length[kSlotRowSpacingX].inches + t.length[kSlotOverallX].inches > 0.8;
        return std::string(wide ? "SOL" : "SO") + std::to_string(2 * a);
    }
    case kPackagePlcc: return "PLCC" + std::to_string(2 * (a + b));
    case kPackagePqfp: return "PQFP" + std::to_string(2 * (a + b));
    case kPackageMlf: return "MLF" + std::to_string(2 * (a + b));
    default: return "BGA" + std::to_string(a * b);   // kPackageBga
    }
}

// Tests the boxes in the order L, X1, X2 and computes only the first clear one. The result may be
// zero or negative when the sizes contradict each other; it is stored as it is, and
// CheckFootprintWizard refuses such a tab later.
int UpdateDependentLengths(WizardState* s, int kind) {
    if (kind != kPackageSmallOutline && !FourSided(kind)) return 0;
    PackageTab& t = s->package[kind];
    const double l = t.length[kSlotPadLength].inches;
    const double x1 = t.length[kSlotRowSpacingX].inches, x2 = t.length[kSlotOverallX].inches;
    const double y1 = t.length[kSlotRowSpacingY].inches, y2 = t.length[kSlotOverallY].inches;
    if (kind == kPackageSmallOutline) {
        if (!t.given[kSlotPadLength]) {
            SetLength(s, kind, kSlotPadLength, (x2 - x1) / 2);
            return 1 << kSlotPadLength;
        }
        if (!t.given[kSlotRowSpacingX]) {
            SetLength(s, kind, kSlotRowSpacingX, x2 - 2 * l);
            return 1 << kSlotRowSpacingX;
        }
        if (!t.given[kSlotOverallX]) {
            SetLength(s, kind, kSlotOverallX, x1 + 2 * l);
            return 1 << kSlotOverallX;
        }
        return 0;
    }
    if (!t.given[kSlotPadLength]) {
        // All four sides share one L, so this is the mean of the X and Y results. With X2 - X1 =
        // 0.2 and Y2 - Y1 = 0.1 the sides would need 0.1 and 0.05, and L becomes 0.075.
        SetLength(s, kind, kSlotPadLength, ((x2 - x1) + (y2 - y1)) / 4);
        return 1 << kSlotPadLength;
    }
    // Only the X box is consulted for each pair; ClickPackageBox keeps the Y box equal to it.
    if (!t.given[kSlotRowSpacingX]) {
        SetLength(s, kind, kSlotRowSpacingX, x2 - 2 * l);
        SetLength(s, kind, kSlotRowSpacingY, y2 - 2 * l);
        // Slots 3 and 5, so the answer is 8 + 32 = 40; the caller can refresh both fields from it.
        return 1 << kSlotRowSpacingX | 1 << kSlotRowSpacingY;
    }
    if (!t.given[kSlotOverallX]) {
        SetLength(s, kind, kSlotOverallX, x1 + 2 * l);
        SetLength(s, kind, kSlotOverallY, y1 + 2 * l);
        return 1 << kSlotOverallX | 1 << kSlotOverallY;
    }
    return 0;
}

void PackageEnabledFields(const WizardState& s, int kind, bool enabled[kPackageSlots]) {
    const PackageTab& t = s.package[kind];
    // Start from the slots the tab has at all. T.H. DIP needs nothing more, since none of its
    // lengths depends on a box.
    for (int slot = 0; slot < kPackageSlots; slot++) enabled[slot] = kSlotLabels[kind][slot] != nullptr;
    if (kind == kPackageBga) {
        enabled[kSlotMask] = t.given[kSlotMask];
        enabled[kSlotPaste] = t.given[kSlotPaste];
    } else if (kind == kPackageSmallOutline || FourSided(kind)) {
        // Starts at the pad length, so the pitch and pad width stay enabled. A length whose box is
        // clear is disabled because it is computed from the others.
        for (int slot = kSlotPadLength; slot < kPackageSlots; slot++)
            if (kSlotLabels[kind][slot]) enabled[slot] = t.given[slot];
    }
}

void ClickPackageBox(WizardState* s, int kind, int slot, bool enabled[kPackageSlots]) {
    PackageTab& t = s->package[kind];
    bool* g = t.given;
    // The box's state after the click. Clearing a box makes that length the computed one; ticking
    // it hands the computing to another length, since one must stay dependent.
    const bool now = g[slot];
    if (kind == kPackageSmallOutline) {
        if (slot == kSlotPadLength) {
            // Ticking L makes X1 the computed length; clearing L makes both X1 and X2 given.
            g[kSlotRowSpacingX] = !now;
            g[kSlotOverallX] = true;
        } else if (slot == kSlotRowSpacingX) {
            g[kSlotPadLength] = true;
            g[kSlotOverallX] = !now;
        } else if (slot == kSlotOverallX) {
            g[kSlotPadLength] = true;
            g[kSlotRowSpacingX] = !now;
        }
    } else if (FourSided(kind)) {
        if (slot == kSlotPadLength) {
            g[kSlotRowSpacingX] = g[kSlotRowSpacingY] = !now;
            g[kSlotOverallX] = g[kSlotOverallY] = true;
        } else if (slot == kSlotRowSpacingX || slot == kSlotRowSpacingY) {
            g[kSlotPadLength] = true;
            // The click changed only one box of the pair, so its state is copied to both;
            // otherwise X1 and Y1 could disagree and UpdateDependentLengths would follow X1 alone.
            g[kSlotRowSpacingX] = g[kSlotRowSpacingY] = now;
            g[kSlotOverallX] = g[kSlotOverallY] = !now;
        } else if (slot == kSlotOverallX || slot == kSlotOverallY) {
            g[kSlotPadLength] = true;
            g[kSlotRowSpacingX] = g[kSlotRowSpacingY] = !now;
            g[kSlotOverallX] = g[kSlotOverallY] = now;
        }
    }
    // Reached by every kind, so a BGA click, which alters no other box, still refreshes its mask
    // and paste controls. No length is recomputed here; that is UpdateDependentLengths' part.
    PackageEnabledFields(*s, kind, enabled);
}

double ConvertUnitNumber(const EditingWindow* units, double typed, int fromUnit, int toUnit) {
    // A factor is the number of units in an inch. A missing table, an index outside it or a zero
    // factor counts as 1, which leaves the number unchanged and keeps the division below from
    // dividing by zero.
    auto factor = [units](int unit) {
        if (!units || unit <= 0 || unit >= kUnitCount) return 1.0;
        double f = units->UnitsTable[unit].factor;
        return f != 0 ? f : 1.0;
    };
    // Goes through inches: with 25.4 for mm, 1.27 mm is divided to 0.05 inch and then multiplied
    // by the target's factor.
    double value = typed;
    if (fromUnit != 0) value /= factor(fromUnit);
    if (toUnit != 0) value *= factor(toUnit);
    return value;
}

int CheckSymbolWizard(const WizardState& s, WizardRefusal* refusal) {
    const char symbol = First(s.parameter[0]);
    // The cast matters where char is signed: a byte above 127 would be negative there and be
    // reported as a missing name instead of going on to the next test.
    if (static_cast<unsigned char>(symbol) <= ' ') return Refuse(refusal, 0, kNoSymbolName);
    // A symbol name may begin with a digit, as in 7400, whereas the Ref ID and a footprint's
    // pattern name must begin with a capital.
    if (!IsUpper(symbol) && !IsDigit(symbol)) return Refuse(refusal, 0, kBadSymbolName);
    if (!IsUpper(First(s.parameter[1]))) return Refuse(refusal, 1, kNoReference);
    return CheckLibraryCharacters(s, true, refusal);
}

int CheckFootprintWizard(const WizardState& s, WizardRefusal* refusal) {
    if (!IsUpper(First(s.parameter[0]))) return Refuse(refusal, 0, kNoSymbolName);
    if (!IsUpper(First(s.parameter[1]))) return Refuse(refusal, 1, kNoReference);
    if (!CheckLibraryCharacters(s, false, refusal)) return 0;
    const int kind = s.tab;
    // A tab index outside the known kinds has no dimensions to test, so the name checks alone
    // decide.
    if (kind < 0 || kind >= kPackageKinds) return 1;
    const PackageTab& t = s.package[kind];
    auto positive = [&t](int slot) { return t.length[slot].inches > 0; };
    switch (kind) {
    case kPackageThroughDip:
        for (int slot : {kSlotPitch, kSlotDipPad, kSlotDipHole})
            if (!positive(slot)) return RefuseLength(refusal, kind, slot);
        return 1;
    case kPackageBga:
        for (int slot : {kSlotPitch, kSlotBall})
            if (!positive(slot)) return RefuseLength(refusal, kind, slot);
        // Mask and paste pads are written only when their box is ticked, so a zero size behind a
        // clear box does not stop the request.
        for (int slot : {kSlotMask, kSlotPaste})
            if (t.given[slot] && !positive(slot)) return RefuseLength(refusal, kind, slot);
        return 1;
    default: {
        // The generator derives the pad lengths from the row spacings and
        // overall sizes, whatever the L field shows.
        for (int slot : {kSlotPitch, kSlotPadWidth})
            if (!positive(slot)) return RefuseLength(refusal, kind, slot);
        double lx = (t.length[kSlotOverallX].inches - t.length[kSlotRowSpacingX].inches) / 2;
        double ly = (t.length[kSlotOverallY].inches - t.length[kSlotRowSpacingY].inches) / 2;
        // Y counts only for four-sided kinds: S.O. DIP has no Y lengths, its `ly` is 0 by default
        // and would refuse every such package. Writing !(x > 0) also refuses a value that is not a
        // number.
        if (!(lx > 0) || (FourSided(kind) && !(ly > 0))) return RefuseLength(refusal, kind, kSlotPadLength);
        return 1;
    }
    }
}

std::string EscapeWarningText(const WizardState& s, int64_t nowMs) {
    // Without a counted change the elapsed time is taken as 0, so an untouched wizard closes
    // without a warning however long it has been open.
    int64_t elapsed = s.editCount < 1 ? 0 : nowMs - s.openedMs;
    if (elapsed <= 10000) return std::string();
    // The bounds belong to the later text: 59999 ms is still "nearly a minute", 60000 ms is "a
    // couple of minutes" and 180000 ms is "several minutes".
    const char* how = elapsed < 60000    ? "nearly a minute now.\n\n"
                      : elapsed < 180000 ? "a couple of minutes already.\n\n"
                                         : "several minutes now.\n\n";
    return std::string("You have been building this component for\n") + how +
           "Do you really want to discard all that work?";
}

int MakeSymbolPreviewLayers(Cell* preview) {
    if (!preview) return 0;
    for (int i = 0; i < kSymbolPreviewLayerCount; i++) {
        const LayerLook& l = kStandardLayers[i];
        GetLayerByName(preview, l.type, l.screen, l.print, l.name);
    }
    return 1;
}

int CopyFootprintPreviewLayers(Cell* document, Cell* preview) {
    if (!document || !preview) return 0;
    // The members form a ring that leads back to the document cell, which ends the walk.
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        // Keeps only the layer records of the header and leaves out the ratnest layer.
        if (m->tag != kTagHeaderRecord || CellKey(m) != kHeaderKeyLayer || m->value == kRatnestLayer) continue;
        std::string name;
        LayerNameOf(m, name);
        const Cell* first = m->link;
        // The layer type is taken from the first linked cell only if that cell is the screen
        // colour record; otherwise the layer gets type 0.
        const uint8_t type = first && first->tag == kLayerCodeScreen ? first->subType : 0;
        const uint32_t screen = LayerScreenColour(m);
        // Flips the 24 colour bits and masks off anything above them: a screen colour of 0xFF0000
        // prints as 0x00FFFF.
        GetLayerByName(preview, type, screen, (screen ^ 0xFFFFFF) & 0xFFFFFF, name.c_str());
    }
    // The footprint names its layers; a board whose layers are named
    // otherwise lacks them, and placing the footprint makes them with their
    // standard look. The preview shows its copper and silk the same way. A
    // shown mask or paste layer changes how every pad is drawn, so a BGA's
    // mask and paste layers come only while its entry names them
    // (RebuildWizardPreview).
    for (const char* name : {"Top Silk", "Top Copper"}) {
        // The look is dereferenced untested, so a name added to this list must be one that
        // StandardLayerLook knows.
        const LayerLook* l = StandardLayerLook(name);
        GetLayerByName(preview, l->type, l->screen, l->print, l->name);
    }
    return 1;
}
