// Power and ground symbols of a schematic.
#include "nets/router/schpowerground.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/casefold.h"
#include "core/componentfields.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "nets/netscan.h"
#include "nets/router/freedistance.h"
#include "render/screenhold.h"

namespace {

constexpr double kEdgeTolerance = 0.025;   // of the pin from its Component's bound
constexpr double kSymbolRoom = 0.15;       // free beyond the pin
constexpr double kSymbolOffset = 0.1;      // from the pin to the symbol's insertion point
constexpr double kProbeWidth = 0.01;
constexpr uint16_t kWireLayer = 2;

// The pad sits on the insertion point, where the wire from the pin ends. The bars reach 0.05 below
// it, which with the 0.1 offset makes up the 0.15 of free room asked for. The signal is fixed, so
// SymbolLine passes these records unchanged. The null ends the list.
const char* const kGroundLines[] = {
    "Component:: Bounds:-.075\",-.05\";.075\",0\" Name:$$GND",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:GND",
    "Line:: Layer:1 Width:.01\" Vertices:-.075\",0\";.075\",0\"",
    "Line:: Layer:1 Width:.01\" Vertices:-.05\",-.025\";.05\",-.025\"",
    "Line:: Layer:1 Width:.01\" Vertices:-.025\",-.05\";.025\",-.05\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr,
};

// An arrow pointing down from its pad, used for negative supplies. Its pad record ends in the mark
// that SymbolLine replaces with the pin's signal.
const char* const kHangingLines[] = {
    "Component:: Bounds:-.025\",-.055\";.025\",0\" Name:$$PWR",
    "Text:: Layer:1 InsertionPoint:0\",-.1\" Height:.06\" Length:.06\" Anchor:5 Data:&@",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:*",
    "Line:: Layer:1 Width:.01\" Vertices:0\",0\";0\",-.05\"",
    "Line:: Layer:1 Width:.01\" Vertices:-.02\",-.01\";0\",-.05\"",
    "Line:: Layer:1 Width:.01\" Vertices:.02\",-.01\";0\",-.05\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr,
};

// The hanging symbol mirrored upwards, for pins on the upper bound.
const char* const kStandingLines[] = {
    "Component:: Bounds:-.025\",0\";.025\",.055\" Name:$$PWR",
    "Text:: Layer:1 InsertionPoint:0\",.1\" Height:.06\" Length:.06\" Anchor:5 Data:&@",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:*",
    "Line:: Layer:1 Width:.01\" Vertices:0\",0\";0\",.05\"",
    "Line:: Layer:1 Width:.01\" Vertices:-.02\",.01\";0\",.05\"",
    "Line:: Layer:1 Width:.01\" Vertices:.02\",.01\";0\",.05\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr,
};

// The symbol line with the signal written for a final "Signal:*". Signal
// names are made clean, one word that the record's field reads whole; it
// is cleaned again as the record writer does, so no name can shift or add
// a field.
std::string SymbolLine(const char* line, Cell* signal) {
    // Every record but a pad with the open signal goes through as it is. For Vcc the final star is
    // dropped and the name put in its place, giving "Signal:Vcc".
    if (!StartsWithNoCase(line, "Pad::") || !EndsWithNoCase(line, "Signal:*")) return line;
    char name[256] = "";
    CopyRecordText(name, sizeof name, signal);
    CleanSignalName(name);
    return std::string(line, std::strlen(line) - 1) + name;
}

// Points at the document's own cells. The pass adds items but deletes none, so the list stays
// usable while symbols are placed.
struct SupplyPin {
    Cell* pad;
    Cell* component;
};

}  // namespace

// Whole names are compared without regard to case, signs by the first character only: "gnd" is
// ground, "-12V" hangs, "+5V" stands, while "AGND" and an empty name get no symbol.
SupplySymbol ChooseSupplySymbol(const char* name) {
    if (EqualNoCase(name, "GND")) return SupplySymbol::kGround;
    if (name[0] == '-' || EqualNoCase(name, "Vss") || EqualNoCase(name, "Vee")) return SupplySymbol::kHanging;
    if (name[0] == '+' || EqualNoCase(name, "Vcc") || EqualNoCase(name, "Vdd")) return SupplySymbol::kStanding;
    return SupplySymbol::kNone;
}

