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
#include "resources/commandcodes.rh"

namespace {

// CommandCodes of the menu.
constexpr uint32_t kRectFillPrompt = 20529;     // P1: the prompt of an unconstrained rectangle
constexpr uint32_t kAspectFillPrompt = 20530;   // P2
constexpr uint32_t kFixedFillPrompt = 20531;    // P3

struct PlaceItem {
    uint32_t code;
    const char* prompt;   // the pending command's name in the status bar
    uint16_t defaultKey;  // the record the dialog edits, 0 for none
};
const PlaceItem kPlaceItems[] = {
    {CMD_PLACE_LINE, "Place: Line", kHeaderKeyDefaultLine},
    {CMD_PLACE_ORTHO_LINE, "Place: Ortho-Line", kHeaderKeyDefaultLine},
    {CMD_PLACE_RAT_LINE, "Place: Rat-line", 0},
    {CMD_PLACE_VERTEX, "Place: Vertex", 0},
    {CMD_PLACE_FILL, "Place: Filled Solid", kHeaderKeyDefaultFill},
    {CMD_PLACE_ARC, "Place: Arc", kHeaderKeyDefaultArc},
    {CMD_PLACE_ARC_POINTS, "Place: Arc Points Graphically", 0},
    {CMD_PLACE_SPIRAL, "Place: Spiral", kHeaderKeyDefaultSpiral},
    {CMD_PLACE_SPIRAL_POINTS, "Place: Sprial Points Graphically", 0},
    {CMD_PLACE_PAD, "Place: Pad", kHeaderKeyDefaultPad},
    {CMD_PLACE_VIA, "Place: Via", 0},
    {CMD_PLACE_TEXT, "Place: Text", kHeaderKeyDefaultText},
    {CMD_PLACE_COMPONENT, "Place: Component", 0},
    {CMD_PLACE_SIGNAL_DOT, "Place: Signal Dot", 0},
    {CMD_PLACE_SIGNAL_WIRE, "Place: Signal Wire", 0},
    {CMD_PLACE_BUS_WIRE, "Place: Bus Wire", 0},
    {CMD_PLACE_XY_DIMENSION, "Place: Dimension Line", 0},
    {CMD_PLACE_ARROWHEAD, "Place: Arrow Head", 0},
    {CMD_PLACE_SIGNAL_GND, "Place: Signal Ground", 0},
    {CMD_PLACE_EARTH_GND, "Place: Earth Ground", 0},
    {CMD_PLACE_NAMED_GND, "Place: Named Ground", 0},
    {CMD_PLACE_SIGNAL_PORT, "Place: Signal Port", 0},
    {CMD_PLACE_BUS_PORT, "Place: Bus Port", 0},
    {CMD_PLACE_POWER_PORT, "Place: Power Port", 0},
    {CMD_PLACE_SIGNAL_NAME, "Place: Signal Name", 0},
    {CMD_PLACE_PICK_COMPONENTS, nullptr, 0},
    {CMD_PLACE_BUILD_COMPONENT, nullptr, 0},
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
    case CMD_PLACE_LINE:
    case CMD_PLACE_ORTHO_LINE:
        if (!SubCell(record, kLineWidth)) AppendValue(ChainEnd(record), kLineWidth, 3, 0.01);
        break;
    case CMD_PLACE_ARC:
    case CMD_PLACE_SPIRAL:
        if (!CellIsFirst(record, kArcWidth)) {
            Cell* width = AppendValue(record, kArcWidth, 3, 0.01);   // inserted as the first sub-cell
            if (width && !width->link) {
                if (code == CMD_PLACE_ARC) {
                    AppendValue(width, kArcRadius, 3, 1.0);
                } else {
                    Cell* r1 = AppendValue(width, kSpiralRadius1, 3, 0.1);
                    AppendValue(r1, kSpiralRadius2, 3, 0.11);
                }
            }
        }
        break;
    case CMD_PLACE_TEXT:
        if (!record->link) AppendValue(record, kTextHeight, 3, 0.06);
        break;
    default: break;
    }
}

