// The layer, font, signal and pin tables of a document. Each table is the run
// of HeaderRecords of one key; layers and fonts are kept in number order by
// placing new records by number, signals and pins in name order by placing
// new records by name. Names are compared straight from their text cells, so
// no name is ever cut to a buffer's size.
#include "core/tables.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/layerlooks.h"
#include "core/textchain.h"

size_t TrimmedLength(const char* text, size_t length) {
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) length--;
    return length;
}

namespace {

using uchar = unsigned char;

size_t TrimmedLength(const char* text) { return ::TrimmedLength(text, std::strlen(text)); }

// A name given by a caller, trimmed.
struct Name {
    const char* text;
    size_t length;
};

Name NameOf(const char* text) { return Name{text, TrimmedLength(text)}; }

// Calls `visit` with each character of the record's name, trimmed; stops
// early when it answers false.
template <typename Visit>
void ForEachNameChar(const Cell* record, Visit visit) {
    const Cell* first = FirstTextCell(record);
    size_t count = 0;
    size_t kept = 0;
    for (const Cell* cell = first; cell && cell->tag == 0; cell = cell->link) {
        const char* chars = CellChars(cell);
        for (int i = 0; i < kCellTextSize && chars[i]; i++) {
            count++;
            if (chars[i] != ' ' && chars[i] != '\t') kept = count;
        }
    }
    size_t at = 0;
    for (const Cell* cell = first; cell && cell->tag == 0 && at < kept; cell = cell->link) {
        const char* chars = CellChars(cell);
        for (int i = 0; i < kCellTextSize && chars[i] && at < kept; i++, at++)
            if (!visit(uchar(chars[i]))) return;
    }
}

// Compares stored characters, blanks and tabs at their end dropped, with a
// given name as CompareName does.
int CompareTrimmed(const uchar* stored, size_t count, Name name, bool fold) {
    while (count > 0 && (stored[count - 1] == ' ' || stored[count - 1] == '\t')) count--;
    size_t common = count < name.length ? count : name.length;
    for (size_t at = 0; at < common; at++) {
        int c = stored[at];
        int given = uchar(name.text[at]);
        if (c != given && fold) {
            c = FoldCase(c);
            given = FoldCase(given);
        }
        if (c != given) return c < given ? -1 : 1;
    }
    return count == name.length ? 0 : count > name.length ? 1 : -1;
}

// CompareName for names of up to 64 characters: compared in place when the
// name is one text cell (nearly every name is), else copied once. Every
// look-up compares a name or two. False when the name is longer.
bool CompareShortName(const Cell* record, Name name, bool fold, int* order) {
    const Cell* first = FirstTextCell(record);
    if (first && !(first->link && first->link->tag == 0)) {
        const uchar* chars = reinterpret_cast<const uchar*>(CellChars(first));
        // Most compares of a look-up are decided without measuring the name:
        // names that differ in their first character are ordered by it
        // (unless trimming could leave the stored one empty), and a name
        // stored with just the given bytes, as a file names a record its
        // save wrote, is that name.
        int c = chars[0], given = name.length ? uchar(name.text[0]) : 0;
        if (fold) {
            c = FoldCase(c);
            given = FoldCase(given);
        }
        if (name.length && c != given && c != 0 && c != ' ' && c != '\t') {
            *order = c < given ? -1 : 1;
            return true;
        }
        if (name.length < size_t(kCellTextSize) && chars[name.length] == 0) {
            size_t same = 0;
            while (same < name.length && chars[same] == uchar(name.text[same])) same++;
            if (same == name.length) {
                *order = 0;
                return true;
            }
        }
        size_t count = 0;
        while (count < size_t(kCellTextSize) && chars[count]) count++;
        *order = CompareTrimmed(chars, count, name, fold);
        return true;
    }
    uchar stored[64];
    size_t count = 0;
    for (const Cell* cell = first; cell && cell->tag == 0; cell = cell->link) {
        const char* chars = CellChars(cell);
        for (int i = 0; i < kCellTextSize && chars[i]; i++) {
            if (count == sizeof stored) return false;
            stored[count++] = uchar(chars[i]);
        }
    }
    *order = CompareTrimmed(stored, count, name, fold);
    return true;
}

// Negative when the record's name sorts before the given one, 0 when they
// are equal, positive after; unsigned bytes, letters folded when asked.
int CompareName(const Cell* record, Name name, bool fold) {
    int order = 0;
    if (CompareShortName(record, name, fold, &order)) return order;
    size_t at = 0;
    ForEachNameChar(record, [&](int c) {
        if (at == name.length) {   // the stored name is the longer one
            order = 1;
            return false;
        }
        int given = uchar(name.text[at++]);
        if (fold) {
            c = FoldCase(c);
            given = FoldCase(given);
        }
        if (c != given) order = c < given ? -1 : 1;
        return order == 0;
    });
    if (order == 0 && at < name.length) order = -1;
    return order;
}

bool EqualFolded(const char* text, Name name) {
    return TrimmedLength(text) == name.length && EqualNoCase(text, name.text, name.length);
}

bool IsTableRecord(const Cell* cell, uint16_t key) {
    return cell->tag == kTagHeaderRecord && CellKey(cell) == key;
}

// The first member at or past the table's key: its first record, or the cell
// in front of which the table's first record would go.
Cell* TableStart(Cell* head, uint16_t key) {
    Cell* member = NextMember(head);
    while (member != head && member->tag == kTagHeaderRecord && CellKey(member) < key)
        member = NextMember(member);
    return member;
}

// The record of a numbered table with this number, or the cell in front of
// which it would go.
Cell* NumberPlace(Cell* head, uint16_t key, uint16_t number) {
    Cell* member = TableStart(head, key);
    while (IsTableRecord(member, key) && member->value < number) member = NextMember(member);
    return member;
}

Cell* FindNumbered(Cell* head, uint16_t key, uint16_t number) {
    if (!head) return nullptr;
    Cell* member = NumberPlace(head, key, number);
    return IsTableRecord(member, key) && member->value == number ? member : nullptr;
}

// Puts the cursors on this document, forgetting positions in another one.
void FollowDocument(TableCursors* cursors, Cell* head) {
    if (!cursors || cursors->dataFile == head) return;
    *cursors = TableCursors{};
    cursors->dataFile = head;
}

// The entry of the cursors' recent records that a name of a table goes to;
// null without cursors. A file names the same few layers and signals again
// and again, and one comparison with the entry then replaces a walk that
// compares several names.
Cell** RecentEntry(TableCursors* cursors, uint16_t key, Name name, bool fold) {
    if (!cursors) return nullptr;
    uint32_t hash = key;
    for (size_t i = 0; i < name.length; i++) {
        int c = uchar(name.text[i]);
        hash = hash * 31 + uint32_t(fold ? FoldCase(c) : c);
    }
    hash ^= hash >> 7;
    return &cursors->recent[hash % (sizeof cursors->recent / sizeof cursors->recent[0])];
}

// The record in the entry when it is one of the table's and carries the name.
Cell* RecentRecord(Cell** entry, uint16_t key, Name name, bool fold) {
    Cell* record = entry ? *entry : nullptr;
    return record && IsTableRecord(record, key) && CompareName(record, name, fold) == 0 ? record : nullptr;
}

void FreeDetached(Cell* record) {
    FreeChain(record);
    FreeCell(record);
}

// A detached record with this tag word whose chain is the name; null when the
// pool gives out.
Cell* NewNamedRecord(uint32_t tagWord, Name name) {
    Cell* record = AllocTaggedCell(tagWord);
    if (!record) return nullptr;
    if (!StoreCellText(record, std::string(name.text, name.length).c_str())) {
        FreeDetached(record);
        return nullptr;
    }
    return record;
}

// A new LayerRecord, detached; null when the pool gives out.
Cell* NewLayerRecord(uint16_t number, uint8_t type, uint32_t screenColour, uint32_t printColour,
                     Name name) {
    Cell* record = AllocTaggedCell(kHeaderKeyLayer | (uint32_t(number) << 16));
    if (!record) return nullptr;
    Cell* screen = ChainAppendFields(record, kLayerCodeScreen, type, 0, WordOfInt(screenColour),
                                     WordOfInt(-1));
    Cell* print = screen ? ChainAppendValue(screen, kLayerCodePrint, 0, WordOfInt(printColour),
                                            WordOfInt(0))
                         : nullptr;
    if (!print || !StoreCellText(print, std::string(name.text, name.length).c_str())) {
        FreeDetached(record);
        return nullptr;
    }
    return record;
}

void AddReference(Cell* record) {
    if (record->value < 0xFFFF) record->value++;   // a count that wrapped would read as unused
}

// The one walk of the signal and pin tables: the record of this name with
// one more reference, or a new one at its place in name order. Starts at the
// cursor when it holds a record of this table.
Cell* GetNamedRecord(Cell* head, uint16_t key, Name name, bool fold, Cell** cursor, Cell** recent) {
    if (Cell* known = RecentRecord(recent, key, name, fold)) {
        AddReference(known);
        *cursor = known;
        return known;
    }
    Cell* start = *cursor && IsTableRecord(*cursor, key) ? *cursor : TableStart(head, key);
    Cell* found = nullptr;
    Cell* place = start;   // the new record goes in front of it
    if (IsTableRecord(start, key)) {
        int order = CompareName(start, name, fold);
        if (order == 0) {
            found = start;
        } else if (order > 0) {
            // The name sorts before the start: walk back to a smaller record.
            Cell* member = PrevMember(start);
            for (; IsTableRecord(member, key); member = PrevMember(member)) {
                int back = CompareName(member, name, fold);
                if (back == 0) found = member;
                if (back <= 0) break;
                place = member;
            }
        } else {
            Cell* member = NextMember(start);
            int forward = 1;
            while (IsTableRecord(member, key) && (forward = CompareName(member, name, fold)) < 0)
                member = NextMember(member);
            if (IsTableRecord(member, key) && forward == 0) found = member;
            place = member;
        }
    }
    if (found) {
        AddReference(found);
    } else {
        found = NewNamedRecord(key | (1u << 16), name);
        if (!found) return nullptr;
        ListInsertBefore(found, place);
    }
    *cursor = found;
    if (recent) *recent = found;
    return found;
}

}  // namespace

