// The Edit Components dialog's rows and confirmation: see editcomponents.h.
#include "components/editcomponents.h"

#include <cmath>
#include <cstdio>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/undo.h"
#include "dialogs/fieldtext.h"
#include "components/listgeometry.h"
#include "core/componentfields.h"
#include "core/textmatch.h"

namespace {

// Turns a document's Components into rows of texts and writes the changed rows back.
// EditComponentRows and ConfirmEditComponents number the Components by the same walk, so their
// order in the document must not change between the two calls. Field texts are escaped on the way
// into a row and unescaped on the way back. In between, SetEditComponentCell replaces a text and
// sets the mark in column 0 that the confirmation looks for. The remaining functions pick icons,
// compare rows and move the cell cursor from row texts and numbers, without touching the document.
constexpr unsigned char kDegreeSign = 176;

// The record of field f of a Component: its header for f = 0, else the
// PinLabel of that number among the leading header records; null when
// missing.
Cell* FieldRecord(Cell* component, int f) {
    Cell* list = component->link;
    if (!list) return nullptr;
    Cell* header = NextMember(list);
    // The header must be the first member of the Component's own ring, and the PinLabels must
    // follow it without a gap: the search below ends at the first cell that is not a numbered
    // header record.
    if (header == list || header->tag != kTagHeaderRecord) return nullptr;
    if (f == 0) return header;
    for (Cell* m = NextMember(header); m != list && m->tag == kTagHeaderRecord && m->subType >= 1; m = NextMember(m))
        if (m->subType == f) return m;
    return nullptr;
}

std::string FieldText(Cell* component, int f) {
    char text[1024];
    GetComponentField(component, text, sizeof text, f, -1);
    return text;
}

std::string Shown(std::string text) {
    EscapeFieldText(text);
    return text;
}

std::string Unescaped(const std::string& text) {
    // UnescapeFieldText works in place on a C string, so it gets a writable copy with its own
    // terminator.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    UnescapeFieldText(copy.data());
    return copy.data();
}

// Stores field f's text: the header's name, or the PinLabel's text (a new
// PinLabel in number order when missing). Answers the record.
Cell* StoreField(Cell* component, int f, const std::string& text, bool* added) {
    Cell* record = FieldRecord(component, f);
    *added = false;
    // The header must exist here; both callers check that first. Its chain also carries cells such
    // as the rotation, so just the text is dropped and the new one goes behind the cell
    // DropChainText answers. An empty name stores no text.
    if (f == 0) {
        Cell* last = DropChainText(record);
        if (!text.empty()) StoreCellText(last, text.c_str());
        return record;
    }
    if (!record) {
        Cell* header = FieldRecord(component, 0);
        // The new record goes before the first PinLabel whose number is not below f, or behind the
        // last one: with P1, P2 and P5 present, P3 lands before P5. This keeps the run of header
        // records that FieldRecord walks.
        Cell* place = NextMember(header);
        while (place->tag == kTagHeaderRecord && place->subType >= 1 && place->subType < f) place = NextMember(place);
        // The field number goes into the second byte of the tag word, which is read back as
        // subType.
        record = AllocTaggedCell(kTagHeaderRecord | (uint32_t(f) << 8));
        if (!record) return nullptr;
        ListInsertBefore(record, place);
        *added = true;
    }
    // Unlike the header's, a PinLabel's chain is replaced as a whole.
    FreeChain(record);
    StoreCellText(record, text.c_str());
    return record;
}

}  // namespace

int SetComponentFieldText(Cell* component, int field, const std::string& text) {
    if (!component || field < 0 || field > 9 || !FieldRecord(component, 0)) return 0;
    bool added = false;
    return StoreField(component, field, text, &added) != nullptr;
}

std::vector<EditComponentRow> EditComponentRows(Cell* document) {
    std::vector<EditComponentRow> rows;
    if (!document) return rows;
    int index = 0;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        // Other items take no number, so index counts Components alone, as it does in
        // ConfirmEditComponents.
        if (ItemKind(m) != kItemComponent) continue;
        EditComponentRow row{index++, {}, {}};
        ComponentCells c;
        IndexComponentCells(&c, m);
        row.cell[0] = std::to_string(row.index + 1);
        // Rotation is stored in turns: .25 is shown as 90 degrees. A missing cell counts as 0.
        double degrees = c.rotation && !IsZeroCell(c.rotation) ? GetCellValue(c.rotation) * 360 : 0;
        char rotation[64];
        FormatReal(rotation, sizeof rotation, degrees, 0);
        row.cell[kEditColumnRotation] = std::string(rotation) + char(kDegreeSign);
        // The low four bits are shown as two digits from 0 to 3, the upper pair first: a value of
        // 6 (binary 0110) gives "12".
        row.cell[kEditColumnFlags] = std::to_string((m->value >> 2) & 3) + std::to_string(m->value & 3);
        for (int f = 0; f <= 9; f++) row.cell[kEditColumnName + f] = Shown(FieldText(m, f));
        // This copy lets the confirmation tell an edited rotation or Flags cell from an untouched
        // one by its text.
        for (int i = 0; i < kEditComponentColumns; i++) row.shown[i] = row.cell[i];
        rows.push_back(row);
    }
    return rows;
}

