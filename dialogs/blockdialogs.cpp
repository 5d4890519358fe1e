// The Block menu's settings dialogs: values in, answers out.
#include "dialogs/blockdialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/block.h"
#include "commands/placecells.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textcursor.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "dialogs/shellcalls.h"
#include "format/headerparts.h"
#include "graphic/grabtransform.h"

void OpenBlockComponentDialog(EditingWindow* window, DialogValues* values) {
    *values = DialogValues();
    for (int n = 0; n < kBlockComponentFieldCount; n++) values->texts[COMPONENT_FIELD_FIRST + n] = "";
    if (window && window->ActiveDataFile && DataFileKind(window->ActiveDataFile) == kEditorSchematic) {
        values->texts[COMPONENT_LABEL_FIRST] = "Symbol:";
        values->texts[COMPONENT_LABEL_FIRST + 9] = "PCB Pattern:";
    }
    for (int n = 2; n <= 8; n++)
        if (const char* name = ComponentParameterName(n)) values->texts[COMPONENT_LABEL_FIRST + n] = std::string(name) + ":";
}

std::string BlockComponentAnswer(const DialogValues& values) {
    std::string answer;
    for (int n = 0; n < kBlockComponentFieldCount; n++) {
        answer += '|';
        answer += std::string(FieldText(values, COMPONENT_FIELD_FIRST + n)).substr(0, kComponentFieldLimit);
    }
    return answer;
}

int StoreBlockComponentAnswer(EditingWindow* window, const std::string& answer) {
    char* buffer = window->ParameterBuffer.text;
    const size_t room = sizeof window->ParameterBuffer.text - 1;
    const size_t n = std::min(answer.size(), room);
    std::memcpy(buffer, answer.data(), n);
    buffer[n] = 0;
    return answer.size() <= room;
}

int BlockCopyIncrement(const DialogValues& values) { return ParseInt(FieldText(values, BLOCK_COPY_INCREMENT)); }

// ---- Layers

void OpenBlockLayersDialog(EditingWindow* window, DialogValues* values) {
    *values = DialogValues();
    BlockLayerEntries(window ? window->ActiveDataFile : nullptr, &values->lists[BLOCK_LAYER_LIST]);
}

void ToggleAllBlockLayers(DialogValues* values) {
    ListFill& fill = values->lists[BLOCK_LAYER_LIST];
    const bool none = fill.selected.empty();
    fill.selected.clear();
    if (!none) return;
    for (int i = 0; i < int(fill.entries.size()); i++) fill.selected.push_back(i);
}

int StoreBlockLayers(EditingWindow* window, const DialogValues& values) {
    Cell* region = window ? window->DefinedBlock : nullptr;
    if (!region) return 0;
    DropAttributes(region, kBlockLayerEntry);
    auto it = values.lists.find(BLOCK_LAYER_LIST);
    if (it == values.lists.end()) return 1;
    // The entries stay together at the end, where the inside test reads them.
    Cell* last = ChainEnd(region);
    std::vector<int> selected = it->second.selected;
    std::sort(selected.begin(), selected.end());
    for (int index : selected) {
        if (index < 0 || index >= int(it->second.entries.size()) || !last) continue;
        const ListEntry& entry = it->second.entries[size_t(index)];
        last = ChainAppendFields(last, kBlockLayerEntry, 0, uint16_t(entry.data), WordOfInt(0), WordOfPtr(entry.record));
    }
    return 1;
}

// ---- Rotate/Scale/Mirror

namespace {

// A ValueCell standing for one of the window's transform values.
Cell ValueCellOf(const BlockTransformValue& v) {
    Cell cell = {};
    cell.a = v.payload;
    cell.subType = v.subType;
    return cell;
}

void StoreValue(BlockTransformValue* v, const Cell& cell) {
    v->payload = cell.a;
    v->subType = cell.subType;
}

const int kTransformBoxes[4] = {BLOCK_MIRROR_X, BLOCK_MIRROR_Y, BLOCK_SCALE_X_ONLY, BLOCK_SCALE_Y_ONLY};

}  // namespace

void OpenBlockRotateDialog(EditingWindow* window, ItemDialog* d) {
    *d = ItemDialog{};
    d->window = window;
    d->head = window->ActiveDataFile;
    const BlockTransformState& t = window->BlockTransform;
    const Cell rotation = ValueCellOf(t.BlockRotation);
    const Cell scale = ValueCellOf(t.BlockScale);
    d->values.texts[BLOCK_ROTATE_FIELD] = FieldTextOf([&](OutCursor& out) { FormatAngleText(out, &rotation, 0); });
    FixedListEntries(kAngleUnitNames, 4, ValueUnit(&rotation) <= 3 ? ValueUnit(&rotation) : 0,
                     &d->values.lists[BLOCK_ROTATE_UNIT_COMBO]);
    d->values.texts[BLOCK_SCALE_FIELD] = FieldTextOf([&](OutCursor& out) { FormatScaleFactorText(out, &scale, 1); });
    d->values.texts[BLOCK_RATIO_FIELD] = "Ratio: r/R";
    for (int bit = 0; bit < 4; bit++) d->values.checks[kTransformBoxes[bit]] = (t.BlockTransformFlags >> bit) & 1;
}

void CheckTransformBox(ItemDialog* d, int id, int on) {
    d->values.checks[id] = on ? 1 : 0;
    if (!on) return;
    const int partner = id == BLOCK_MIRROR_X       ? BLOCK_MIRROR_Y
                        : id == BLOCK_MIRROR_Y     ? BLOCK_MIRROR_X
                        : id == BLOCK_SCALE_X_ONLY  ? BLOCK_SCALE_Y_ONLY
                        : id == BLOCK_SCALE_Y_ONLY  ? BLOCK_SCALE_X_ONLY
                                                : 0;
    if (partner) d->values.checks[partner] = 0;
}

int ConfirmBlockRotate(ItemDialog* d) {
    EditingWindow* w = d->window;
    BlockTransformState& t = w->BlockTransform;
    const double oldRotation = BlockTransformRotation(w);
    double oldScale = BlockTransformScale(w);
    if (oldScale == 0.0) oldScale = 1.0;

    Cell rotation = ValueCellOf(t.BlockRotation);
    Cell scale = ValueCellOf(t.BlockScale);
    int unit = SelectedIndex(d->values, BLOCK_ROTATE_UNIT_COMBO);
    if (unit < 0) unit = kAngleUnitTurns;
    ReadAngleText(FieldText(d->values, BLOCK_ROTATE_FIELD), unit, &rotation, 1);
    ReadLengthText(w, FieldText(d->values, BLOCK_SCALE_FIELD), kNoUnitCombo, &scale);
    StoreValue(&t.BlockRotation, rotation);
    StoreValue(&t.BlockScale, scale);

    uint16_t flags = 0;
    for (int bit = 0; bit < 4; bit++)
        if (IsChecked(d->values, kTransformBoxes[bit])) flags |= uint16_t(1u << bit);
    const uint32_t changed = uint32_t(t.BlockTransformFlags ^ flags);
    t.BlockTransformFlags = flags;

    const double turnChange = BlockTransformRotation(w) - oldRotation;
    const double scaleChange = BlockTransformScale(w) / oldScale;
    if (turnChange != 0.0 || scaleChange != 1.0 || changed != 0) ApplyGrabTransform(w, turnChange, scaleChange, changed);
    return 1;
}
