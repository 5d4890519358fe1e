// The layer table and its application to a document (layersetup.h).
#include "dialogs/layersetup.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/undo.h"
#include "dialogs/fillers.h"
#include "platform/messagebox.h"

// Turns a document's layer records into rows of text, edits those rows, and rebuilds the records
// from them. The row commands change the vector or a single string and leave the document alone;
// PlotLayerSetup then releases the old records, makes new ones in row order and renumbers the
// items. The two halves are tied by `seq`, the old layer number used as lookup key, so it has to
// stay unchanged however rows are moved or renamed. A name's index in the type table is the low
// three bits of a layer's type; bit 3 means the bottom side.
const char* const kLayerTypeNames[8] = {"Silk", "Mask", "Copper", "Plane", "Symbols", "Paste", "Schematic", "Drawing"};

namespace {

constexpr const char* kErrorCaption = "Setup Layers Error";
constexpr uint16_t kLastNumberedLayer = 0xFFF0;   // layers from here on are special
constexpr int kInsertBelow = 0xFFF8;
constexpr uint8_t kGerberLayerTag = 2;
constexpr uint8_t kGerberDroppedTag = 15;
constexpr int kMaxDepth = 64;

std::string Hex8(uint32_t value) {
    char text[16];
    FormatHex(text, sizeof text, value, 8);
    return text;
}

int SeqNumber(const std::string& seq) {
    // Text without a leading number reads as 0, and the result is held to 0 to 65535, so "70000"
    // gives 65535.
    long n = std::strtol(seq.c_str(), nullptr, 10);
    return n < 0 ? 0 : n > 0xFFFF ? 0xFFFF : int(n);
}

// Items of the ring (components entered) moved to their new layers.
void RenumberRing(Cell* ring, const std::map<int, int>& numbers, int deleted, int* moved, int depth) {
    // The document's own ring is depth 0; rings nested more than 64 deep are left as they are,
    // which bounds the recursion.
    if (depth > kMaxDepth) return;
    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        if (kind == kItemComponent) {
            if (m->link) RenumberRing(m->link, numbers, deleted, moved, depth + 1);
            continue;
        }
        if (kind != kItemLine && kind != kItemArc && kind != kItemSpiral && kind != kItemPad && kind != kItemText &&
            kind != kItemPixelArray)
            continue;
        // Layer zero keeps its number without a lookup, so its items never count as moved.
        if (m->tag == kTagHeaderRecord || m->value == 0) continue;
        // One lookup per item by its old number. With 2 and 3 swapped, an item on 2 becomes 3 and
        // is not taken for an old 3 afterwards, as it would be when replacing layer by layer.
        auto it = numbers.find(m->value);
        if (it != numbers.end()) {
            m->value = uint16_t(it->second);
        } else {
            m->value = uint16_t(deleted);
            (*moved)++;
        }
    }
}

}  // namespace

std::vector<LayerRow> ReadLayerRows(Cell* head) {
    std::vector<LayerRow> rows;
    Cell* layer = head ? FindHeaderRecord(head, kHeaderKeyLayer) : nullptr;
    // Relies on the layer records standing next to each other in the ring: the walk ends at the
    // first record with another key.
    for (; layer && layer != head && CellKey(layer) == kHeaderKeyLayer; layer = NextMember(layer)) {
        LayerRow row;
        row.seq = std::to_string(layer->value);
        LayerNameOf(layer, row.name);
        const Cell* screen = FindSubCell(layer, kLayerCodeScreen);
        const Cell* print = FindSubCell(layer, kLayerCodePrint);
        uint8_t type = screen ? screen->subType : 0;
        uint32_t screenColour = screen ? screen->a.u32[0] : 0xFFFFFFFFu;
        row.type = kLayerTypeNames[type & 7];
        row.side = (type & 8) ? "Bottom" : "Top";
        row.screen = Hex8(screenColour);
        // Without a print cell the low 24 bits of the screen colour are inverted: 00FF0000 gives
        // 0000FFFF. The top byte passes through, so a hidden 01FF0000 gives 0100FFFF.
        row.print = Hex8(print ? print->a.u32[0] : screenColour ^ 0xFFFFFFu);
        rows.push_back(row);
    }
    return rows;
}

int InsertLayerRow(Cell* head, std::vector<LayerRow>& rows, int index) {
    int largest = -1;
    for (const LayerRow& row : rows) {
        int n = SeqNumber(row.seq);
        if (n < kInsertBelow && n > largest) largest = n;
    }
    // A deleted row's record stays in the document until the table is applied. Reusing its number
    // would make PlotLayerSetup move the deleted layer's items to the new row.
    Cell* layer = head ? FindHeaderRecord(head, kHeaderKeyLayer) : nullptr;
    for (; layer && layer != head && CellKey(layer) == kHeaderKeyLayer; layer = NextMember(layer))
        if (layer->value < kInsertBelow && layer->value > largest) largest = layer->value;
    int n = largest + 1;
    char name[64];
    OutCursor out = OutCursorOf(name, sizeof name);
    AppendOrdinalWord(out, n, 1);
    AppendText(out, " Layer");
    // The lower bound comes first, so an empty table ends with index 0 and the insert stays within
    // the vector.
    if (index <= 0) index = 1;
    if (index > int(rows.size())) index = int(rows.size());
    rows.insert(rows.begin() + index, LayerRow{std::to_string(n), name, "Drawing", "Top", "00FFFFFF", "00000000"});
    return index;
}