int SetEditComponentCell(EditComponentRow* row, int column, const std::string& text) {
    if (!row || column <= 0 || column >= kEditComponentColumns || row->cell[column] == text) return 0;
    row->cell[column] = text;
    // The test keeps the mark single however often the row is edited. Typing the old text back
    // does not remove it.
    if (!IsEditComponentRowChanged(*row)) row->cell[0] += "*";
    return 1;
}

bool IsEditComponentRowChanged(const EditComponentRow& row) {
    return !row.cell[0].empty() && row.cell[0].back() == '*';
}

int ConfirmEditComponents(Cell* document, const std::vector<EditComponentRow>& rows) {
    if (!document) return 0;
    // k counts the undo records and also numbers them for UndoJoinAt, which joins them into one
    // step.
    int k = 0;
    int index = 0;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        int i = index++;
        // A Component beyond the number of rows has nothing to take over.
        if (i >= int(rows.size())) break;
        const EditComponentRow* row = nullptr;
        // Rows are found by their index and not by their place in the vector, so the caller may
        // pass them in sorted order.
        for (const EditComponentRow& r : rows)
            if (r.index == i) row = &r;
        if (!row || !IsEditComponentRowChanged(*row)) continue;
        Cell* header = FieldRecord(m, 0);
        if (!header) continue;
        // The Flags and the rotation, journalled in the confirmation's step:
        // the Component's tag word and the header's cells.
        const std::string& flagsText = row->cell[kEditColumnFlags];
        const bool flagsChanged = flagsText != row->shown[kEditColumnFlags];
        // Texts are compared because the cell shows whole degrees: an untouched angle of 22.5
        // degrees keeps its fraction and is not overwritten by the rounded one.
        const bool rotationChanged = row->cell[kEditColumnRotation] != row->shown[kEditColumnRotation];
        if (flagsChanged) {
            uint32_t h = ParseHex(flagsText.c_str());
            JournalModified(document, m, UndoJoinAt(k++));
            // Read as hexadecimal, the first digit sits in bits 4 and 5 and moves down to bits 2
            // and 3, while the second stays in bits 0 and 1: "12" is 0x12, giving 4 | 2 = 6.
            m->value = uint16_t((m->value & ~0xFu) | (((h >> 2) | (h & 3)) & 0xFu));
        }
        if (rotationChanged) {
            JournalModified(document, header, UndoJoinAt(k++));
            ComponentCells c;
            IndexComponentCells(&c, m);
            double turns = ParseReal(row->cell[kEditColumnRotation].c_str()) / 360.0;
            if (c.rotation && !IsZeroCell(c.rotation)) c.rotation->a.d = turns;
            else ChainAppendValue(header, kCompRotation, 6, WordOf(turns), CellWord{});
        }
        // The name and the parameters.
        unsigned mask = 0;
        for (int f = 0; f <= 9; f++) {
            std::string text = Unescaped(row->cell[kEditColumnName + f]);
            Cell* record = FieldRecord(m, f);
            // A missing parameter whose cell is empty is skipped, so no empty PinLabel is made.
            if (record ? text == FieldText(m, f) : text.empty()) continue;
            // An existing record is journalled before it changes. For the name this is skipped
            // when the rotation has already journalled the same header.
            if (record && !(f == 0 && rotationChanged)) JournalModified(document, record, UndoJoinAt(k++));
            bool added;
            Cell* stored = StoreField(m, f, text, &added);
            // A new record can be journalled only after StoreField has made it and put it in the
            // list.
            if (added && stored) JournalAdded(document, stored, UndoJoinAt(k++));
            mask |= 1u << f;
        }
        if (!mask) continue;
        for (Cell* item = NextMember(m->link); item != m->link; item = NextMember(item)) {
            if (ItemKind(item) != kItemText) continue;
            char text[16];
            CopyCellText(text, sizeof text, FindSubCell(item, kCodeText));
            // A Text with the data "&3" shows field 3, so its length depends on that field's text.
            // It is measured again when bit 3 of the mask is set; other Texts are left alone.
            if (text[0] != '&' || text[1] < '0' || text[1] > '9' || !(mask & (1u << (text[1] - '0')))) continue;
            JournalModified(document, item, UndoJoinAt(k++));
            MeasureTextLength(item);
        }
        // The move waits for a second pass, because relinking the Component now would disturb the
        // walk and the numbering the rows depend on.
        m->tag |= kItemMarkGrabbed;
    }
    if (k > 0) {
        for (Cell* m = NextMember(document); m != document;) {
            // The next member is taken before the move, which changes m's links. The mark is
            // cleared first, so a Component that lands further on is not moved again when the walk
            // reaches it.
            Cell* next = NextMember(m);
            if (m->tag == (kItemComponent | kItemMarkGrabbed)) {
                m->tag = kItemComponent;
                InsertComponentSorted(document, m);
            }
            m = next;
        }
    }
    return k;
}

