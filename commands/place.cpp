// The Place menu: the default record of the item kind made ready (and, once
// the item property dialogs are wired, edited), then placing at the
// cross-hair, prompting for the click, or installing the click steps.
#include <cctype>
#include <cstring>

#include "commands/placecells.h"
#include "commands/placefill.h"
#include "commands/placedialogs.h"
#include "commands/placeitem.h"
#include "commands/placeline.h"
#include "commands/placepoints.h"
#include "commands/placesymbol.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/sound.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/dialogcalls.h"
#include "graphic/grablist.h"
#include "graphic/textentry.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"

namespace {

// CommandCodes of the menu.
constexpr uint32_t kPlaceRatLine = 20525;       // P-
constexpr uint32_t kPlaceArc = 20545;           // PA
constexpr uint32_t kPlaceComponent = 20547;     // PC
constexpr uint32_t kPlaceSignalDot = 20548;     // PD
constexpr uint32_t kPlaceVertex = 20549;        // PE
constexpr uint32_t kPlaceFill = 20550;          // PF
constexpr uint32_t kPlaceBusWire = 20553;       // PI
constexpr uint32_t kPlaceSpiral = 20554;        // PJ
constexpr uint32_t kPlaceLine = 20556;          // PL
constexpr uint32_t kPlaceOrthoLine = 20559;     // PO
constexpr uint32_t kPlacePad = 20560;           // PP
constexpr uint32_t kPlaceText = 20564;          // PT
constexpr uint32_t kPlaceVia = 20566;           // PV
constexpr uint32_t kPlaceSignalWire = 20567;    // PW
constexpr uint32_t kPlaceArcPoints = 20569;     // PY
constexpr uint32_t kPlaceSpiralPoints = 20570;  // PZ
constexpr uint32_t kPlacePowerPort = 20523;     // P+
constexpr uint32_t kPlaceBusPort = 20546;       // PB
constexpr uint32_t kPlaceSignalGround = 20551;  // PG
constexpr uint32_t kPlaceEarthGround = 20552;   // PH
constexpr uint32_t kPlaceNamedGround = 20557;   // PM
constexpr uint32_t kPlaceSignalName = 20558;    // PN
constexpr uint32_t kPlaceArrowhead = 20562;     // PR
constexpr uint32_t kPlaceSignalPort = 20563;    // PS
constexpr uint32_t kPlaceDimension = 20568;     // PX
constexpr uint32_t kPickComponents = 20555;    // PK
constexpr uint32_t kBuildComponent = 20565;    // PU
constexpr uint32_t kRectFillPrompt = 20529;     // P1: the prompt of an unconstrained rectangle
constexpr uint32_t kAspectFillPrompt = 20530;   // P2
constexpr uint32_t kFixedFillPrompt = 20531;    // P3

struct PlaceItem {
    uint32_t code;
    const char* prompt;   // the pending command's name in the status bar
    uint16_t defaultKey;  // the record the dialog edits, 0 for none
};
const PlaceItem kPlaceItems[] = {
    {kPlaceLine, "Place: Line", kHeaderKeyDefaultLine},
    {kPlaceOrthoLine, "Place: Ortho-Line", kHeaderKeyDefaultLine},
    {kPlaceRatLine, "Place: Rat-line", 0},
    {kPlaceVertex, "Place: Vertex", 0},
    {kPlaceFill, "Place: Filled Solid", kHeaderKeyDefaultFill},
    {kPlaceArc, "Place: Arc", kHeaderKeyDefaultArc},
    {kPlaceArcPoints, "Place: Arc Points Graphically", 0},
    {kPlaceSpiral, "Place: Spiral", kHeaderKeyDefaultSpiral},
    {kPlaceSpiralPoints, "Place: Sprial Points Graphically", 0},
    {kPlacePad, "Place: Pad", kHeaderKeyDefaultPad},
    {kPlaceVia, "Place: Via", 0},
    {kPlaceText, "Place: Text", kHeaderKeyDefaultText},
    {kPlaceComponent, "Place: Component", 0},
    {kPlaceSignalDot, "Place: Signal Dot", 0},
    {kPlaceSignalWire, "Place: Signal Wire", 0},
    {kPlaceBusWire, "Place: Bus Wire", 0},
    {kPlaceDimension, "Place: Dimension Line", 0},
    {kPlaceArrowhead, "Place: Arrow Head", 0},
    {kPlaceSignalGround, "Place: Signal Ground", 0},
    {kPlaceEarthGround, "Place: Earth Ground", 0},
    {kPlaceNamedGround, "Place: Named Ground", 0},
    {kPlaceSignalPort, "Place: Signal Port", 0},
    {kPlaceBusPort, "Place: Bus Port", 0},
    {kPlacePowerPort, "Place: Power Port", 0},
    {kPlaceSignalName, "Place: Signal Name", 0},
    {kPickComponents, nullptr, 0},
    {kBuildComponent, nullptr, 0},
};

const PlaceItem* FindPlaceItem(uint32_t code) {
    for (const PlaceItem& p : kPlaceItems)
        if (p.code == code) return &p;
    return nullptr;
}

// "Place Items on Default Layer" beginning with 'Y' keeps the records' layers.
bool KeepDefaultLayers() {
    char value[33] = {};
    GetSetting("Place Items on Default Layer", value, sizeof value);
    return value[0] == 'Y';
}

bool CellIsFirst(Cell* record, uint8_t code) { return record->link && record->link->tag == code; }

// What a new document's records lack before the dialog shows them.
void AddMissingDefaults(Cell* record, uint32_t code) {
    switch (code) {
    case kPlaceLine:
    case kPlaceOrthoLine:
        if (!SubCell(record, kLineWidth)) AppendValue(ChainEnd(record), kLineWidth, 3, 0.01);
        break;
    case kPlaceArc:
    case kPlaceSpiral:
        if (!CellIsFirst(record, kArcWidth)) {
            Cell* width = AppendValue(record, kArcWidth, 3, 0.01);   // inserted as the first sub-cell
            if (width && !width->link) {
                if (code == kPlaceArc) {
                    AppendValue(width, kArcRadius, 3, 1.0);
                } else {
                    Cell* r1 = AppendValue(width, kSpiralRadius1, 3, 0.1);
                    AppendValue(r1, kSpiralRadius2, 3, 0.11);
                }
            }
        }
        break;
    case kPlaceText:
        if (!record->link) AppendValue(record, kTextHeight, 3, 0.06);
        break;
    default: break;
    }
}

// Answers 0 when the dialog was escaped (the command then ends).
int DialogStep(EditingWindow* w, const PlaceItem& item, int32_t source, int layer) {
    Cell* record = GetHeaderRecord(w->ActiveDataFile, item.defaultKey);
    if (!record) return 0;
    if (layer >= 0 && item.code != kPlacePad) record->value = uint16_t(layer);
    AddMissingDefaults(record, item.code);
    if (source < kSourceMouse) SuspendCursor(w, 1);
    int answer = OpenPlaceDialog(w, item.code, source);
    if (source < kSourceMouse) SuspendCursor(w, 0);
    if (answer <= 0) return 0;
    if (item.code != kPlacePad) SetCurrentLayer(w, record->value);
    SetFunctionMessage(w, item.code, item.prompt);
    return 1;
}

// Takes up the cross-hair at the mouse; the source then asks for a click.
int32_t StartCrossHairAtMouse(EditingWindow* w, int32_t source) {
    if (w->CrossHairState != kCrossHairOff) return source;
    CaptureCursor(w);
    BeginScreenOutput(w->View);
    PlaceCrossHairAtMouse(w);
    EndScreenOutput();
    return source | 4;
}

int Prompt(EditingWindow* w, uint32_t code) {
    ShowCommandFunctionMessage(w, 'C', code);
    InvalidateStatusBar(w);
    return 1;
}

// Rewrites a default record to one width (Signal Wire, Bus Wire) or to the
// signal dot's pad (Signal Dot), in inches with two decimals.
void RewriteDefault(EditingWindow* w, uint16_t key, uint16_t layer, std::initializer_list<std::pair<uint8_t, double>> cells,
                    int padType) {
    SetCurrentLayer(w, layer);
    Cell* record = GetHeaderRecord(w->ActiveDataFile, key);
    if (!record) return;
    record->value = layer;
    FreeChain(record);
    Cell* last = record;
    if (padType >= 0) last = ChainAppendFields(last, kPadType, uint8_t(padType), 0, WordOf(0.0), WordOfInt(0));
    for (auto [code, inches] : cells) last = AppendValue(last, code, 2, inches);
}

int PlaceFilledSolid(EditingWindow* w) {
    SetOrthoMode(w, 0);
    StartCommandCrossHair(w, kSourceMouse);
    Cell* record = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultFill);
    Cell* constraint = SubCell(record, kLineConstraint);
    uint32_t prompt = kPlaceFill;
    switch (constraint ? constraint->value : 0) {
    case kConstraintFixedSize:   // the rectangle goes on the cursor at once
        SetPrompt(w->StepPrompt, "Place Rectangular Filled Solid: Select center point.");
        prompt = PlaceFixedSizeFill(w) ? kFixedFillPrompt : 0;
        break;
    case kConstraintFixedAspect:
    case kConstraintUnconstrained:
        InstallClickStep(w, RectFillFirstCornerStep, RectFillCancelStep,
                         "Place Rectangular Filled Solid: Select first corner point.");
        prompt = constraint->value == kConstraintFixedAspect ? kAspectFillPrompt : kRectFillPrompt;
        break;
    default:
        InstallClickStep(w, FillPointStep, FillCompleteStep, "Place Filled Solid: Select first point.");
        break;
    }
    return Prompt(w, prompt);
}

