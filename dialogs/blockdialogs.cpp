// The Block menu's settings dialogs: records in, answers out.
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

void OpenBlockComponentDialog(EditingWindow* window, BlockComponentFields* fields) {
    *fields = BlockComponentFields();
    if (window && window->ActiveDataFile && DataFileKind(window->ActiveDataFile) == kEditorSchematic) {
        fields->labels[0] = "Symbol:";
        fields->labels[9] = "PCB Pattern:";
    }
    // A parameter without a name leaves its label empty, so the template's own label stays.
    for (int n = 2; n <= 8; n++)
        if (const char* name = ComponentParameterName(n)) fields->labels[n] = std::string(name) + ":";
}

// The bar goes before each field, so empty fields keep their place: "R1", an empty field and "10k"
// begin the answer "|R1||10k". Ten fields at the limit come to 2550 characters.
std::string BlockComponentAnswer(const BlockComponentFields& fields) {
    std::string answer;
    for (const std::string& field : fields.fields) {
        answer += '|';
        answer += field.substr(0, kComponentFieldLimit);
    }
    return answer;
}

int StoreBlockComponentAnswer(EditingWindow* window, const std::string& answer) {
    char* buffer = window->ParameterBuffer.text;
    // One byte stays reserved for the NUL, so the buffer is terminated even when the answer is
    // cut.
    const size_t room = sizeof window->ParameterBuffer.text - 1;
    const size_t n = std::min(answer.size(), room);
    std::memcpy(buffer, answer.data(), n);
    buffer[n] = 0;
    return answer.size() <= room;
}

int BlockCopyIncrement(const BlockCopyFields& fields) { return ParseInt(fields.increment.c_str()); }

// ---- Layers

void OpenBlockLayersDialog(EditingWindow* window, BlockLayersFields* fields) {
    *fields = BlockLayersFields();
    BlockLayerEntries(window ? window->ActiveDataFile : nullptr, &fields->layers);
}

void ToggleAllBlockLayers(BlockLayersFields* fields) {
    ListFill& fill = fields->layers;
    // Taken before the list is cleared, since it decides the outcome. With 3 of 8 layers selected,
    // the first call clears them and a second selects all 8.
    const bool none = fill.selected.empty();
    fill.selected.clear();
    if (!none) return;
    for (int i = 0; i < int(fill.entries.size()); i++) fill.selected.push_back(i);
}

// The old entries are dropped and new ones appended, so an empty selection leaves the block
// without layer entries.
int StoreBlockLayers(EditingWindow* window, const BlockLayersFields& fields) {
    Cell* region = window ? window->DefinedBlock : nullptr;
    if (!region) return 0;
    // Must run before ChainEnd, or the end found could be one of the cells dropped here.
    DropAttributes(region, kBlockLayerEntry);
    // The entries stay together at the end, where the inside test reads them.
    Cell* last = ChainEnd(region);
    // A sorted copy, so the cells are appended in the order of the list whatever order the indices
    // were selected in.
    std::vector<int> selected = fields.layers.selected;
    std::sort(selected.begin(), selected.end());
    for (int index : selected) {
        // Indices outside the list are skipped. Should an append give null, there is no end left
        // to append to and the remaining layers are skipped too.
        if (index < 0 || index >= int(fields.layers.entries.size()) || !last) continue;
        const ListEntry& entry = fields.layers.entries[size_t(index)];
        last = ChainAppendFields(last, kBlockLayerEntry, 0, uint16_t(entry.data), WordOfInt(0), WordOfPtr(entry.record));
    }
    return 1;
}

// ---- Rotate/Scale/Mirror

namespace {

// A ValueCell standing for one of the window's transform values.
Cell ValueCellOf(const BlockTransformValue& v) {
    // Only the payload and the sub-type are kept in the window; the other members of the cell are
    // zero. StoreValue copies the same two back.
    Cell cell = {};
    cell.a = v.payload;
    cell.subType = v.subType;
    return cell;
}

void StoreValue(BlockTransformValue* v, const Cell& cell) {
    v->payload = cell.a;
    v->subType = cell.subType;
}

}  // namespace