// ---- The list: icons, order and the cell cursor

const char* const kEditComponentIconCodes[kEditComponentIconCount] = {
    "AHD", "BOX", "BUS", "DIM", "DTD", "GND", "PWR", "SIG", "TTL", "NCH", "NPN", "PCH", "PNP", "C",
    "D",   "F",   "H",   "J",   "L",   "P",   "Q",   "R",   "T",   "U",   "V",   "X",   "Z"};

int EditComponentIconIndex(const EditComponentRow& row) {
    const std::string& reference = row.cell[kEditColumnName + 1];
    const std::string& name = row.cell[kEditColumnName];
    std::string code = reference.substr(0, 1);
    if (code == "Q") {
        std::string text;
        // The separator after each field stops a pattern from matching across two of them, such as
        // "N" at the end of one and "PN" at the start of the next.
        for (int f = 0; f <= 9; f++) text += row.cell[kEditColumnName + f] + char(3);
        static const struct { const char* pattern; const char* code; } kTransistors[] = {
            {"*NPN*", "NPN"}, {"*PNP*", "PNP"}, {"*PCH*", "PCH"}, {"*NCH*", "NCH"},
            {"*GDS*", "NCH"}, {"*SDG*", "NCH"}, {"*GSD*", "NCH"}, {"*SGD*", "NCH"}};
        // The first match wins, so a named kind goes before a pin order: a text with both "PCH"
        // and "GDS" gives PCH. Without a match the code stays "Q", which has its own icon.
        for (const auto& t : kTransistors)
            if (WildcardMatch(text.c_str(), t.pattern) == 0) {
                code = t.code;
                break;
            }
    }
    if (reference.empty() && name.size() >= 2 && name[0] == '$' && name[1] == '$') {
        // Up to three letters are compared as a whole: "$$C" finds "C", but "$$CAP" finds no icon.
        code = name.substr(2, 3);
        for (char& c : code) c = char(FoldCase(c));
    }
    for (int i = 0; i < kEditComponentIconCount; i++)
        if (code == kEditComponentIconCodes[i]) return i;
    return kEditComponentNoIcon;
}

int CompareEditComponentRows(const EditComponentRow& a, const EditComponentRow& b, int column, int descending) {
    if (column < 0 || column >= kEditComponentColumns) return 0;
    const ListCompareKind kind = column == 0 || column == kEditColumnRotation ? kCompareNumbers
                                 : column == kEditColumnName + 1            ? kCompareReferenceIds
                                                                            : kCompareNaturally;
    return CompareListCellTexts(a.cell[column].substr(0, 31), b.cell[column].substr(0, 31), kind, descending);
}

void VisibleEditColumns(const int* widths, int count, int scroll, int clientWidth, int* first, int* last) {
    int f = -1, l = -1, left = -scroll;
    for (int c = 0; c < count; c++) {
        const int right = left + widths[c];
        // With widths 40, 100 and 80, a scroll of 50 and a client width of 150, column 1 starts at
        // -10 and column 2 at 90, so first is 2. Column 2 ends at 170, which leaves last at 1
        // until it is raised to 2 below.
        if (f < 0 && left >= 0) f = c;
        if (right - 4 <= clientWidth) l = c;
        left = right;
    }
    if (f < 1) f = f < 0 ? count - 1 : 1;
    if (l < f) l = f;
    *first = f;
    *last = l;
}

int EditColumnAt(const int* widths, int count, int x) {
    if (count < 2) return -1;
    // Starting with both widths gives column 0's area to column 1. With widths 40, 100 and 80, x =
    // 140 is still column 1, 141 is column 2 and 221 is past the end.
    int right = widths[0] + widths[1];
    for (int c = 1; c < count; c++) {
        if (x <= right) return c;
        if (c + 1 < count) right += widths[c + 1];
    }
    return -1;
}

int MoveEditCell(EditCellKey key, int rows, int first, int last, int* row, int* column) {
    // The move is made on copies, so an early return leaves the caller's cell as it was.
    int r = *row, c = *column;
    switch (key) {
    case kCellUp:   // a row up; none above row 0
        if (r <= 0) return 0;
        r--;
        break;
    case kCellDown:   // a row down; none below the last
        if (r + 1 >= rows) return 0;
        r++;
        break;
    case kCellLeft:   // a column left; from the first visible one to the last of the row above
        if (c == first) {
            if (r <= 0) return 0;
            r--;
            c = last;
        } else {
            c--;
        }
        break;
    case kCellRight:   // a column right; from the last visible one to the first of the row below
        if (c == last) {
            if (r + 1 >= rows) return 0;
            r++;
            c = first;
        } else {
            c++;
        }
        break;
    default: return 0;
    }
    if (c == 0 && r != 0) c = first;
    *row = r;
    *column = c;
    return 1;
}
