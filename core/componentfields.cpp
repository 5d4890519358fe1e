// Component fields and sort keys: the fields are read straight from their
// text cells, so that building a key takes no allocation, and the document
// readers can build one key per Component they place.
#include "core/componentfields.h"

#include <cstring>

#include "core/charclass.h"
#include "core/datafile.h"
#include "core/items.h"

namespace {

using uchar = unsigned char;

constexpr uchar kOhmSign = 128;

// The characters of a text chain one by one: its text cells (tag 0) of 11
// characters each, the text ending at a NUL or where the run of text cells
// ends. -1 after the last.
struct ChainChars {
    const Cell* cell;   // null once the text has ended
    int index;          // of the next character in the cell
};

ChainChars CharsOf(const Cell* first) { return ChainChars{first && first->tag == 0 ? first : nullptr, 0}; }

int NextTextChar(ChainChars& c) {
    if (c.cell && c.index == kCellTextSize) {
        c.cell = c.cell->link && c.cell->link->tag == 0 ? c.cell->link : nullptr;
        c.index = 0;
    }
    uchar ch = c.cell ? uchar(CellChars(c.cell)[c.index++]) : 0;
    if (ch) return ch;
    c.cell = nullptr;
    return -1;
}

// The record holding field n: the inner list's leading tag-14 members are
// walked while their number is below n.
const Cell* FieldRecord(Cell* item, int field) {
    if (!item || field < 0 || field > 255) return nullptr;
    Cell* inner = ItemKind(item) == kItemComponent ? item->link : item;
    if (!inner || inner->tag != 0) return nullptr;
    Cell* m = NextMember(inner);
    while (m != inner && m->tag == kTagHeaderRecord && m->subType < field) m = NextMember(m);
    return m != inner && m->tag == kTagHeaderRecord && m->subType == field ? m : nullptr;
}

// The first text cell of a record's chain (its text follows its sub-cells).
const Cell* FieldText(const Cell* record) {
    const Cell* c = record ? record->link : nullptr;
    while (c && c->tag != 0) c = c->link;
    return c;
}

}  // namespace

int GetComponentField(Cell* item, char* buffer, size_t size, int field, int width) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (width == 0) return 0;
    size_t limit = size - 1;
    if (width > 0 && size_t(width) < limit) limit = size_t(width);
    size_t n = 0;
    const Cell* record = FieldRecord(item, field);
    if (record) {
        ChainChars chars = CharsOf(FieldText(record));
        for (int c = NextTextChar(chars); c >= 0 && n < limit; c = NextTextChar(chars)) {
            if (c == kOhmSign) {
                for (const char* s = "ohms"; *s && n < limit; s++) buffer[n++] = *s;
            } else {
                buffer[n++] = char(c);
            }
        }
        while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\t')) n--;
    }
    size_t written = n;
    if (width > 0)
        while (n < limit) buffer[n++] = ' ';
    buffer[n] = 0;
    return int(written);
}

std::string ComponentField(Cell* item, int field, int width) {
    char text[kComponentFieldWidthMax + 8];
    GetComponentField(item, text, sizeof text, field, width > kComponentFieldWidthMax ? kComponentFieldWidthMax : width);
    return text;
}

int ReferenceIdSortKey(Cell* item, char* out, int field) {
    if (!out) return 0;
    std::memset(out, ' ', kReferenceIdKeySize);
    const Cell* record = FieldRecord(item, field);
    if (!record) return 0;
    ChainChars chars = CharsOf(FieldText(record));
    int c = NextTextChar(chars);
    for (int letters = 0; c >= 0 && IsLetter(uchar(c)); c = NextTextChar(chars))
        if (letters < 24) out[letters++] = char(c);
    // The digits go through a ring of the last 20, right-aligned at the end.
    char digits[20];
    int count = 0;
    for (; c >= 0 && IsDigit(uchar(c)); c = NextTextChar(chars)) digits[count++ % 20] = char(c);
    int kept = count < 20 ? count : 20;
    for (int i = 0; i < kept; i++) out[44 - kept + i] = digits[(count - kept + i) % 20];
    // Trailing blanks and tabs are no part of the text, as GetComponentField
    // reads it and a save writes it: a reopened id sorts as this one.
    int rest = 0;
    bool more = false;   // a character other than a blank or tab comes after the kept rest
    for (; c >= 0 && !more; c = NextTextChar(chars)) {
        if (rest < 20) out[44 + rest++] = char(c);
        else more = c != ' ' && c != '\t';
    }
    while (!more && rest > 0 && (out[43 + rest] == ' ' || out[43 + rest] == '\t')) out[43 + rest--] = ' ';
    return 1;
}

