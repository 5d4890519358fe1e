// Units look-ups over a DataFile's Units record and a window's units table.
// The record's name cells hold the name in the bytes of their two data
// words; a name fills them at most, so it is read with that bound.
#include "core/units.h"

#include <algorithm>
#include <cstring>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"

namespace {

constexpr uint8_t kTagUnitFactor = 3;   // a ValueCell: the factor, units per inch
constexpr uint8_t kTagUnitName = 15;    // the name in the data words
constexpr int kNameBytes = int(sizeof(CellWord) * 2);

// The name of a name cell, NUL-terminated in `name` (kNameBytes + 1 bytes).
void ReadUnitName(const Cell* cell, char* name) {
    const char* bytes = reinterpret_cast<const char*>(&cell->a);
    int length = 0;
    while (length < kNameBytes && bytes[length]) length++;
    std::memcpy(name, bytes, size_t(length));
    name[length] = 0;
}

// Finds the named unit in a Units record: its factor cell (null when the
// name cell has none before it) and name cell. False when not there.
bool FindUnit(Cell* record, const char* name, const Cell** factorCell, const Cell** nameCell) {
    const Cell* lastFactor = nullptr;
    char stored[kNameBytes + 1];
    for (const Cell* cell = record ? record->link : nullptr; cell; cell = cell->link) {
        if (cell->tag == kTagUnitFactor) {
            lastFactor = cell;
        } else if (cell->tag == kTagUnitName) {
            ReadUnitName(cell, stored);
            if (std::strcmp(stored, name) == 0) {
                *factorCell = lastFactor;
                *nameCell = cell;
                return true;
            }
        }
    }
    return false;
}

Cell* UnitsRecordOf(Cell* document) {
    Cell* head = document->tag == kTagDataFileNode ? document->link : document;
    return head ? FindHeaderRecord(head, kHeaderKeyUnits) : nullptr;
}

void SetEntry(UnitEntry* entry, double factor, const char* name) {
    entry->factor = factor;
    size_t length = std::strlen(name);
    if (length > sizeof entry->name - 1) length = sizeof entry->name - 1;
    std::memcpy(entry->name, name, length);
    entry->name[length] = 0;
}

}  // namespace

int GetUnitFactor(Cell* holder, const char* name, double* factor) {
    if (factor) *factor = 1.0;
    if (!holder || !name || !*name) return 0;
    if (holder->tag == 0) {
        EditingWindow* window = WindowOfRingMember(holder);
        for (int index = 0; index < kUnitCount; index++) {
            const UnitEntry& entry = window->UnitsTable[index];
            if (std::strncmp(entry.name, name, sizeof entry.name) == 0 && std::strlen(name) < sizeof entry.name) {
                if (factor) *factor = entry.factor;
                return index;
            }
        }
        return 0;
    }
    const Cell* factorCell = nullptr;
    const Cell* nameCell = nullptr;
    if (!FindUnit(UnitsRecordOf(holder), name, &factorCell, &nameCell)) return 0;
    if (factor && factorCell) *factor = GetCellValue(factorCell);
    return nameCell->value & 0x0F;
}

int GetUnitIndex(Cell* head, const char* name) {
    if (!head || !name || !*name) return 0;
    const Cell* factorCell = nullptr;
    const Cell* nameCell = nullptr;
    if (!FindUnit(UnitsRecordOf(head), name, &factorCell, &nameCell)) return 0;
    return nameCell->value & 0x0F;
}

int LoadUnitsTable(EditingWindow* window) {
    if (!window) return 0;
    for (UnitEntry& entry : window->UnitsTable) SetEntry(&entry, 1.0, "");
    SetEntry(&window->UnitsTable[0], 1.0, "\"");
    SetEntry(&window->UnitsTable[1], 25.4, "mm");
    window->UnitDecimals = kDefaultUnitDecimals;
    Cell* record = window->ActiveDataFile ? FindHeaderRecord(window->ActiveDataFile, kHeaderKeyUnits) : nullptr;
    if (!record) return 0;
    char name[kNameBytes + 1];
    for (const Cell* cell = record->link; cell; cell = cell->link) {
        UnitEntry& entry = window->UnitsTable[cell->value & 0x0F];
        if (cell->tag == kTagUnitFactor) {
            entry.factor = GetCellValue(cell);
            // A ratio's precision marks the ratio and counts no decimals:
            // new values take these decimals, and that precision on them
            // would read them as ratios.
            if ((cell->value & 0x0F) == 0) window->UnitDecimals = std::min(ValuePrecision(cell), kRatioPrecision - 1);
        } else if (cell->tag == kTagUnitName) {
            ReadUnitName(cell, name);
            SetEntry(&entry, entry.factor, name);
        }
    }
    window->UnitsTable[0].factor = 1.0;
    return 1;
}