int DeleteLayerRow(std::vector<LayerRow>& rows, int index, void* owner) {
    if (index == 0) {
        ShowMessageBox(owner, "Layer zero cannot be deleted.\n\nPlease select a different layer.", kErrorCaption,
                       kMessageBoxOk);
        return 0;
    }
    if (index < 0 || index >= int(rows.size())) return 0;
    // The document's items are untouched here; PlotLayerSetup later finds no row for their number
    // and moves them to the deleted-elements layer.
    rows.erase(rows.begin() + index);
    return 1;
}

int DropLayerRow(std::vector<LayerRow>& rows, int from, int target) {
    int count = int(rows.size());
    if (from <= 0 || from >= count || target < 0 || target >= count || target == from) return 0;
    LayerRow row = rows[size_t(from)];
    // Erasing a row above the target shifts the target up by one. Dragging 5 onto 2 inserts at 3;
    // dragging 2 onto 5 leaves the target at 4 and inserts at 5.
    int to = target < from ? target + 1 : target;
    rows.erase(rows.begin() + from);
    rows.insert(rows.begin() + to, row);
    return 1;
}

// For column 2 the word goes 0x02, 0x12, 0x02; a click on column 3 then gives 0x03, with the
// direction bit clear.
int NextLayerSortWord(int word, int column) { return (word & 0x0F) == column ? word ^ 0x10 : column; }

uint32_t LayerSwatchColour(const std::string& cell, bool print) {
    uint32_t word = ParseHex(cell.c_str());
    uint32_t rgb = (print ? ~word : word) & 0xFFFFFF;
    // Any non-zero top byte counts as hidden, not just 01.
    return word > 0xFFFFFF ? rgb | kLayerSwatchHidden : rgb;
}

std::string LayerColourDigits(const std::string& cell) { return cell.size() > 6 ? cell.substr(cell.size() - 6) : cell; }

// With c = 7 the centres are 46, 54, 64, 72, 82 and 90: `k & 6` adds 0, 2 or 4 by pair.
int LayerColourDigitCentre(int c, int k) { return 2 * c + 32 + k * (c + 1) + (k & 6); }

void FlipLayerSide(LayerRow& row) { row.side = !row.side.empty() && row.side[0] == 'T' ? "Bottom" : "Top"; }

void FlipLayerColour(std::string& colour) {
    if (colour.size() < 2) colour.resize(2, '0');
    colour[0] = '0';
    // The low bit of the character code decides: '1' becomes '0', while '2' or 'F' becomes '1'.
    colour[1] = (colour[1] == '0') ? '1' : (colour[1] & 1) ? '0' : '1';
}

// Compares each row with the later ones, ignoring case. A name on rows 1, 2 and 3 is asked about
// twice, for row 1 and again for row 2.
int CheckLayerRowNames(const std::vector<LayerRow>& rows, void* owner) {
    for (size_t i = 0; i < rows.size(); i++) {
        for (size_t j = i + 1; j < rows.size(); j++) {
            if (!EqualNoCase(rows[i].name, rows[j].name)) continue;
            std::string quoted = "\"" + rows[i].name + "\"";
            if (i == 0) {
                std::string text = "The name " + quoted +
                                   " specified for layer zero cannot be replicated onto\nmultiple target layers.\n\n"
                                   "Please enter a different layer name.";
                ShowMessageBox(owner, text.c_str(), kErrorCaption, kMessageBoxOk);
                return 0;
            }
            std::string text = "The name " + quoted +
                               " appears on more than one layer.\n\nSelecting [YES] will result in the merging of "
                               "data from\nmultiple source layers into a single target layer.\n\nARE YOU SURE?";
            if (ShowMessageBox(owner, text.c_str(), "Setup Layers Warning", kMessageBoxYesNoCancel) != kMessageAnswerYes)
                return 0;
            break;   // asked once for this row
        }
    }
    return 1;
}