int PlaceByPoints(EditingWindow* w, uint32_t code, const PlaceItem& item, int32_t source) {
    if (source >= kSourceKey) SetFunctionMessage(w, code, item.prompt);
    SetOrthoMode(w, 0);
    StartCommandCrossHair(w, kSourceMouse);
    if (code == kPlaceArcPoints) {
        InstallClickStep(w, ArcPointsStep, ArcPointsCancelStep, "Define Arc: Select center point.");
        ShowFunctionMessage(w, "Select arc center point.");
    } else {
        InstallClickStep(w, SpiralPointsStep, SpiralPointsCancelStep, "Define Spiral: Select center point.");
        ShowFunctionMessage(w, "Select spiral center point.");
    }
    InvalidateStatusBar(w);
    return 1;
}

// Build Component: what is carried dropped, the build dialog of the PCB or
// schematic editor, and the component it built hung on the cursor with
// nothing pending, so that the next click puts it down.
int BuildComponent(EditingWindow* w, int32_t source) {
    if (FirstCarried(w)) {
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        DropGrab(w);
        EndScreenOutput();
    }
    int kind = EditorKindOf(w);
    int answer = 0;
    if (kind == kEditorPcb || kind == kEditorSchematic) {
        SuspendCursor(w, 1);
        answer = OpenPlaceDialog(w, kBuildComponent, source);
        SuspendCursor(w, 0);
    }
    w->RedrawRequest = 1;
    InvalidateView(w);
    if (answer <= 0) return 1;
    SetFunctionMessage(w, 0, nullptr);
    SetOrthoMode(w, 0);
    return PlaceComponentPreview(w);
}

}  // namespace

