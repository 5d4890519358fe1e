// The Flood Fill and Track Isolation settings: document records to dialog
// records and back.
#include "isolation/setupdialogs.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textcursor.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "format/headerparts.h"
#include "isolation/isolation.h"

namespace {

// A length field of a dialog record and the sub-cell it shows.
template <typename Fields>
struct LengthField {
    // A pointer to member names the field without naming a record, so one constant table serves
    // whichever record is at hand through fields.*text.
    std::string Fields::*text;
    uint8_t tag;
};

// Opening and storing both walk this table, so a row added here is shown and stored alike, and the
// two directions cannot drift apart.
const LengthField<FloodFillFields> kFloodLengths[] = {{&FloodFillFields::line, kFloodLine},
                                                      {&FloodFillFields::toLine, kFloodToLine},
                                                      {&FloodFillFields::toPad, kFloodToPad},
                                                      {&FloodFillFields::hatchGrid, kFloodHatchGrid}};

// One table for both sides; the loops apply it to sides[0] and sides[1] in turn.
const LengthField<IsolationSideFields> kIsolationLengths[] = {
    {&IsolationSideFields::tool, kIsoTool},
    {&IsolationSideFields::overlap, kIsoOverlap},
    {&IsolationSideFields::clearance, kIsoClearance},
    {&IsolationSideFields::floodTool, kIsoFloodTool},
    {&IsolationSideFields::floodOverlap, kIsoFloodOverlap},
    {&IsolationSideFields::floodClearance, kIsoFloodClearance}};

// Indexed like TrackIsolationFields::sides, top first. The two orders must stay the same, or the
// sides would swap their settings.
const uint16_t kSideKeys[2] = {kHeaderKeyTopIsolation, kHeaderKeyBottomIsolation};

// The selected entries' layers replace the record's source layer cells.
int StoreSourceLayers(Cell* record, uint8_t tag, const ListFill& fill) {
    // The old cells go first, since the new ones are appended; otherwise every confirm would add
    // to the earlier selection.
    DropAttributes(record, tag);
    // Sorted in a copy, so the cells follow the list and not the order of selecting: a selection
    // of 5, 2 is stored as entry 2, then entry 5.
    std::vector<int> selected = fill.selected;
    std::sort(selected.begin(), selected.end());
    for (int index : selected) {
        // An index outside the entries is skipped and does not make the store fail.
        if (index < 0 || index >= int(fill.entries.size())) continue;
        Cell* cell = AppendAttribute(record, tag);
        if (!cell) return 0;
        cell->a.i = fill.entries[size_t(index)].data;
    }
    return 1;
}

// Gives 0, meaning no layer, when nothing is selected and also when the selected entry carries no
// record.
int32_t SelectedLayer(const ListFill& fill) {
    const ListEntry* entry = SelectedEntry(fill);
    return entry && entry->record ? entry->data : 0;
}

// Null when nothing is selected or the entry has no record; storing it then clears the signal.
Cell* SelectedSignal(const ListFill& fill) {
    const ListEntry* entry = SelectedEntry(fill);
    return entry ? entry->record : nullptr;
}

// One side's record with the cells that are not lengths, made when missing.
struct SideCells {
    // These point into the document's own record; the struct owns nothing, and writing through
    // them changes the document.
    Cell *record, *passes, *angle, *target;
};
// Gives 1 only if the record and its three cells are all there. Without a record the three stay
// null, so the last test covers every failure.
int SideCellsOf(Cell* head, int side, SideCells* c) {
    c->record = GetHeaderRecord(head, kSideKeys[side]);
    c->passes = c->record ? AttributeOf(c->record, kIsoPassCount) : nullptr;
    c->angle = c->record ? AttributeOf(c->record, kIsoFloodAngle) : nullptr;
    c->target = c->record ? AttributeOf(c->record, kIsoTargetLayer) : nullptr;
    return c->passes && c->angle && c->target;
}

}  // namespace

// The fields are reset before anything can fail, so after a 0 they hold no values from an earlier
// opening.
int OpenFloodFillDialog(EditingWindow* window, FloodFillFields* fields) {
    *fields = FloodFillFields();
    Cell* head = window ? window->ActiveDataFile : nullptr;
    Cell* record = head ? GetHeaderRecord(head, kHeaderKeyFloodFill) : nullptr;
    if (!record) return 0;
    for (const auto& c : kFloodLengths) {
        Cell* cell = AttributeOf(record, c.tag);
        if (!cell) return 0;
        // Formatted from the cell itself and not from a bare number, as the cell keeps the unit
        // and decimals the length was typed with.
        fields->*c.text = FieldTextOf([&](OutCursor& out) { FormatLengthText(window, out, cell, 1, nullptr); });
    }
    Cell* hot = AttributeOf(record, kFloodHotSignal);
    Cell* cold = AttributeOf(record, kFloodColdSignal);
    Cell* target = AttributeOf(record, kFloodTargetLayer);
    if (!hot || !cold || !target) return 0;
    // The signal cells hold a reference to the signal in b.cell, while the target cell holds a
    // layer number in a.i.
    SignalComboEntries(head, hot->b.cell, &fields->hotSignal);
    SignalComboEntries(head, cold->b.cell, &fields->coldSignal);
    LayerComboEntries(head, int(target->a.i), &fields->targetLayer);
    LayerListSelectedEntries(head, record, kFloodSourceLayer, &fields->sourceLayers);
    return 1;
}