int PlotLayerSetup(EditingWindow* window, const std::vector<LayerRow>& rows, void* owner, int* moved) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    int movedCount = 0;
    if (moved) *moved = 0;
    if (!head) return 0;
    // The released record cannot be stepped on from, so each turn searches from the head again.
    for (Cell* r = FindHeaderRecord(head, kHeaderKeyLayer); r && r != head && CellKey(r) == kHeaderKeyLayer;
         r = FindHeaderRecord(head, kHeaderKeyLayer))
        ReleaseCellTree(r);
    GetLayerByName(nullptr, 0, 0, 0, nullptr);

    std::map<int, int> numbers;   // old number -> new number
    int highest = -1;
    for (size_t i = 0; i < rows.size(); i++) {
        const LayerRow& row = rows[i];
        uint8_t type = 0;
        // A type text that matches no name exactly leaves type 0, Silk.
        for (uint8_t t = 0; t < 8; t++)
            if (row.type == kLayerTypeNames[t]) type = t;
        if (!row.side.empty() && row.side[0] == 'B') type |= 8;
        uint32_t screen = ParseHex(row.screen.c_str());
        uint32_t print = ParseHex(row.print.c_str());
        // The message does not stop the work: the mask brings the colour down to
        // kLayerColourHidden or less and the row is still applied.
        if (i == 0 && screen > kLayerColourHidden) {
            std::string text = "Layer zero (\"" + row.name + "\") is a reserved\nlayer and may not be disabled.";
            ShowMessageBox(owner, text.c_str(), kErrorCaption, kMessageBoxOk);
            screen &= kLayerColourHidden;
        }
        Cell* record = GetLayerByName(head, type, screen, print, row.name.c_str());
        // A row without a record leaves its old number out of the map, so its items are treated as
        // being off a deleted layer.
        if (!record) continue;
        numbers[SeqNumber(row.seq)] = record->value;
        // Special numbers stay out of the maximum: 0xFFFF + 1 would be cut to 0 in 16 bits and put
        // the leftover items on layer zero.
        if (record->value < kLastNumberedLayer && int(record->value) > highest) highest = record->value;
    }
    int deleted = highest + 1;
    RenumberRing(head, numbers, deleted, &movedCount, 0);

    Cell* gerber = FindHeaderRecord(head, kHeaderKeyGerberFile);
    // The lookup takes the low 16 bits, but the whole field is overwritten with the new number. A
    // reference to a deleted layer stays in the chain under another tag.
    for (Cell* c = gerber ? gerber->link : nullptr; c; c = c->link) {
        if (c->tag != kGerberLayerTag) continue;
        auto it = numbers.find(int(c->a.u32[0] & 0xFFFF));
        if (it != numbers.end()) {
            c->a.u = uint64_t(it->second);
        } else {
            c->a.u = 0;
            c->tag = kGerberDroppedTag;
        }
    }
    // Items off deleted layers always get a layer record to be found on.
    if (movedCount && !FindLayer(head, uint16_t(deleted))) {
        Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyLayer, uint16_t(deleted));
        Cell* screen = record ? ChainAppendFields(record, kLayerCodeScreen, kLayerDrawing, 0, WordOfInt(0xFFFFFF), WordOfInt(-1)) : nullptr;
        Cell* print = screen ? ChainAppendValue(screen, kLayerCodePrint, 0, WordOfInt(0), WordOfInt(0)) : nullptr;
        if (print) StoreCellText(print, "Deleted elements");
    }
    GetLayerByName(nullptr, 0, 0, 0, nullptr);
    // The journal's records name the old layer numbers.
    PurgeUndoStack(head, 0);
    PurgeRedoStack(head, 0);
    DocumentChangeSerial++;
    if (moved) *moved = movedCount;
    return 1;
}

int ParseLayerPlacement(const char* text, LayerTablePlacement* p) {
    // Filled first and copied out at the end, so a failure halfway leaves *p as it was.
    LayerTablePlacement r{};
    int* fields[12] = {&r.rect[0], &r.rect[1], &r.rect[2], &r.rect[3], &r.scroll, &r.sort,
                       &r.widths[0], &r.widths[1], &r.widths[2], &r.widths[3], &r.widths[4], &r.widths[5]};
    const char* c = text ? text : "";
    for (int i = 0; i < 12; i++) {
        bool negative = *c == '-';
        if (negative) c++;
        if (*c < '0' || *c > '9') return 0;
        long long n = 0;
        while (*c >= '0' && *c <= '9') {
            // Digits past the ninth significant one are skipped, not added, so the value stays at
            // or below 999999999 and fits an int.
            if (n < 100000000) n = n * 10 + (*c - '0');
            c++;
        }
        *fields[i] = int(negative ? -n : n);
        if (i < 11) {
            // Tested before stepping, so the scan cannot run past the terminator.
            if (!*c) return 0;
            c++;   // exactly one separator, whatever it is
        }
    }
    *p = r;
    return 1;
}

std::string FormatLayerPlacement(const LayerTablePlacement& p) {
    // Twelve numbers of up to 11 characters, 11 separators and the terminator need 144 bytes at
    // most.
    char text[160];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d;%d,%d:%d,%d,%d,%d,%d,%d", p.rect[0], p.rect[1], p.rect[2], p.rect[3],
                  p.scroll, p.sort, p.widths[0], p.widths[1], p.widths[2], p.widths[3], p.widths[4], p.widths[5]);
    return text;
}

int LayerWidthsUnusable(const LayerTablePlacement& p) {
    int sum = 0;
    // Column 0 is left out: five widths of 4 make 20 and pass, however narrow the first column is.
    for (int i = 1; i < 6; i++) sum += p.widths[i];
    return sum < 20;
}