// ---- Layers

Cell* FindLayer(Cell* head, uint16_t number) { return FindNumbered(head, kHeaderKeyLayer, number); }

std::vector<Cell*> LayerRecords(Cell* head) {
    std::vector<Cell*> layers;
    for (Cell* m = head ? NextMember(head) : nullptr; m && m != head && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == kHeaderKeyLayer) layers.push_back(m);
    return layers;
}

namespace {

// The key a cached layer keeps of the name it was found by (not empty).
// Names of another length or first letter differ, so their records are not
// compared; a layer renamed since keeps its old key, and is then at worst
// not served from the cache, never served for a name it no longer has: a
// key only decides which records are compared.
uint32_t LayerNameKey(Name name) { return uint32_t(name.length) << 8 | uint32_t(FoldCase(uchar(name.text[0]))); }

// Makes the record the cursors' cached layer, the one it replaces the
// latest of those before it.
void CacheLayerFound(TableCursors* cursors, Cell* record, uint32_t key) {
    Cell* pushed = cursors->layerNameCache;
    uint32_t pushedKey = cursors->layerNameKeys[0];
    cursors->layerNameCache = record;
    cursors->layerNameKeys[0] = key;
    for (size_t i = 0; i < std::size(cursors->layerNamesBefore); i++) {
        if (pushed == record) return;
        std::swap(cursors->layerNamesBefore[i], pushed);
        std::swap(cursors->layerNameKeys[i + 1], pushedKey);
    }
}

bool CachedLayerHasName(const Cell* cached, uint32_t cachedKey, uint32_t key, Name wanted) {
    return cached && cachedKey == key && IsTableRecord(cached, kHeaderKeyLayer) && CompareName(cached, wanted, true) == 0;
}

// The layer found by this name lately, when one of the cursors' cached
// layers still has it; null otherwise.
Cell* CachedLayerNamed(TableCursors* cursors, Name wanted) {
    uint32_t key = LayerNameKey(wanted);
    Cell* cached = cursors->layerNameCache;
    if (CachedLayerHasName(cached, cursors->layerNameKeys[0], key, wanted)) return cached;
    for (size_t i = 0; i < std::size(cursors->layerNamesBefore); i++) {
        Cell* before = cursors->layerNamesBefore[i];
        if (CachedLayerHasName(before, cursors->layerNameKeys[i + 1], key, wanted)) {
            CacheLayerFound(cursors, before, key);
            return before;
        }
    }
    return nullptr;
}

Cell* GetLayerByTrimmedName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour, Name wanted,
                            TableCursors* cursors) {
    if (wanted.length == 0) return nullptr;
    FollowDocument(cursors, head);
    if (Cell* cached = cursors ? CachedLayerNamed(cursors, wanted) : nullptr) return cached;
    Cell** recent = RecentEntry(cursors, kHeaderKeyLayer, wanted, true);
    if (Cell* known = RecentRecord(recent, kHeaderKeyLayer, wanted, true)) {
        CacheLayerFound(cursors, known, LayerNameKey(wanted));
        return known;
    }

    // Numbers are ascending, so the layer after the last numbered one is free.
    uint32_t next = 0;
    Cell* member = TableStart(head, kHeaderKeyLayer);
    for (; IsTableRecord(member, kHeaderKeyLayer); member = NextMember(member)) {
        if (CompareName(member, wanted, true) == 0) {
            if (cursors) {
                *recent = member;
                CacheLayerFound(cursors, member, LayerNameKey(wanted));
            }
            return member;
        }
        if (member->value != kRatnestLayer) next = uint32_t(member->value) + 1;
    }

    uint16_t number;
    if (EqualFolded("Ratnest", wanted)) {
        // Layer 0xFFFF is the rat-nest layer whatever it is called.
        if (Cell* ratnest = FindLayer(head, kRatnestLayer)) return ratnest;
        number = kRatnestLayer;
        type = kRatnestLayerType;
        screenColour = kRatnestScreenColour;
        printColour = kRatnestPrintColour;
    } else if (next < kRatnestLayer) {
        number = uint16_t(next);
    } else {
        // The highest number before the rat-nest is taken: the first gap.
        uint32_t free = 0;
        for (member = TableStart(head, kHeaderKeyLayer);
             IsTableRecord(member, kHeaderKeyLayer) && member->value <= free;
             member = NextMember(member))
            if (member->value == free) free++;
        if (free >= kRatnestLayer) return nullptr;
        number = uint16_t(free);
    }
    Cell* record = NewLayerRecord(number, type, screenColour, printColour, wanted);
    if (!record) return nullptr;
    ListInsertBefore(record, NumberPlace(head, kHeaderKeyLayer, number));
    return record;
}

}  // namespace