int OnPlaceCommand(EditingWindow* window, uint32_t code, int32_t source) {
    Cell* head = EditableDocument(window);
    if (!head) return 0;
    const int layer = KeepDefaultLayers() ? -1 : CurrentLayer(window);
    const PlaceItem* item = FindPlaceItem(code);
    if (!item) {
        PlayBeop();
        return 0;
    }
    if (item->defaultKey && code != kPlaceComponent && source >= kSourceKey && !DialogStep(window, *item, source, layer))
        return 1;
    int32_t s = source;
    switch (code) {
    case kPickComponents:
        ToggleToolWindow(window, kToolPickComponents);
        SetFunctionMessage(window, 0, nullptr);
        SetOrthoMode(window, 0);
        return 1;
    case kBuildComponent: return BuildComponent(window, source);
    case kPlaceFill: return PlaceFilledSolid(window);
    case kPlaceArcPoints:
    case kPlaceSpiralPoints: return PlaceByPoints(window, code, *item, source);
    case kPlaceVia:
        if (source < kSourceKey) return PlaceViaClick(window);
        // While a line is routed, the via goes in the middle of the route
        // and the Line command stays pending.
        if (!FirstCarried(window)) {
            SetFunctionMessage(window, code, item->prompt);
            SetOrthoMode(window, 0);
        }
        s = StartCrossHairAtMouse(window, source);
        if (s >= kSourceMouse) return Prompt(window, code);
        PlaceViaClick(window);
        return 1;
    case kPlaceSignalDot:
        RewriteDefault(window, kHeaderKeyDefaultVia, 2, {{kPadSizeX, 0.04}, {kPadSizeY, 0.04}, {kPadHole, 0.0}}, kPadSchematicDot);
        break;
    case kPlaceSignalWire:
        RewriteDefault(window, kHeaderKeyDefaultLine, 2, {{kLineWidth, 0.01}}, -1);
        break;
    case kPlaceBusWire:
        RewriteDefault(window, kHeaderKeyDefaultLine, 3, {{kLineWidth, 0.05}}, -1);
        break;
    case kPlaceSignalName:
        SetCurrentLayer(window, 2);
        break;
    case kPlaceComponent:
        if (FirstCarried(window)) {   // a click with the component on the cursor puts it down
            CommitCarriedItems(window);
            return 0;
        }
        {
            int answer = OpenPlaceDialog(window, code, source);
            window->RedrawRequest = 1;
            InvalidateView(window);
            if (answer <= 0) return 1;
        }
        break;
    default: break;
    }
    if (source >= kSourceKey && !item->defaultKey) SetFunctionMessage(window, code, item->prompt);
    if (code != kPlaceLine && code != kPlaceOrthoLine && code != kPlaceRatLine) SetOrthoMode(window, 0);
    s = StartCrossHairAtMouse(window, source);
    const bool prompting = s >= kSourceMouse;
    if (prompting) Prompt(window, code);
    switch (code) {
    case kPlaceLine: return prompting ? 1 : (PlaceLineClick(window, 0), 1);
    case kPlaceOrthoLine: return prompting ? 1 : (PlaceLineClick(window, 3), 1);
    case kPlaceSignalWire: return prompting ? 1 : (PlaceLineClick(window, 1), 1);
    case kPlaceBusWire: return prompting ? 1 : (PlaceLineClick(window, 3), 1);
    case kPlaceRatLine: return prompting ? 1 : (PlaceRatLineClick(window), 1);
    case kPlaceVertex: return prompting ? 1 : (PlaceVertexClick(window), 1);
    case kPlaceSignalDot: return prompting ? 1 : (PlaceViaClick(window), 1);
    // Arcs, spirals and pads show their preview even when chosen from the menu.
    case kPlaceArc: PlaceArcClick(window); return 1;
    case kPlaceSpiral: PlaceSpiralClick(window); return 1;
    case kPlacePad: PlacePadClick(window); return 1;
    case kPlaceText:
        if (prompting) return 1;
        if (FirstCarried(window)) CommitCarriedItems(window);
        else TextEntryKey(window, 0, 1);
        return 1;
    case kPlaceComponent: return PlaceComponentPreview(window);
    case kPlaceSignalName: return prompting ? 1 : (PlaceSignalNameClick(window), 1);
    // Arrowhead and the grounds hang on the cursor even from the menu.
    case kPlaceArrowhead:
    case kPlaceSignalGround:
    case kPlaceEarthGround: return PlaceSchematicSymbol(window, code, 0);
    case kPlaceDimension: return prompting ? 1 : PlaceSchematicSymbol(window, code, 0);
    case kPlaceNamedGround:
    case kPlacePowerPort: return prompting ? 1 : PlaceSchematicSymbol(window, code, 1);
    case kPlaceSignalPort:
    case kPlaceBusPort: return prompting ? 1 : PlaceSchematicSymbol(window, code, 2);
    default: return 1;
    }
}