// Answers 0 when the dialog was escaped (the command then ends).
int DialogStep(EditingWindow* w, const PlaceItem& item, int32_t source, int layer) {
    Cell* record = GetHeaderRecord(w->ActiveDataFile, item.defaultKey);
    if (!record) return 0;
    if (layer >= 0 && item.code != CMD_PLACE_PAD) record->value = uint16_t(layer);
    AddMissingDefaults(record, item.code);
    if (source < kSourceMouse) SuspendCursor(w, 1);
    int answer = OpenPlaceDialog(w, item.code, source);
    if (source < kSourceMouse) SuspendCursor(w, 0);
    if (answer <= 0) return 0;
    if (item.code != CMD_PLACE_PAD) SetCurrentLayer(w, record->value);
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
    SetOrthoMode(w, kOrthoOff);
    StartCommandCrossHair(w, kSourceMouse);
    Cell* record = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultFill);
    Cell* constraint = SubCell(record, kLineConstraint);
    uint32_t prompt = CMD_PLACE_FILL;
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
    SetOrthoMode(w, kOrthoOff);
    StartCommandCrossHair(w, kSourceMouse);
    if (code == CMD_PLACE_ARC_POINTS) {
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
        answer = OpenBuildComponentDialog(w);
        SuspendCursor(w, 0);
    }
    w->RedrawRequest = kRepaintAll;
    InvalidateView(w);
    if (answer <= 0) return 1;
    SetFunctionMessage(w, 0, nullptr);
    SetOrthoMode(w, kOrthoOff);
    // As Place > Component, the cross-hair is taken up at the pointer: left
    // where it last stood, it would carry the component at that distance
    // from the pointer, whose moves it follows step by step, and a click
    // would put it down away from the point clicked.
    StartCrossHairAtMouse(w, source);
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
    if (item->defaultKey && code != CMD_PLACE_COMPONENT && source >= kSourceKey && !DialogStep(window, *item, source, layer))
        return 1;
    int32_t s = source;
    switch (code) {
    case CMD_PLACE_PICK_COMPONENTS:
        ToggleToolWindow(window, kPickComponentsWindow);
        SetFunctionMessage(window, 0, nullptr);
        SetOrthoMode(window, kOrthoOff);
        return 1;
    case CMD_PLACE_BUILD_COMPONENT: return BuildComponent(window, source);
    case CMD_PLACE_FILL: return PlaceFilledSolid(window);
    case CMD_PLACE_ARC_POINTS:
    case CMD_PLACE_SPIRAL_POINTS: return PlaceByPoints(window, code, *item, source);
    case CMD_PLACE_VIA:
        if (source < kSourceKey) return PlaceViaClick(window);
        // While a line is routed, the via goes in the middle of the route
        // and the Line command stays pending.
        if (!FirstCarried(window)) {
            SetFunctionMessage(window, code, item->prompt);
            SetOrthoMode(window, kOrthoOff);
        }
        s = StartCrossHairAtMouse(window, source);
        if (s >= kSourceMouse) return Prompt(window, code);
        PlaceViaClick(window);
        return 1;
    case CMD_PLACE_SIGNAL_DOT:
        RewriteDefault(window, kHeaderKeyDefaultVia, 2, {{kPadSizeX, 0.04}, {kPadSizeY, 0.04}, {kPadHole, 0.0}}, kPadSchematicDot);
        break;
    case CMD_PLACE_SIGNAL_WIRE:
        RewriteDefault(window, kHeaderKeyDefaultLine, 2, {{kLineWidth, 0.01}}, -1);
        break;
    case CMD_PLACE_BUS_WIRE:
        RewriteDefault(window, kHeaderKeyDefaultLine, 3, {{kLineWidth, 0.05}}, -1);
        break;
    case CMD_PLACE_SIGNAL_NAME:
        SetCurrentLayer(window, 2);
        break;
    case CMD_PLACE_COMPONENT:
        if (FirstCarried(window)) {   // a click with the component on the cursor puts it down
            CommitCarriedItems(window);
            return 0;
        }
        {
            int answer = OpenPlaceComponentDialog(window);
            window->RedrawRequest = kRepaintAll;
            InvalidateView(window);
            if (answer <= 0) return 1;
        }
        break;
    default: break;
    }
    if (source >= kSourceKey && !item->defaultKey) SetFunctionMessage(window, code, item->prompt);
    if (code != CMD_PLACE_LINE && code != CMD_PLACE_ORTHO_LINE && code != CMD_PLACE_RAT_LINE) SetOrthoMode(window, kOrthoOff);
    s = StartCrossHairAtMouse(window, source);
    const bool prompting = s >= kSourceMouse;
    if (prompting) Prompt(window, code);
    switch (code) {
    case CMD_PLACE_LINE: return prompting ? 1 : (PlaceLineClick(window, kOrthoOff), 1);
    case CMD_PLACE_ORTHO_LINE: return prompting ? 1 : (PlaceLineClick(window, kOrthoBoth), 1);
    case CMD_PLACE_SIGNAL_WIRE: return prompting ? 1 : (PlaceLineClick(window, kOrtho90), 1);
    case CMD_PLACE_BUS_WIRE: return prompting ? 1 : (PlaceLineClick(window, kOrthoBoth), 1);
    case CMD_PLACE_RAT_LINE: return prompting ? 1 : (PlaceRatLineClick(window), 1);
    case CMD_PLACE_VERTEX: return prompting ? 1 : (PlaceVertexClick(window), 1);
    case CMD_PLACE_SIGNAL_DOT: return prompting ? 1 : (PlaceViaClick(window), 1);
    // Arcs, spirals and pads show their preview even when chosen from the menu.
    case CMD_PLACE_ARC: PlaceArcClick(window); return 1;
    case CMD_PLACE_SPIRAL: PlaceSpiralClick(window); return 1;
    case CMD_PLACE_PAD: PlacePadClick(window); return 1;
    case CMD_PLACE_TEXT:
        if (prompting) return 1;
        if (FirstCarried(window)) CommitCarriedItems(window);
        else TextEntryKey(window, 0, 1);
        return 1;
    case CMD_PLACE_COMPONENT: return PlaceComponentPreview(window);
    case CMD_PLACE_SIGNAL_NAME: return prompting ? 1 : (PlaceSignalNameClick(window), 1);
    // Arrowhead and the grounds hang on the cursor even from the menu.
    case CMD_PLACE_ARROWHEAD:
    case CMD_PLACE_SIGNAL_GND:
    case CMD_PLACE_EARTH_GND: return PlaceSchematicSymbol(window, code, 0);
    case CMD_PLACE_XY_DIMENSION: return prompting ? 1 : PlaceSchematicSymbol(window, code, 0);
    case CMD_PLACE_NAMED_GND:
    case CMD_PLACE_POWER_PORT: return prompting ? 1 : PlaceSchematicSymbol(window, code, 1);
    case CMD_PLACE_SIGNAL_PORT:
    case CMD_PLACE_BUS_PORT: return prompting ? 1 : PlaceSchematicSymbol(window, code, 2);
    default: return 1;
    }
}