Cell* GetLayerByName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour,
                     const char* name, TableCursors* cursors) {
    return GetLayerByName(head, type, screenColour, printColour, name, name ? std::strlen(name) : 0, cursors);
}

Cell* GetLayerByName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour,
                     const char* name, size_t length, TableCursors* cursors) {
    if (!head) {
        if (cursors) cursors->layerNameCache = nullptr;
        return nullptr;
    }
    if (!name) return nullptr;
    return GetLayerByTrimmedName(head, type, screenColour, printColour, Name{name, TrimmedLength(name, length)},
                                 cursors);
}

Cell* FindLayerByExactName(Cell* head, const char* name) {
    if (!head || !name) return nullptr;
    Name wanted = NameOf(name);
    for (Cell* member = TableStart(head, kHeaderKeyLayer); IsTableRecord(member, kHeaderKeyLayer);
         member = NextMember(member))
        if (CompareName(member, wanted, false) == 0) return member;
    return nullptr;
}

const LayerLook kStandardLayers[kStandardLayerCount] = {
    {"Symbols", kLayerSymbols, 0x000000, 0xFFFFFF},
    {"Signals", kLayerSchematic, 0x0000AA, 0xFFFF55},
    {"Busses", kLayerDrawing, 0xAA0000, 0x55FFFF},
    {"Pin names", kLayerSymbols, 0x555555, 0xAAAAAA},
    {"Pin numbers", kLayerSymbols, 0x000000, 0xFFFFFF},
    {"Pin dots", kLayerSymbols, 0x555555, 0xAAAAAA},
    {"Top Silk", kLayerSilk, 0x000000, 0xFFFFFF},
    {"Bottom Silk", kLayerSilk | 8, 0x555555, 0xAAAAAA},
    {"Top Mask", kLayerMask, 0x00AA00, 0xFF55FF},
    {"Bottom Mask", kLayerMask | 8, 0x55FF55, 0xAA00AA},
    {"Top Copper", kLayerCopper, 0xAA0000, 0x55FFFF},
    {"Bottom Copper", kLayerCopper | 8, 0x0000AA, 0xFFFF55},
    {"Top Paste", kLayerPaste, 0x808080, 0x7F7F7F},
    {"Bottom Paste", kLayerPaste | 8, 0x404040, 0xBFBFBF},
};