// Finds or completes the record just as opening does, so storing does not depend on the dialog
// having been opened on this document.
int StoreFloodFillDialog(EditingWindow* window, const FloodFillFields& fields) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    Cell* record = head ? GetHeaderRecord(head, kHeaderKeyFloodFill) : nullptr;
    if (!record) return 0;
    for (const auto& c : kFloodLengths) {
        Cell* cell = AttributeOf(record, c.tag);
        if (!cell) return 0;
        ReadLengthText(window, (fields.*c.text).c_str(), kNoUnitCombo, cell);
    }
    Cell* hot = AttributeOf(record, kFloodHotSignal);
    Cell* cold = AttributeOf(record, kFloodColdSignal);
    Cell* target = AttributeOf(record, kFloodTargetLayer);
    if (!hot || !cold || !target) return 0;
    hot->b.cell = SelectedSignal(fields.hotSignal);
    cold->b.cell = SelectedSignal(fields.coldSignal);
    target->a.i = SelectedLayer(fields.targetLayer);
    if (!StoreSourceLayers(record, kFloodSourceLayer, fields.sourceLayers)) return 0;
    // Reached only when every part has been stored; a return of 0 further up leaves the modified
    // mark as it was.
    SetModified(head, 1);
    return 1;
}

int OpenTrackIsolationDialog(EditingWindow* window, TrackIsolationFields* fields) {
    *fields = TrackIsolationFields();
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    for (int side = 0; side < 2; side++) {
        IsolationSideFields& f = fields->sides[side];
        SideCells c;
        if (!SideCellsOf(head, side, &c)) return 0;
        // Taken out of c here because the loop below uses that name for its table rows and hides
        // the struct.
        Cell *record = c.record, *passes = c.passes, *angle = c.angle, *target = c.target;
        // Shown as an unsigned 32 bit word, so a stored -1 would read 4294967295.
        f.passes = std::to_string(uint32_t(passes->a.i));
        for (const auto& c : kIsolationLengths) {
            Cell* cell = AttributeOf(record, c.tag);
            if (!cell) return 0;
            f.*c.text = FieldTextOf([&](OutCursor& out) { FormatLengthText(window, out, cell, 1, nullptr); });
        }
        // Kept in turns and shown in degrees: 0.25 appears as 90.
        f.angle = FieldTextOf([&](OutCursor& out) { FormatTurnsAsDegreesText(out, angle); });
        // One target cell serves two combos, with the layer number in a.i and the output signal in
        // b.cell.
        LayerComboEntries(head, int(target->a.i), &f.targetLayer);
        SignalComboEntries(head, target->b.cell, &f.signal);
        LayerListSelectedEntries(head, record, kIsoSourceLayer, &f.sourceLayers);
    }
    return 1;
}

// Goes through the sides in the order opening does, with the top first, and writes straight into
// the document's cells.
int StoreTrackIsolationDialog(EditingWindow* window, const TrackIsolationFields& fields) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    for (int side = 0; side < 2; side++) {
        const IsolationSideFields& f = fields.sides[side];
        SideCells c;
        if (!SideCellsOf(head, side, &c)) return 0;
        Cell *record = c.record, *passes = c.passes, *angle = c.angle, *target = c.target;
        // A negative count kept as a word would ask for billions of passes.
        passes->a.i = ReadClampedInt(f.passes.c_str(), 0, std::numeric_limits<int32_t>::max());
        for (const auto& c : kIsolationLengths) {
            Cell* cell = AttributeOf(record, c.tag);
            if (!cell) return 0;
            ReadLengthText(window, (f.*c.text).c_str(), kNoUnitCombo, cell);
        }
        // The way back from degrees to turns: 90 typed without a unit letter is kept as 0.25.
        ReadAngleText(f.angle.c_str(), kNoUnitCombo, angle, 0);
        target->b.cell = SelectedSignal(f.signal);
        // No selection stores 0, which TrackIsolationSetupError later refuses as a target for a
        // side that is run.
        target->a.i = SelectedLayer(f.targetLayer);
        if (!StoreSourceLayers(record, kIsoSourceLayer, f.sourceLayers)) return 0;
    }
    // Marked once, after both sides are stored.
    SetModified(head, 1);
    return 1;
}
