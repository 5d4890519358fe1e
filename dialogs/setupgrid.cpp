// The grid-snap table and the auto-router set-up (setupgrid.h).
#include "dialogs/setupgrid.h"

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "dialogs/fieldtext.h"
#include "format/values.h"
#include "graphic/view.h"
#include "nets/autoroutechoice.h"
#include "resources/setupdialogs.rh"

namespace {

// Moves grid snaps and auto-router settings between the document's header records and the texts a
// dialog edits. The read functions fill a state structure, the table commands and change notes
// alter that structure alone, and the confirm and store functions parse its texts back into the
// document. Both storing functions check the texts they require before they write, so a refused
// value leaves the records as they were. The position of an entry carries meaning: the first grid
// cell is the current snap, and an algorithm's place in its list is its bit in the stored passes.
constexpr uint8_t kGridDecimalTag = 4;
constexpr uint8_t kGridRatioTag = 8;
constexpr uint8_t kNetScanLineToLine = 1, kNetScanLineToPad = 2, kNetScanPadToPad = 3;

// The last entry is the empty one that stands for the end of the table. Delete and Modify refuse
// it, so it stays last and Insert can always put a text before it.
bool IsTrailing(const GridSnapsState& s, int index) { return index == int(s.entries.size()) - 1; }

// The value a grid-snap cell stands for (a ratio's numerator alone when its
// denominator is 0).
double GridSnapNumber(const Cell* cell) {
    if (cell->tag == kGridRatioTag) {
        // A ratio of 1 over 40 gives 0.025. The zero test keeps a denominator of 0 from producing
        // an infinity, which would pass the check for a value above zero.
        float d = RatioDenominator(cell);
        return d != 0.0f ? double(RatioNumerator(cell)) / double(d) : double(RatioNumerator(cell));
    }
    return CellDouble(cell);
}

// Reads one grid value into the cell; 0 when it is not above zero.
int ReadPositiveGridSnap(Cell* head, Cell* cell, const std::string& text) {
    // The cell is written even when the value is then refused. Callers that must not disturb the
    // document therefore pass a scratch cell first.
    const char* cursor = text.c_str();
    ReadGridSnapValue(head, cell, cursor);
    double v = GridSnapNumber(cell);
    return v > 0.0 && v == v ? 1 : 0;
}

// One row of the checks StoreAutoRoute makes before it writes.
struct LengthRule {
    int field;
    bool mayBeZero;    // a clearance; the others must be above zero
    bool schematicToo; // checked in a schematic as well
};
// The order decides which field is reported when several are bad, since the check stops at the
// first.
const LengthRule kRouteLengths[] = {
    {AUTOROUTE_TRACK_LINE_SIZE, false, true},
    {AUTOROUTE_VIA_PAD_SIZE, false, true},
    {AUTOROUTE_VIA_HOLE_SIZE, false, false},
    {AUTOROUTE_LINE_TO_LINE_CLEARANCE, true, false},
    {AUTOROUTE_LINE_TO_PAD_CLEARANCE, true, false},
    {AUTOROUTE_PAD_TO_PAD_CLEARANCE, true, false},
};

std::string FieldOf(const AutoRouteState& s, int id) {
    auto it = s.fields.find(id);
    // A field that was never filled reads as an empty text and adds no entry to the map.
    return it == s.fields.end() ? std::string() : it->second;
}

std::string LengthText(EditingWindow* window, const Cell* cell) {
    char buffer[96];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatLengthText(window, out, cell, 1, nullptr);
    return buffer;
}

void ReadLengthInto(EditingWindow* window, Cell* cell, const std::string& text) {
    // A sub-cell that could not be had is passed over here, so callers can hand on the result of
    // GetHeaderSubCell untested.
    if (cell) ReadLengthText(window, text.c_str(), kNoUnitCombo, cell);
}

}  // namespace

// ---- Grid snaps

std::string GridSnapText(EditingWindow* window, const Cell* cell) {
    char buffer[128];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    // A ratio keeps its two parts as written, for example 1/40, because dividing them would lose
    // the exact fraction when the text is read back.
    if (cell->tag == kGridRatioTag) {
        AppendRealTrimmed(out, RatioNumerator(cell), 6);
        AppendText(out, "/");
        AppendRealTrimmed(out, RatioDenominator(cell), 6);
    } else {
        AppendReal(out, CellDouble(cell), ValuePrecision(cell));
    }
    if (window) {
        // The buffer is one byte longer than the table's name field and starts as zeros, so the
        // name is terminated even when it fills the whole field.
        char name[sizeof window->UnitsTable[0].name + 1] = {};
        std::memcpy(name, window->UnitsTable[ValueUnit(cell)].name, sizeof window->UnitsTable[0].name);
        AppendText(out, name);
    }
    return buffer;
}