const LayerLook* StandardLayerLook(const char* name) {
    if (!name) return nullptr;
    Name wanted = NameOf(name);
    for (const LayerLook& look : kStandardLayers)
        if (EqualFolded(look.name, wanted)) return &look;
    return nullptr;
}

int ShowLayerMadeByName(Cell* record) {
    if (!record || !IsTableRecord(record, kHeaderKeyLayer) || record->value == kRatnestLayer) return 0;
    Cell* screen = record->link;
    Cell* print = screen ? screen->link : nullptr;
    if (!screen || screen->tag != kLayerCodeScreen || screen->subType != kLayerDrawing ||
        uint32_t(screen->a.u) != 0xFFFFFFFFu || !print || print->tag != kLayerCodePrint)
        return 0;
    const LayerLook* look = nullptr;
    for (const LayerLook& l : kStandardLayers)
        if (CompareName(record, NameOf(l.name), true) == 0) look = &l;
    screen->subType = look ? look->type : kLayerDrawing;
    screen->a = WordOfInt(int32_t(look ? look->screen : 0xFFFFFF));
    print->a = WordOfInt(int32_t(look ? look->print : 0));
    return 1;
}

// ---- Fonts

Cell* FindFontRecord(Cell* head, uint16_t number) { return FindNumbered(head, kHeaderKeyFont, number); }