void OpenBlockRotateDialog(EditingWindow* window, BlockRotateFields* f) {
    *f = BlockRotateFields();
    const BlockTransformState& t = window->BlockTransform;
    const Cell rotation = ValueCellOf(t.BlockRotation);
    const Cell scale = ValueCellOf(t.BlockScale);
    f->rotation = FieldTextOf([&](OutCursor& out) { FormatAngleText(out, &rotation, 0); });
    // The list has four names, so a unit above 3 selects entry 0.
    FixedListEntries(kAngleUnitNames, 4, ValueUnit(&rotation) <= 3 ? ValueUnit(&rotation) : 0, &f->rotationUnit);
    f->scale = FieldTextOf([&](OutCursor& out) { FormatScaleFactorText(out, &scale, 1); });
    f->ratio = "Ratio: r/R";
    // These bits (1, 2, 4, 8) must match the ones ConfirmBlockRotate packs.
    f->mirrorX = t.BlockTransformFlags & 1;
    f->mirrorY = t.BlockTransformFlags & 2;
    f->scaleXOnly = t.BlockTransformFlags & 4;
    f->scaleYOnly = t.BlockTransformFlags & 8;
}

// Clearing a box leaves its partner alone, so both of a pair may be off but a check here never
// leaves both on. Another id changes nothing.
void CheckTransformBox(BlockRotateFields* f, int id, bool on) {
    // The box and its partner.
    bool* box = nullptr;
    bool* partner = nullptr;
    switch (id) {
    case BLOCK_MIRROR_X: box = &f->mirrorX; partner = &f->mirrorY; break;
    case BLOCK_MIRROR_Y: box = &f->mirrorY; partner = &f->mirrorX; break;
    case BLOCK_SCALE_X_ONLY: box = &f->scaleXOnly; partner = &f->scaleYOnly; break;
    case BLOCK_SCALE_Y_ONLY: box = &f->scaleYOnly; partner = &f->scaleXOnly; break;
    default: return;
    }
    *box = on;
    if (on) *partner = false;
}

// Converts by way of unit 0: dividing by the old unit's divisor and multiplying by the new one's.
// With divisors of 360 and 400, 90 becomes 0.25 and then 100. No earlier selection (a negative
// index) counts as unit 0.
void ChangeBlockRotateUnit(BlockRotateFields* f, int unit) {
    const int old = f->rotationUnit.selection;
    f->rotationUnit.selection = unit;
    double v = ReadRealText(f->rotation.c_str());
    if (old > 0) v /= AngleUnitDivisor(old);
    if (unit > 0) v *= AngleUnitDivisor(unit);
    f->rotation = FieldTextOf([&](OutCursor& out) { FormatRealFieldText(out, v, -6); });
}

int ConfirmBlockRotate(EditingWindow* w, const BlockRotateFields& f) {
    BlockTransformState& t = w->BlockTransform;
    // The old rotation and scale must be read before StoreValue overwrites them, because the
    // carried block is transformed by the difference and not by the new totals.
    const double oldRotation = BlockTransformRotation(w);
    double oldScale = BlockTransformScale(w);
    // A scale of 0 stands for 1, which also keeps the division below defined.
    if (oldScale == 0.0) oldScale = 1.0;

    Cell rotation = ValueCellOf(t.BlockRotation);
    Cell scale = ValueCellOf(t.BlockScale);
    int unit = f.rotationUnit.selection;
    if (unit < 0) unit = kAngleUnitTurns;
    ReadAngleText(f.rotation.c_str(), unit, &rotation, 1);
    ReadLengthText(w, f.scale.c_str(), kNoUnitCombo, &scale);
    StoreValue(&t.BlockRotation, rotation);
    StoreValue(&t.BlockScale, scale);

    const uint16_t flags = uint16_t((f.mirrorX ? 1 : 0) | (f.mirrorY ? 2 : 0) | (f.scaleXOnly ? 4 : 0) | (f.scaleYOnly ? 8 : 0));
    // The exclusive or keeps just the boxes that differ. Going from mirror X (1) to mirror Y (2)
    // gives 3: the first is undone and the second applied.
    const uint32_t changed = uint32_t(t.BlockTransformFlags ^ flags);
    t.BlockTransformFlags = flags;

    // Rotation changes by a difference, scale by a quotient: going from scale 2 to 3 passes on
    // 1.5. An unchanged transform gives 0, 1 and no flags, and the call is left out.
    const double turnChange = BlockTransformRotation(w) - oldRotation;
    const double scaleChange = BlockTransformScale(w) / oldScale;
    if (turnChange != 0.0 || scaleChange != 1.0 || changed != 0) ApplyGrabTransform(w, turnChange, scaleChange, changed);
    return 1;
}
