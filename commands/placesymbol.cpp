// Signal names, ports and grounds.
#include "commands/placesymbol.h"

#include <cctype>
#include <cstring>
#include <string>

#include "commands/placecells.h"
#include "commands/placedialogs.h"
#include "commands/placeline.h"
#include "commands/protocol.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "format/records.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/previews.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

constexpr uint16_t kFirstBackgroundLayer = 6;
constexpr uint32_t kAnchorOffset = 15;     // horizontal and vertical offset

// Symbols are kept as record text; PlaceSchematicSymbol feeds the lines one by one to
// ParseNativeRecord, and the null entry ends its loop. Here the two arrowheads mirror each other
// about the origin, and both lines start with zero length.
const char* const kDimensionTemplate[] = {
    "Component:: Bounds:0,0;0,0 Name:$$DIM",
    "Text:: Layer:-1 InsertionPoint:0,0 Height:.096\" Length:.096\" Anchor:5 Data:#",
    "Fill:: Layer:-1 Bounds:0\",-.033\";.099\",.033\" Vertices:0\",0\";.099\",.033\";.088\",0\";.099\",-.033\"",
    "Line:: Layer:-1 Vertices:.088\",0\";.088\",0\" Width:.01\"",
    "Fill:: Layer:-1 Bounds:0,-.033;-.099,.033 Vertices:0,0;-.099,.033;-.088,0;-.099,-.033",
    "Line:: Layer:-1 Vertices:-.088\",0\";-.088\",0\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};
const char* const kArrowheadTemplate[] = {
    "Component:: Bounds:-.035\",0\";.035\",.1\" Name:$$AHD",
    "Pad:: Layer:-1 Type:S0 Center:0\",.1\" Size:.009\"",
    "Line:: Layer:-1 Vertices:0\",.1\";.0\",.085\" Width:.01\"",
    "Fill:: Layer:-1 Bounds:-.033\",0\";.033\",.099\" Vertices:0\",0\";.033\",.099\";0\",.088\";-.033\",.099\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};
// The signal is fixed here and in the earth ground: the pad record does not end in Signal:*, so
// the entered name is not put in.
const char* const kSignalGroundTemplate[] = {
    "Component:: Bounds:-.075\",-.05\";.075\",0\" Name:$$GND",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:GND",
    "Line:: Layer:1 Vertices:-.075\",0\";.075\",0\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.05\",-.025\";.05\",-.025\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.025\",-.05\";.025\",-.05\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};
const char* const kEarthGroundTemplate[] = {
    "Component:: Bounds:-.075\",-.075\";.075\",0\" Name:$$GND",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:EARTH",
    "Line:: Layer:1 Vertices:-.075\",0\";.075\",0\" Width:.01\"",
    "Line:: Layer:1 Vertices:.075\",0\";.05\",-.075\" Width:.01\"",
    "Line:: Layer:1 Vertices:0\",0\";-.025\",-.075\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.075\",0\";-.1\",-.075\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};
const char* const kNamedGroundTemplate[] = {
    "Component:: Bounds:-.075\",-.075\";.075\",0\" Name:$$GND",
    "Text:: Layer:1 InsertionPoint:0\",-.12\" Height:.06\" Length:.06\" Anchor:5 Data:&@",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:*",
    "Line:: Layer:1 Vertices:0\",-.075\";.075\",0\" Width:.01\"",
    "Line:: Layer:1 Vertices:.075\",0\";-.075\",0\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.075\",0\";0\",-.075\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};
const char* const kPowerUpTemplate[] = {
    "Component:: Bounds:-.025\",0\";.025\",.055\" Name:$$PWR",
    "Text:: Layer:1 InsertionPoint:0\",.1\" Height:.06\" Length:.06\" Anchor:5 Data:&@",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:*",
    "Line:: Layer:1 Vertices:0\",0\";0\",.05\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.02\",.01\";0\",.05\" Width:.01\"",
    "Line:: Layer:1 Vertices:.02\",.01\";0\",.05\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};
// The upward power symbol with its y values negated, for names that start with a minus: -12V
// points down, 5V up.
const char* const kPowerDownTemplate[] = {
    "Component:: Bounds:-.025\",-.055\";.025\",0\" Name:$$PWR",
    "Text:: Layer:1 InsertionPoint:0\",-.1\" Height:.06\" Length:.06\" Anchor:5 Data:&@",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:*",
    "Line:: Layer:1 Vertices:0\",0\";0\",-.05\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.02\",-.01\";0\",-.05\" Width:.01\"",
    "Line:: Layer:1 Vertices:.02\",-.01\";0\",-.05\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};
// The corners at x -.1 lie left of the text at -.075, the others right of it. WidenSignalPort
// relies on that to tell which ones to move.
const char* const kSignalPortTemplate[] = {
    "Component:: Bounds:-.1\",-.045\";0\",.045\" Name:$$SIG",
    "Text:: Layer:1 InsertionPoint:-.075\",0\" Height:.06\" Length:.06\" Anchor:4 Data:&@",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:*",
    "Line:: Layer:1 Vertices:0\",0\";-.045\",.045\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.045\",.045\";-.1\",.045\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.1\",.045\";-.1\",-.045\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.1\",-.045\";-.045\",-.045\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.045\",-.045\";0\",0\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};
// Adds a fill over the same five corners. Its Layer:0 does not last, as WidenSignalPort gives the
// fill the port's layer.
const char* const kSignalPortFilledTemplate[] = {
    "Component:: Bounds:-.1\",-.045\";0\",.045\" Name:$$SIG",
    "Text:: Layer:1 InsertionPoint:-.075\",0\" Height:.06\" Length:.06\" Anchor:4 Data:&@",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:*",
    "Line:: Layer:1 Vertices:0\",0\";-.045\",.045\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.045\",.045\";-.1\",.045\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.1\",.045\";-.1\",-.045\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.1\",-.045\";-.045\",-.045\" Width:.01\"",
    "Line:: Layer:1 Vertices:-.045\",-.045\";0\",0\" Width:.01\"",
    "Fill:: Layer:0 Vertices:0\",0\";-.045\",.045\";-.1\",.045\";-.1\",-.045\";-.045\",-.045\"",
    "EndComp:: InsertionPoint:0,0", nullptr};
const char* const kBusPortTemplate[] = {
    "Component:: Bounds:0\",0\";.2\",.1\" Name:$$BUS",
    "Text:: Layer:1 InsertionPoint:.05\",0\" Height:.06\" Length:.06\" Anchor:14 Data:&@",
    "Pad:: Layer:2 Type:T0 Center:0\",0\" Size:.009\" Signal:*",
    "Line:: Layer:1 Vertices:0\",0\";.1\",0\" Width:.01\"",
    "Line:: Layer:1 Vertices:.1\",0\";.2\",.1\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
    nullptr};

// An empty name points the power port up, having no minus in front. A code without a template
// gives null, which the caller must test.
const char* const* TemplateOf(uint32_t code, const char* name, int layer) {
    switch (code) {
    case CMD_PLACE_POWER_PORT: return name[0] == '-' ? kPowerDownTemplate : kPowerUpTemplate;
    case CMD_PLACE_BUS_PORT: return kBusPortTemplate;
    case CMD_PLACE_SIGNAL_GND: return kSignalGroundTemplate;
    case CMD_PLACE_EARTH_GND: return kEarthGroundTemplate;
    case CMD_PLACE_NAMED_GND: return kNamedGroundTemplate;
    case CMD_PLACE_ARROWHEAD: return kArrowheadTemplate;
    case CMD_PLACE_SIGNAL_PORT: return layer >= kFirstBackgroundLayer ? kSignalPortFilledTemplate : kSignalPortTemplate;
    case CMD_PLACE_XY_DIMENSION: return kDimensionTemplate;
    default: return nullptr;
    }
}

// A signal port grows to the left by its name's length, its point staying put.
void WidenSignalPort(Cell* list, uint16_t layer) {
    // With the port's point at x 0 and a name .2 long, the text goes from -.075 to -.275 and the
    // corners from -.1 to -.3, while those at -.045 and 0 stay. Without a text len stays 0 and
    // nothing moves.
    double xref = 0, len = 0;
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        if (ItemKind(m) != kItemText) continue;
        len = MeasureTextLength(m);
        Cell* x = SubCell(m, kTextX);
        if (x) {
            // The x from before the shift is kept, as the second pass compares the corners with
            // it.
            xref = CellDouble(x);
            SetCellDouble(x, xref - len);
        }
    }
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine) continue;
        // Fills share the item kind of lines; their vertices set them apart.
        bool fill = FirstFillVertex(m) != nullptr;
        if (fill) m->value = layer;
        for (Cell* c = m->link; c; c = c->link)
            if ((c->tag == kLineX1 || c->tag == kLineX2 || (fill && c->tag == kLineVertexX)) && CellDouble(c) < xref)
                SetCellDouble(c, CellDouble(c) - len);
    }
}

}  // namespace

// Adds one to the last run of digits, wherever it stands: D7A becomes D8A, A199 becomes A200, A99
// becomes A100. Answers 1 when changed, 0 when there is nothing to count up, -1 when the longer
// text does not fit; on 0 and -1 the text is untouched.
int IncrementNameNumber(char* text, size_t size) {
    size_t n = std::strlen(text);
    // Empty text, a first character outside 32 to 127 and a lone 0 are left alone; 00 still
    // becomes 01.
    if (n == 0 || uint8_t(text[0]) < 32 || uint8_t(text[0]) > 127 || std::strcmp(text, "0") == 0) return 0;
    size_t last = n;
    for (size_t i = n; i-- > 0;)
        if (std::isdigit(uint8_t(text[i]))) {
            last = i;
            break;
        }
    if (last == n) return 0;
    size_t i = last;
    while (true) {
        if (text[i] != '9') {
            text[i]++;
            // The digits right of the raised one were all nines, so they turn to 0: in A199 the 1
            // becomes 2 and both nines become 0.
            for (size_t k = i + 1; k <= last; k++) text[k] = '0';
            return 1;
        }
        if (i == 0 || !std::isdigit(uint8_t(text[i - 1]))) break;
        i--;
    }
    // The whole run was nines: it needs one more character, which the
    // buffer must hold with the terminating zero.
    if (n + 2 > size) return -1;
    // A99 first becomes A00; the move then shifts 00 and the terminating zero one place right, and
    // the 1 fills the gap. A100 takes 5 bytes, so a buffer of 4 has been refused above.
    for (size_t k = i; k <= last; k++) text[k] = '0';
    std::memmove(text + i + 1, text + i, n - i + 1);
    text[i] = '1';
    return 1;
}

// Places a text item with the signal name at the cursor. While something is carried, the click
// puts that down instead and answers 0 without asking for a name.
int PlaceSignalNameClick(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    if (!head) return 0;
    if (FirstCarried(w)) {
        CommitCarriedItems(w);
        return 0;
    }
    // The cursor is resumed before the answer is tested, so a cancelled dialog does not leave it
    // suspended.
    SuspendCursor(w, 1);
    int answer = AskSignalName(w, 0);
    SuspendCursor(w, 0);
    if (!answer) return 0;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    // The text goes on layer 2 whatever the current layer is, like the pads of the ports and
    // grounds.
    Cell* text = ListAppendTagged(head, MakeItemTagWord(kItemText, 0, 2));
    if (text) {
        Cell* last = ChainAppendFields(text, kTextHeight, ValueSubType(2, 0), 0, WordOf(0.06), WordOfInt(0));
        last = AppendValue(last, kTextX, kCoordinateSubType, w->CursorPoint.x);
        last = AppendValue(last, kTextY, kCoordinateSubType, w->CursorPoint.y);
        last = AppendValue(last, kTextLength, kCoordinateSubType, 0.0);
        last = AppendValue(last, kTextRotation, kCoordinateSubType, 0.0);
        last = ChainAppendFields(last, kTextFormat, 0, 0, WordOfInt(kAnchorOffset), WordOfInt(0));
        char name[sizeof w->SignalNameText];
        std::memcpy(name, w->SignalNameText, sizeof name);
        // Ends the copy even when the name fills the whole buffer. The name goes straight into a
        // cell, not through record text, so it is not passed to CleanSignalName as in
        // PlaceSchematicSymbol.
        name[sizeof name - 1] = 0;
        StoreCellText(last, name);
        MeasureTextLength(text);
        JournalAdded(head, text, kUndoNewStep);
        RedrawItem(w, text);
        InvalidateItem(w, text);
    }
    DrawCrossHair(w);
    EndScreenOutput();
    return text ? 1 : 0;
}

// Works in two calls: the first builds the symbol in the grab list and answers 1, the next finds
// it carried, commits it and answers 0. Mode 0 uses the stored name unasked, 1 asks for it, and 2
// or more first counts its number up.
int PlaceSchematicSymbol(EditingWindow* w, uint32_t code, int nameMode) {
    if (!w || !w->ActiveDataFile) return 0;
    Cell* head = w->ActiveDataFile;
    StartCommandCrossHair(w, kSourceAtCursor);
    int layer = CurrentLayer(w);
    const WorldPoint point = w->CursorPoint;
    if (FirstCarried(w)) {   // the click that puts the symbol down
        CommitCarriedItems(w);
        return 0;
    }
    if (nameMode != 0) {
        // Only -1, no room for another digit, stops the command; a name without a number goes on
        // to the dialog unchanged.
        if (nameMode >= 2 && IncrementNameNumber(w->SignalNameText, sizeof w->SignalNameText) < 0) {
            ErrorBeep();
            return 0;
        }
        SuspendCursor(w, 1);
        int answer = AskSignalName(w, code == CMD_PLACE_SIGNAL_PORT && layer >= kFirstBackgroundLayer);
        SuspendCursor(w, 0);
        if (!answer) return 0;
        // The layer is read again after the dialog, so the template and the fill follow the layer
        // current then: if it is now below 6, the port is drawn unfilled.
        if (code == CMD_PLACE_SIGNAL_PORT && layer >= kFirstBackgroundLayer) layer = CurrentLayer(w);
    }
    // The name goes into a record field as the format writes signal names,
    // so that a blank or quote in it cannot start another field.
    char name[sizeof w->SignalNameText];
    std::memcpy(name, w->SignalNameText, sizeof name);
    name[sizeof name - 1] = 0;
    CleanSignalName(name);
    // Looked up before screen output begins, so an unknown code can leave with nothing to close.
    const char* const* lines = TemplateOf(code, name, layer);
    if (!lines) return 0;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* position = &w->GrabList;
    for (const char* const* l = lines; *l; l++) {
        std::string line = *l;
        // The star is cut off and the name put in its place: with CLK the pad record ends in
        // Signal:CLK.
        if (StartsWithNoCase(line, "Pad::") && EndsWithNoCase(line, "Signal:*")) line = line.substr(0, line.size() - 1) + name;
        position = ParseNativeRecord(head, position, line.c_str(), point.x, point.y, layer, 0);
    }
    // The list is circular, so the member before its head is the last one; getting the head itself
    // back means the list is empty.
    Cell* component = PrevMember(&w->GrabList);
    if (component != &w->GrabList && ItemKind(component) == kItemComponent && component->link) {
        Cell* list = component->link;
        if (code == CMD_PLACE_XY_DIMENSION) {
            component->tag |= kGrabSecondPoint;
            // A missing or zero height in the header record leaves the template's .096 standing.
            Cell* size = FindSubCell(FindHeaderRecord(head, kHeaderKeyPlaceXYDimension), kTextHeight);
            Cell* first = NextMember(NextMember(list));
            if (size && GetCellValue(size) != 0.0 && first != list && ItemKind(first) == kItemText)
                if (Cell* height = SubCell(first, kTextHeight)) height->a = size->a;
            UpdateDimensionPreview(w, component, 0, 0);
        }
        // WidenSignalPort measures the name itself because it shifts by that length; the texts of
        // the other symbols are measured here.
        if (code == CMD_PLACE_SIGNAL_PORT) WidenSignalPort(list, uint16_t(layer));
        else
            for (Cell* m = NextMember(list); m != list; m = NextMember(m))
                if (ItemKind(m) == kItemText) MeasureTextLength(m);
    }
    AnchorAtCursor(w, code == CMD_PLACE_XY_DIMENSION ? kOrtho90 : kOrthoOff);
    DrawCrossHair(w);
    EndScreenOutput();
    return 1;
}