int FindFont(Cell* head, const char* name, int create, const char* const* fontTableNames) {
    if (!name) return 0;
    Name wanted = NameOf(name);
    if (wanted.length == 0) return 0;
    if (fontTableNames) {
        for (int slot = 0; slot < kFontTableSlots; slot++) {
            const char* slotName = fontTableNames[slot];
            if (slotName && *slotName && EqualFolded(slotName, wanted)) return slot;
        }
    }
    if (!head) return 0;

    // A record below 16 would stand for a FontTable slot, so it is never an
    // answer; the numbers 16 to 31 in use are noted for a new record.
    uint32_t used = 0;   // bit n - 16 for number n
    int next = kFirstDocumentFont;
    for (Cell* member = TableStart(head, kHeaderKeyFont); IsTableRecord(member, kHeaderKeyFont);
         member = NextMember(member)) {
        int number = member->value;
        if (number < kFirstDocumentFont) continue;
        if (CompareName(member, wanted, true) == 0) return number;
        if (number <= kLastDocumentFont) used |= 1u << (number - kFirstDocumentFont);
        if (number < kLastDocumentFont) next = number + 1;
    }
    if (!create) return 0;
    if (used & (1u << (next - kFirstDocumentFont))) {
        for (next = kFirstDocumentFont; next <= kLastDocumentFont; next++)
            if (!(used & (1u << (next - kFirstDocumentFont)))) break;
        if (next > kLastDocumentFont) return 0;
    }
    Cell* record = NewNamedRecord(kHeaderKeyFont | (uint32_t(next) << 16), wanted);
    if (!record) return 0;
    ListInsertBefore(record, NumberPlace(head, kHeaderKeyFont, uint16_t(next)));
    return next;
}

