// The Flood Fill and Track Isolation settings: records to dialog values and
// back.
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

struct LengthControl {
    int id;
    uint8_t tag;
};

const LengthControl kFloodLengths[] = {{FLOOD_LINE_FIELD, kFloodLine},
                                       {FLOOD_TO_LINE_FIELD, kFloodToLine},
                                       {FLOOD_TO_PAD_FIELD, kFloodToPad},
                                       {FLOOD_HATCH_GRID_FIELD, kFloodHatchGrid}};

const LengthControl kIsolationLengths[] = {{ISOLATION_TOOL_FIELD, kIsoTool},
                                           {ISOLATION_OVERLAP_FIELD, kIsoOverlap},
                                           {ISOLATION_CLEARANCE_FIELD, kIsoClearance},
                                           {ISOLATION_FLOOD_TOOL_FIELD, kIsoFloodTool},
                                           {ISOLATION_FLOOD_OVERLAP_FIELD, kIsoFloodOverlap},
                                           {ISOLATION_FLOOD_CLEARANCE_FIELD, kIsoFloodClearance}};

const uint16_t kSideKeys[2] = {kHeaderKeyTopIsolation, kHeaderKeyBottomIsolation};

// The selected entries' layers replace the record's source layer cells.
int StoreSourceLayers(Cell* record, uint8_t tag, const DialogValues& values, int listId) {
    DropAttributes(record, tag);
    auto it = values.lists.find(listId);
    if (it == values.lists.end()) return 1;
    const ListFill& fill = it->second;
    std::vector<int> selected = fill.selected;
    std::sort(selected.begin(), selected.end());
    for (int index : selected) {
        if (index < 0 || index >= int(fill.entries.size())) continue;
        Cell* cell = AppendAttribute(record, tag);
        if (!cell) return 0;
        cell->a.i = fill.entries[size_t(index)].data;
    }
    return 1;
}

int32_t SelectedLayer(const DialogValues& values, int id) {
    const ListEntry* entry = SelectedEntry(values, id);
    return entry && entry->record ? entry->data : 0;
}

Cell* SelectedSignal(const DialogValues& values, int id) {
    const ListEntry* entry = SelectedEntry(values, id);
    return entry ? entry->record : nullptr;
}

// One side's record with the cells that are not lengths, made when missing.
struct SideCells {
    Cell *record, *passes, *angle, *target;
};
int SideCellsOf(Cell* head, int side, SideCells* c) {
    c->record = GetHeaderRecord(head, kSideKeys[side]);
    c->passes = c->record ? AttributeOf(c->record, kIsoPassCount) : nullptr;
    c->angle = c->record ? AttributeOf(c->record, kIsoFloodAngle) : nullptr;
    c->target = c->record ? AttributeOf(c->record, kIsoTargetLayer) : nullptr;
    return c->passes && c->angle && c->target;
}

}  // namespace

int OpenFloodFillDialog(EditingWindow* window, DialogValues* values) {
    *values = DialogValues();
    Cell* head = window ? window->ActiveDataFile : nullptr;
    Cell* record = head ? GetHeaderRecord(head, kHeaderKeyFloodFill) : nullptr;
    if (!record) return 0;
    for (const LengthControl& c : kFloodLengths) {
        Cell* cell = AttributeOf(record, c.tag);
        if (!cell) return 0;
        values->texts[c.id] = FieldTextOf([&](OutCursor& out) { FormatLengthText(window, out, cell, 1, nullptr); });
    }
    Cell* hot = AttributeOf(record, kFloodHotSignal);
    Cell* cold = AttributeOf(record, kFloodColdSignal);
    Cell* target = AttributeOf(record, kFloodTargetLayer);
    if (!hot || !cold || !target) return 0;
    SignalComboEntries(head, hot->b.cell, &values->lists[FLOOD_HOT_SIGNAL_COMBO]);
    SignalComboEntries(head, cold->b.cell, &values->lists[FLOOD_COLD_SIGNAL_COMBO]);
    LayerComboEntries(head, int(target->a.i), &values->lists[LAYER_COMBO]);
    LayerListSelectedEntries(head, record, kFloodSourceLayer, &values->lists[FLOOD_SOURCE_LIST]);
    return 1;
}