void ReadGridSnaps(EditingWindow* window, GridSnapsState* s) {
    *s = GridSnapsState{};
    Cell* head = window ? window->ActiveDataFile : nullptr;
    s->hasDocument = head != nullptr;
    s->readOnly = head && CheckReadOnly(head, kReadOnlySilently);
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyGridsnaps) : nullptr;
    // The first sub-cell is the current snap and the later ones are the table entries in order. A
    // tag of 0 ends the chain as a null link does.
    for (Cell* c = record ? record->link : nullptr; c && c->tag != 0; c = c->link) {
        if (c == record->link) s->current = GridSnapText(window, c);
        else s->entries.push_back(GridSnapText(window, c));
    }
    // The record counts from 1 and keeps 0 for no selection, so a stored 2 selects entries[1]. The
    // test comes before the empty entry is added, so a number beyond the real entries leaves the
    // selection at -1.
    if (record && record->value >= 1 && record->value <= s->entries.size()) s->selection = record->value - 1;
    // Added even without a document or record, because the table commands count on the list never
    // being empty.
    s->entries.push_back("");
}

void SelectGridSnapEntry(GridSnapsState* s, int index) {
    if (index < 0 || index >= int(s->entries.size())) return;
    s->selection = index;
    // Choosing the empty entry moves the selection but keeps the current value, which Confirm
    // needs to be above zero.
    if (!s->entries[size_t(index)].empty()) s->current = s->entries[size_t(index)];
}

int DeleteGridSnapEntry(GridSnapsState* s) {
    if (s->selection < 0 || IsTrailing(*s, s->selection)) {
        ErrorBeep();
        return 0;
    }
    // The trailing entry was ruled out above, so another entry always follows and the unchanged
    // index stays valid.
    s->entries.erase(s->entries.begin() + s->selection);
    return 1;   // the entry moving up is selected at the same index
}

int InsertGridSnapEntry(GridSnapsState* s, const std::string& text) {
    if (s->selection < 0) {
        ErrorBeep();
        return 0;
    }
    // An empty text is no refusal, so it returns 1 without a beep.
    if (text.empty()) return 1;
    // The selected entry moves down one place, so the unchanged selection index now names the new
    // text. With the trailing entry selected, the text lands just before it.
    s->entries.insert(s->entries.begin() + s->selection, text);
    s->current = text;
    return 1;
}

int ModifyGridSnapEntry(GridSnapsState* s, const std::string& text) {
    if (s->selection < 0 || IsTrailing(*s, s->selection)) {
        ErrorBeep();
        return 0;
    }
    // An entry made empty stays in the list, but Confirm passes over it and does not store it.
    s->entries[size_t(s->selection)] = text;
    if (!text.empty()) s->current = text;
    return 1;
}

int ConfirmGridSnaps(EditingWindow* window, const GridSnapsState& s, int* badField, int* badEntry) {
    *badField = 0;
    *badEntry = -1;
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) {
        PlayBeop();
        return 1;
    }
    // Returns 0 with badField still 0, which lets the caller tell a read-only document from a bad
    // value.
    if (CheckReadOnly(head, kReadOnlySilently)) return 0;
    // Every value is checked before the record is touched.
    Cell scratch = {};
    if (!ReadPositiveGridSnap(head, &scratch, s.current)) {
        *badField = SNAPS_CURRENT_SNAP;
        return 0;
    }
    for (size_t i = 0; i < s.entries.size(); i++) {
        // An empty entry or one starting with a blank or control character is passed over, as in
        // the writing loop below. The unsigned cast keeps bytes above 127 from counting as
        // negative and so as blanks.
        if (uint8_t(s.entries[i].c_str()[0]) <= ' ') continue;
        // Cleared for each entry so that nothing of the value before it affects this one.
        scratch = Cell{};
        if (!ReadPositiveGridSnap(head, &scratch, s.entries[i])) {
            *badField = SNAPS_TABLE;
            *badEntry = int(i);
            return 0;
        }
    }
    Cell* record = GetHeaderRecord(head, kHeaderKeyGridsnaps);
    if (!record) return 0;
    FreeChain(record);
    record->value = uint16_t(s.selection >= 0 ? s.selection + 1 : 0);
    // The current value has to be the first cell of the chain, since ReadGridSnaps tells it from
    // the entries by its place alone. The decimal given here is replaced by the parsed text.
    Cell* last = ChainAppendValue(record, kGridDecimalTag, 3, WordOf(0.025), WordOfInt(0));
    if (last) ReadPositiveGridSnap(head, last, s.current);
    for (const std::string& entry : s.entries) {
        // A failed append leaves no cell to link to, so the remaining entries are dropped.
        if (!last) break;
        if (uint8_t(entry.c_str()[0]) <= ' ') continue;
        last = ChainAppendValue(last, kGridDecimalTag, 0, WordOfInt(0), WordOfInt(0));
        if (last) ReadPositiveGridSnap(head, last, entry);
    }
    return 1;
}