int ComponentSortKey(Cell* item, char* key) {
    if (!item || !key) return 0;
    char field[kReferenceIdKeySize + 1];
    GetComponentField(item, field, sizeof field, 1, kReferenceIdKeySize);
    bool control = uchar(field[0]) < ' ';
    key[0] = control ? ' ' : field[0];
    key[1] = control || uchar(field[1]) < ' ' || IsDigit(uchar(field[1])) ? ' ' : field[1];
    GetComponentField(item, field, sizeof field, 0, 24);
    std::memcpy(key + 2, field, 24);
    ReferenceIdSortKey(item, key + 26, 1);
    GetComponentField(item, field, sizeof field, 2, 14);
    std::memcpy(key + 90, field, 14);
    GetComponentField(item, field, sizeof field, 3, 24);
    std::memcpy(key + 104, field, 24);
    return 1;
}

int CompareComponentKeys(const char* a, const char* b) { return std::memcmp(a, b, kComponentSortKeySize); }

int InsertComponentSorted(Cell* listHead, Cell* component) {
    if (!listHead || listHead->tag != 0 || !component || component->tag != kItemComponent) return 0;
    char key[kComponentSortKeySize];
    char other[kComponentSortKeySize];
    ComponentSortKey(component, key);
    ListUnlink(component);
    Cell* m = NextMember(listHead);
    for (; m != listHead; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        if (m->tag != kItemComponent) break;
        ComponentSortKey(m, other);
        if (CompareComponentKeys(other, key) > 0) break;
    }
    ListInsertBefore(component, m);
    return 1;
}

int ValueSortKey(Cell* item, char* out, int field) {
    if (!out) return 0;
    std::memset(out, '0', kValueSortKeySize);
    char text[96];
    if (!FieldRecord(item, field)) return 0;
    GetComponentField(item, text, sizeof text, field, -1);
    // GetComponentField spells the ohm sign out; a value never carries it
    // before its multiplier, so the letters after the digits still decide.
    const char* s = text;
    const char* integer = s;
    while (IsDigit(uchar(*s))) s++;
    int integerDigits = int(s - integer);
    const char* fraction = s;
    int fractionDigits = 0;
    char multiplier = 0;
    if (*s) {
        char separator = *s++;
        fraction = s;
        while (IsDigit(uchar(*s))) s++;
        fractionDigits = int(s - fraction);
        multiplier = separator == '.' ? *s : separator;
    }
    int units = 9;
    switch (uchar(multiplier)) {
    case 'M': units = 3; break;
    case 'K':
    case 'k': units = 6; break;
    case 'm': units = 12; break;
    case 'u':
    case 181: units = 15; break;   // the micro sign
    case 'n': units = 18; break;
    case 'p': units = 21; break;
    default: break;
    }
    for (int i = 0; i < integerDigits; i++) {
        int at = units - integerDigits + i;
        if (at >= 0 && at < kValueSortKeySize) out[at] = integer[i];
    }
    for (int i = 0; i < fractionDigits && units + i < kValueSortKeySize; i++) out[units + i] = fraction[i];
    return 1;
}

namespace {

// The reference id's sortable form with a budget of `budget` characters;
// answers the characters written. The blanks added do not use the budget.
int SortableReference(Cell* item, char* out, int budget) {
    char text[96];
    GetComponentField(item, text, sizeof text, 1, -1);
    const char* s = text;
    int n = 0;
    while (budget > 0 && *s >= 'A' && *s <= 'Z') { out[n++] = *s++; budget--; }
    while (n < 4) out[n++] = ' ';
    int digits = 0;
    while (IsDigit(uchar(s[digits]))) digits++;
    for (int i = digits; i < 6; i++) out[n++] = ' ';
    for (; *s && budget > 0; s++)
        if (uchar(*s) > ' ') { out[n++] = *s; budget--; }
    return n;
}

}  // namespace

int PartsListSortKeyLength(const int widths[kPartsListWidthCount]) {
    int n = 2 + kValueSortKeySize;
    for (int i = 0; i < 8; i++) n += widths[i] > 0 ? widths[i] : 0;
    // The reference part: at most its budget plus the blanks added to it.
    if (widths[9] > 0) n += widths[9] + 10;
    return n;
}

int PartsListSortKey(Cell* item, char* out, const int widths[kPartsListWidthCount]) {
    if (!item || !out) return 0;
    char reference[8];
    GetComponentField(item, reference, sizeof reference, 1, 3);
    int n = 0;
    out[n++] = reference[0];
    out[n++] = IsLetter(uchar(reference[1])) ? reference[1] : ' ';
    bool valued = (reference[0] == 'C' || reference[0] == 'L' || reference[0] == 'R') && IsDigit(uchar(reference[1]));
    if (valued) ValueSortKey(item, out + n, 2);
    else std::memset(out + n, '0', kValueSortKeySize);
    n += kValueSortKeySize;
    static const int kFields[8] = {2, 3, 4, 5, 6, 7, 8, 0};
    for (int i = 0; i < 8; i++) {
        if (widths[i] <= 0) continue;
        GetComponentField(item, out + n, size_t(widths[i]) + 1, kFields[i], widths[i]);
        n += widths[i];
    }
    if (widths[9] > 0) n += SortableReference(item, out + n, widths[9]);
    out[n] = 0;
    return 1;
}