// ---- Signals and pins

int CleanSignalName(char* text) {
    if (!text) return 0;
    static const char kAllowed[] = "!@#$%^&*().-_+=<>/'";
    for (; *text; text++) {
        uchar c = uchar(*text);
        if (!IsLetterOrDigit(c) && !std::strchr(kAllowed, c)) *text = '_';
    }
    return 1;
}

Cell* GetSignalName(Cell* head, char* name, TableCursors* cursors) {
    if (!head) {
        if (cursors) cursors->signalCursor = nullptr;
        return nullptr;
    }
    if (!name || !*name) return nullptr;
    CleanSignalName(name);
    FollowDocument(cursors, head);
    Cell* local = nullptr;
    Cell** cursor = cursors ? &cursors->signalCursor : &local;
    Name wanted = NameOf(name);
    return GetNamedRecord(head, kHeaderKeySignal, wanted, true, cursor,
                          RecentEntry(cursors, kHeaderKeySignal, wanted, true));
}

int RenameSignal(Cell* head, Cell* record, char* name, TableCursors* cursors) {
    if (cursors) cursors->signalCursor = nullptr;
    if (!head || !record || !name || !*name) return 0;
    if (!IsTableRecord(record, kHeaderKeySignal)) return 0;
    CleanSignalName(name);
    Name wanted = NameOf(name);

    // Two records of one name would split a net; the record's own name in
    // another letter case is no clash.
    for (Cell* member = TableStart(head, kHeaderKeySignal); IsTableRecord(member, kHeaderKeySignal);
         member = NextMember(member))
        if (member != record && CompareName(member, wanted, true) == 0) return 0;

    // The new name is built first, so running out of cells changes nothing.
    Cell* renamed = NewNamedRecord(0, wanted);
    if (!renamed) return 0;
    FreeChain(record);
    record->link = renamed->link;
    renamed->link = nullptr;
    FreeCell(renamed);

    ListUnlink(record);
    Cell* place = TableStart(head, kHeaderKeySignal);
    while (IsTableRecord(place, kHeaderKeySignal) && CompareName(place, wanted, true) <= 0)
        place = NextMember(place);
    ListInsertBefore(record, place);
    return 1;
}

Cell* GetPinName(Cell* head, const char* name, TableCursors* cursors) {
    if (!head) {
        if (cursors) cursors->pinCursor = nullptr;
        return nullptr;
    }
    if (!name) return nullptr;
    Name wanted = NameOf(name);
    if (wanted.length == 0) return nullptr;
    FollowDocument(cursors, head);
    Cell* local = nullptr;
    Cell** cursor = cursors ? &cursors->pinCursor : &local;
    return GetNamedRecord(head, kHeaderKeyPin, wanted, false, cursor, RecentEntry(cursors, kHeaderKeyPin, wanted, false));
}

void ForgetTableLookUps() {
    GetLayerByName(nullptr, 0, 0, 0, nullptr);
    GetSignalName(nullptr, nullptr);
    GetPinName(nullptr, nullptr);
}