// ---- Auto-router

std::vector<std::string> RouteAlgorithmNames(bool schematic) {
    // The position in either list is the pass's bit number in AutoRouteChoice, so reordering the
    // names would change what stored choices mean. Bit 4 is "SCH routes" in a schematic and
    // "Inline routes" elsewhere.
    if (schematic)
        return {"Clear all pre-routes", "Clear previous auto-routes", "SCH Power/Ground", "Create Ratlines", "SCH routes"};
    return {"Clear all pre-routes", "Clear previous auto-routes", "SMT Power/Ground", "Create Ratlines", "Inline routes",
            "Offset routes",        "\"L\" routes",               "\"Z\" routes",       "\"C\" routes",     "\"S\" routes"};
}

void ReadAutoRoute(EditingWindow* window, AutoRouteState* s) {
    *s = AutoRouteState{};
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return;
    s->schematic = DataFileKind(head) == kEditorSchematic;
    s->readOnly = CheckReadOnly(head, kReadOnlySilently) != 0;
    RouteLayerEntries(head, &s->layers);
    std::vector<std::string> names = RouteAlgorithmNames(s->schematic);
    AutoRouteChoice choice = ReadAutoRouteChoice(head);
    for (size_t i = 0; i < names.size(); i++) {
        s->algorithms.entries.push_back({names[i], nullptr, int32_t(i)});
        // Passes of 9, bits 0 and 3, select the first and the fourth entry.
        if (choice.passes & (1u << i)) s->algorithms.selected.push_back(int(i));
    }
    auto show = [&](int field, uint16_t key, uint8_t code) {
        Cell* cell = FindHeaderSubCell(head, key, code);
        s->fields[field] = cell ? LengthText(window, cell) : std::string();
    };
    // A track or via length the document does not hold (or holds as 0)
    // shows what the run would give it, so that the passes can be confirmed
    // on a board that never had them set.
    auto showOrDefault = [&](int field, uint16_t key, uint8_t code, double runDefault) {
        Cell* cell = FindHeaderSubCell(head, key, code);
        if (cell && GetCellValue(cell) != 0.0) return show(field, key, code);
        // The default is formatted from a local cell, so opening the dialog writes nothing to the
        // document.
        Cell shown = {};
        shown.subType = ValueSubType(3, 0);
        SetCellDouble(&shown, runDefault);
        s->fields[field] = LengthText(window, &shown);
    };
    showOrDefault(AUTOROUTE_TRACK_LINE_SIZE, kHeaderKeyDefaultLine, kLineWidth, kDefaultTrackWidth);
    showOrDefault(AUTOROUTE_VIA_PAD_SIZE, kHeaderKeyDefaultVia, kPadSizeX, kDefaultViaSize);
    showOrDefault(AUTOROUTE_VIA_HOLE_SIZE, kHeaderKeyDefaultVia, kPadHole, kDefaultViaHole);
    show(AUTOROUTE_LINE_TO_LINE_CLEARANCE, kHeaderKeyNetScan, kNetScanLineToLine);
    show(AUTOROUTE_LINE_TO_PAD_CLEARANCE, kHeaderKeyNetScan, kNetScanLineToPad);
    show(AUTOROUTE_PAD_TO_PAD_CLEARANCE, kHeaderKeyNetScan, kNetScanPadToPad);
    // These four are the fields whose rules are skipped for a schematic in StoreAutoRoute, so
    // leaving them empty does not block storing.
    if (s->schematic)
        for (int field : {AUTOROUTE_VIA_HOLE_SIZE, AUTOROUTE_LINE_TO_LINE_CLEARANCE, AUTOROUTE_LINE_TO_PAD_CLEARANCE, AUTOROUTE_PAD_TO_PAD_CLEARANCE})
            s->fields[field].clear();
}