int StoreFloodFillDialog(EditingWindow* window, const DialogValues& values) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    Cell* record = head ? GetHeaderRecord(head, kHeaderKeyFloodFill) : nullptr;
    if (!record) return 0;
    for (const LengthControl& c : kFloodLengths) {
        Cell* cell = AttributeOf(record, c.tag);
        if (!cell) return 0;
        ReadLengthText(window, FieldText(values, c.id), kNoUnitCombo, cell);
    }
    Cell* hot = AttributeOf(record, kFloodHotSignal);
    Cell* cold = AttributeOf(record, kFloodColdSignal);
    Cell* target = AttributeOf(record, kFloodTargetLayer);
    if (!hot || !cold || !target) return 0;
    hot->b.cell = SelectedSignal(values, FLOOD_HOT_SIGNAL_COMBO);
    cold->b.cell = SelectedSignal(values, FLOOD_COLD_SIGNAL_COMBO);
    target->a.i = SelectedLayer(values, LAYER_COMBO);
    if (!StoreSourceLayers(record, kFloodSourceLayer, values, FLOOD_SOURCE_LIST)) return 0;
    SetModified(head, 1);
    return 1;
}

int OpenTrackIsolationDialog(EditingWindow* window, DialogValues* values) {
    *values = DialogValues();
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    for (int side = 0; side < 2; side++) {
        const int offset = side * ISOLATION_BOTTOM_OFFSET;
        SideCells c;
        if (!SideCellsOf(head, side, &c)) return 0;
        Cell *record = c.record, *passes = c.passes, *angle = c.angle, *target = c.target;
        values->texts[ISOLATION_PASS_FIELD + offset] = std::to_string(uint32_t(passes->a.i));
        for (const LengthControl& c : kIsolationLengths) {
            Cell* cell = AttributeOf(record, c.tag);
            if (!cell) return 0;
            values->texts[c.id + offset] = FieldTextOf([&](OutCursor& out) { FormatLengthText(window, out, cell, 1, nullptr); });
        }
        values->texts[ISOLATION_ANGLE_FIELD + offset] = FieldTextOf([&](OutCursor& out) { FormatTurnsAsDegreesText(out, angle); });
        LayerComboEntries(head, int(target->a.i), &values->lists[ISOLATION_TARGET_COMBO + offset]);
        SignalComboEntries(head, target->b.cell, &values->lists[ISOLATION_SIGNAL_COMBO + offset]);
        LayerListSelectedEntries(head, record, kIsoSourceLayer, &values->lists[ISOLATION_SOURCE_LIST + offset]);
    }
    return 1;
}

int StoreTrackIsolationDialog(EditingWindow* window, const DialogValues& values) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    for (int side = 0; side < 2; side++) {
        const int offset = side * ISOLATION_BOTTOM_OFFSET;
        SideCells c;
        if (!SideCellsOf(head, side, &c)) return 0;
        Cell *record = c.record, *passes = c.passes, *angle = c.angle, *target = c.target;
        // A negative count kept as a word would ask for billions of passes.
        passes->a.i = ReadClampedInt(FieldText(values, ISOLATION_PASS_FIELD + offset), 0,
                                     std::numeric_limits<int32_t>::max());
        for (const LengthControl& c : kIsolationLengths) {
            Cell* cell = AttributeOf(record, c.tag);
            if (!cell) return 0;
            ReadLengthText(window, FieldText(values, c.id + offset), kNoUnitCombo, cell);
        }
        ReadAngleText(FieldText(values, ISOLATION_ANGLE_FIELD + offset), kNoUnitCombo, angle, 0);
        target->b.cell = SelectedSignal(values, ISOLATION_SIGNAL_COMBO + offset);
        target->a.i = SelectedLayer(values, ISOLATION_TARGET_COMBO + offset);
        if (!StoreSourceLayers(record, kIsoSourceLayer, values, ISOLATION_SOURCE_LIST + offset)) return 0;
    }
    SetModified(head, 1);
    return 1;
}
