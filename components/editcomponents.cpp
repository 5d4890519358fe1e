// The Edit Components dialog's rows and confirmation: see editcomponents.h.
#include "components/editcomponents.h"

#include <cmath>
#include <cstdio>

#include "core/datafile.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/undo.h"
#include "dialogs/fieldtext.h"
#include "core/componentfields.h"

namespace {

constexpr unsigned char kDegreeSign = 176;

// The record of field f of a Component: its header for f = 0, else the
// PinLabel of that number among the leading header records; null when
// missing.
Cell* FieldRecord(Cell* component, int f) {
    Cell* list = component->link;
    if (!list) return nullptr;
    Cell* header = NextMember(list);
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
    if (f == 0) {
        Cell* last = DropChainText(record);
        if (!text.empty()) StoreCellText(last, text.c_str());
        return record;
    }
    if (!record) {
        Cell* header = FieldRecord(component, 0);
        Cell* place = NextMember(header);
        while (place->tag == kTagHeaderRecord && place->subType >= 1 && place->subType < f) place = NextMember(place);
        record = AllocTaggedCell(kTagHeaderRecord | (uint32_t(f) << 8));
        if (!record) return nullptr;
        ListInsertBefore(record, place);
        *added = true;
    }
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
        if (ItemKind(m) != kItemComponent) continue;
        EditComponentRow row{index++, {}, {}};
        ComponentCells c;
        IndexComponentCells(&c, m);
        row.cell[0] = std::to_string(row.index + 1);
        double degrees = c.rotation && !IsZeroCell(c.rotation) ? GetCellValue(c.rotation) * 360 : 0;
        char rotation[64];
        FormatReal(rotation, sizeof rotation, degrees, 0);
        row.cell[kEditColumnRotation] = std::string(rotation) + char(kDegreeSign);
        row.cell[kEditColumnFlags] = std::to_string((m->value >> 2) & 3) + std::to_string(m->value & 3);
        for (int f = 0; f <= 9; f++) row.cell[kEditColumnName + f] = Shown(FieldText(m, f));
        for (int i = 0; i < kEditComponentColumns; i++) row.shown[i] = row.cell[i];
        rows.push_back(row);
    }
    return rows;
}

int SetEditComponentCell(EditComponentRow* row, int column, const std::string& text) {
    if (!row || column <= 0 || column >= kEditComponentColumns || row->cell[column] == text) return 0;
    row->cell[column] = text;
    if (!IsEditComponentRowChanged(*row)) row->cell[0] += "*";
    return 1;
}

bool IsEditComponentRowChanged(const EditComponentRow& row) {
    return !row.cell[0].empty() && row.cell[0].back() == '*';
}

int ConfirmEditComponents(Cell* document, const std::vector<EditComponentRow>& rows) {
    if (!document) return 0;
    int k = 0;
    int index = 0;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        int i = index++;
        if (i >= int(rows.size())) break;
        const EditComponentRow* row = nullptr;
        for (const EditComponentRow& r : rows)
            if (r.index == i) row = &r;
        if (!row || !IsEditComponentRowChanged(*row)) continue;
        Cell* header = FieldRecord(m, 0);
        if (!header) continue;
        // The Flags and the rotation, journalled in the confirmation's step:
        // the Component's tag word and the header's cells.
        const std::string& flagsText = row->cell[kEditColumnFlags];
        const bool flagsChanged = flagsText != row->shown[kEditColumnFlags];
        const bool rotationChanged = row->cell[kEditColumnRotation] != row->shown[kEditColumnRotation];
        if (flagsChanged) {
            uint32_t h = ParseHex(flagsText.c_str());
            JournalModified(document, m, UndoJoinAt(k++));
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
            if (record ? text == FieldText(m, f) : text.empty()) continue;
            if (record && !(f == 0 && rotationChanged)) JournalModified(document, record, UndoJoinAt(k++));
            bool added;
            Cell* stored = StoreField(m, f, text, &added);
            if (added && stored) JournalAdded(document, stored, UndoJoinAt(k++));
            mask |= 1u << f;
        }
        if (!mask) continue;
        for (Cell* item = NextMember(m->link); item != m->link; item = NextMember(item)) {
            if (ItemKind(item) != kItemText) continue;
            char text[16];
            CopyCellText(text, sizeof text, FindSubCell(item, kCodeText));
            if (text[0] != '&' || text[1] < '0' || text[1] > '9' || !(mask & (1u << (text[1] - '0')))) continue;
            JournalModified(document, item, UndoJoinAt(k++));
            MeasureTextLength(item);
        }
        m->tag |= kItemMarkGrabbed;
    }
    if (k > 0) {
        for (Cell* m = NextMember(document); m != document;) {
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