int AutoRouteControlEnabled(const AutoRouteState& s, int control) {
    switch (control) {
    case AUTOROUTE_CONFIRM: return !s.readOnly;
    case AUTOROUTE_APPLY: return !s.readOnly && s.applyEnabled;
    case AUTOROUTE_VIA_HOLE_SIZE:
    // The control with the id just above each field is disabled together with it.
    case AUTOROUTE_VIA_HOLE_SIZE + 1:
    case AUTOROUTE_LINE_TO_LINE_CLEARANCE:
    case AUTOROUTE_LINE_TO_LINE_CLEARANCE + 1:
    case AUTOROUTE_LINE_TO_PAD_CLEARANCE:
    case AUTOROUTE_LINE_TO_PAD_CLEARANCE + 1:
    case AUTOROUTE_PAD_TO_PAD_CLEARANCE:
    case AUTOROUTE_PAD_TO_PAD_CLEARANCE + 1: return !s.schematic;
    default: return 1;
    }
}

void NoteAutoRouteChange(AutoRouteState* s) {
    if (!s->readOnly) s->applyEnabled = true;
}

int StoreAutoRoute(EditingWindow* window, AutoRouteState* s, int* badField) {
    *badField = 0;
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || CheckReadOnly(head, kReadOnlySilently)) return 0;
    for (const LengthRule& rule : kRouteLengths) {
        if (s->schematic && !rule.schematicToo) continue;
        // With no cell to fill, the call is used for its value alone, and the document stays
        // untouched until every rule has passed.
        double v = ReadLengthText(window, FieldOf(*s, rule.field).c_str(), kNoUnitCombo, nullptr);
        // A clearance of 0 is accepted, but a track or via of size 0 is not.
        bool good = rule.mayBeZero ? v >= 0.0 : v > 0.0;
        if (!good || v != v) {
            *badField = rule.field;
            return 0;
        }
    }
    ReadLengthInto(window, GetHeaderSubCell(head, kHeaderKeyDefaultLine, kLineWidth), FieldOf(*s, AUTOROUTE_TRACK_LINE_SIZE));
    Cell* type = GetHeaderSubCell(head, kHeaderKeyDefaultVia, kPadType);
    if (type) type->subType = kPadVia;
    ReadLengthInto(window, GetHeaderSubCell(head, kHeaderKeyDefaultVia, kPadSizeX), FieldOf(*s, AUTOROUTE_VIA_PAD_SIZE));
    ReadLengthInto(window, GetHeaderSubCell(head, kHeaderKeyDefaultVia, kPadSizeY), FieldOf(*s, AUTOROUTE_VIA_PAD_SIZE));
    ReadLengthInto(window, GetHeaderSubCell(head, kHeaderKeyDefaultVia, kPadHole), FieldOf(*s, AUTOROUTE_VIA_HOLE_SIZE));
    if (!s->schematic) {
        ReadLengthInto(window, GetHeaderSubCell(head, kHeaderKeyNetScan, kNetScanLineToLine), FieldOf(*s, AUTOROUTE_LINE_TO_LINE_CLEARANCE));
        ReadLengthInto(window, GetHeaderSubCell(head, kHeaderKeyNetScan, kNetScanLineToPad), FieldOf(*s, AUTOROUTE_LINE_TO_PAD_CLEARANCE));
        ReadLengthInto(window, GetHeaderSubCell(head, kHeaderKeyNetScan, kNetScanPadToPad), FieldOf(*s, AUTOROUTE_PAD_TO_PAD_CLEARANCE));
    }
    AutoRouteChoice choice{0, {}};
    for (int i : s->algorithms.selected)
        if (i >= 0 && i < 16) choice.passes |= 1u << i;
    for (int i : s->layers.selected)
        if (i >= 0 && i < int(s->layers.entries.size())) choice.layers.push_back(uint16_t(s->layers.entries[size_t(i)].data));
    StoreAutoRouteChoice(head, choice);
    // Reached only after everything is stored, so a refusal leaves "&Apply" usable.
    s->applyEnabled = false;
    return 1;
}