// Null for kNone, so a caller has to rule that out before walking the lines.
const char* const* SupplySymbolLines(SupplySymbol symbol) {
    switch (symbol) {
    case SupplySymbol::kGround: return kGroundLines;
    case SupplySymbol::kHanging: return kHangingLines;
    case SupplySymbol::kStanding: return kStandingLines;
    default: return nullptr;
    }
}

PassCounts RouteSchPowerGround(RouterState* state) {
    state->passCode = kPassPowerGround;
    state->processed = state->routed = 0;
    Cell* head = state->document;
    if (!head) return RunningPassCounts(state);
    // The pins first: the symbols placed go to their sorted places, which
    // a walk in progress must not meet.
    std::vector<SupplyPin> pins;
    WalkDocumentItems(head, [&](Cell* item, Cell* component) {
        if (!component || component->tag != kItemComponent) return;
        // Only pads inside a Component that carry a signal can ask for a symbol.
        if (ItemKind(item) != kItemPad || item->value != 0 || !ItemSignal(item)) return;
        pins.push_back({item, component});
    });
    double width = GetCellValue(state->lineWidthCell);
    for (const SupplyPin& pin : pins) {
        if (RouterStopRequested(state)) break;
        Cell* signal = ItemSignal(pin.pad);
        state->signal = signal;
        char name[256];
        GetRecordText(signal, name, sizeof name);
        SupplySymbol symbol = ChooseSupplySymbol(name);
        if (symbol == SupplySymbol::kNone) continue;
        PadData pad;
        DecodePad(&pad, pin.pad);
        ComponentData box;
        DecodeComponent(&box, pin.component);
        double right = 0, left = 0, up = 0, down = 0;
        // The room is measured from the pad's centre with a thin probe, and the pin's own signal
        // is handed to the query.
        FreeDistancesSchematic(&state->queries, kWireLayer, kProbeWidth, pad.centerX, pad.centerY, &right, &left, &up,
                               &down, signal);
        double at;
        if (symbol == SupplySymbol::kStanding) {
            // A standing symbol needs the pin on the upper bound: with y2 = 1.0 a pin at y = 1.0
            // gets its symbol at 1.1. The other two kinds use the lower bound in the same way.
            // Pins turned away here are not counted as processed.
            if (!(std::fabs(pad.centerY - box.y2) < kEdgeTolerance) || up < kSymbolRoom) continue;
            at = pad.centerY + kSymbolOffset;
        } else {
            if (!(std::fabs(pad.centerY - box.y1) < kEdgeTolerance) || down < kSymbolRoom) continue;
            at = pad.centerY - kSymbolOffset;
        }
        state->processed++;
        // Emptied for each pin, so that the announcement at the end covers just this symbol and
        // its wire.
        state->createdExtents = EmptyExtents();
        Cell* made;
        {
            // The symbol grows inside the shown document record by record.
            ScreenHold hold;
            // The last item is remembered because parsing reports no failure of its own: if the
            // end of the document is still the same item, or is not a Component, no symbol was
            // made.
            Cell* before = PrevMember(head);
            Cell* cursor = head;
            // Each record answers the cursor for the next one, so the order of the lines matters:
            // the Component opens first, its parts follow, and EndComp closes it.
            for (const char* const* line = SupplySymbolLines(symbol); *line; line++)
                cursor = ParseRouterSymbolRecord(head, cursor, SymbolLine(*line, signal).c_str(), pad.centerX, at);
            made = PrevMember(head);
            if (made == before || made->tag != kItemComponent) continue;   // the pool gave out
            // The symbol is moved to its sorted place before it is journalled, still under the
            // hold. The counter rises only when the journal took the record, so that the next one
            // joins the step instead of opening another.
            InsertComponentSorted(head, made);
            if (JournalAdded(head, made, UndoJoinAt(state->undoCounter))) state->undoCounter++;
        }
        GrowExtents(&state->createdExtents, made);
        // The box index was built without the new symbol, so it is dropped before the wire is
        // added and before the next pin is measured.
        ForgetRouterIndex(&state->queries);
        // The wire runs straight from the pin to the symbol's pad. The connection counts as routed
        // only when this track was made.
        if (!AddRouteTrack(state, head, kWireLayer, width, pad.centerX, pad.centerY, pad.centerX, at)) continue;
        state->routed++;
        AnnounceRoutedArea(state);
    }
    return RunningPassCounts(state);
}
