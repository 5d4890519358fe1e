// Keystroke macro text: parsing into key events and writing them back.
#include "core/keymacro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/keys.h"
#include "core/textbuild.h"

namespace {

// The modifiers in the order their events are written: Alt, Ctrl, Shift.
struct MacroModifier {
    int bit;
    uint32_t virtualKey;
    uint32_t scan;
    int column;   // the table column that needs it
};
// The parse, release and tracking functions all walk this table, so its order is the order of the
// events. The columns are the key-name table's; column 0, the plain keys, has no row here and so
// calls for no modifier.
const MacroModifier kMacroModifiers[] = {
    {kMacroAlt, 18, 0x38, 3},
    {kMacroCtrl, 17, 0x1D, 2},
    {kMacroShift, 16, 0x2A, 1},
};

// The keypad Enter has a table row that is not its scan code, so it is translated both ways:
// LookupKeyName writes the data below for this row, and MacroEventKeyIndex turns extended scan 28
// back into it.
constexpr int kKeypadEnterRow = 0x54;
constexpr uint32_t kKeypadEnterData = 0x011C0000;   // scan 0x1C, extended

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The stored name of a table entry without the blanks some names carry at
// their ends, which an item (ended by blanks) could never match.
std::string TrimmedKeyName(const KeyNameEntry& entry) {
    size_t n = strnlen(entry.name, sizeof entry.name);
    size_t start = 0;
    while (start < n && entry.name[start] == ' ') start++;
    while (n > start && entry.name[n - 1] == ' ') n--;
    return std::string(entry.name + start, n - start);
}

// The first entry whose name matches: one character exactly, more ignoring case.
int FindKeyName(const char* name, size_t length) {
    // Unlisted entries have empty names, which a zero length would match. A bare count such as
    // "33" arrives here with nothing left after its digits and is refused.
    if (length == 0) return -1;
    for (int i = 0; i < kKeyNameEntries; i++) {
        std::string stored = TrimmedKeyName(KeyNameTable[i]);
        if (stored.size() != length) continue;
        if (length == 1 ? stored[0] == name[0] : EqualNoCase(stored.c_str(), name, length)) return i;
    }
    return -1;
}

void AppendKey(std::vector<MacroEvent>& events, uint32_t virtualKey, uint32_t data) {
    events.push_back({kMacroKeyEvent, virtualKey, data, 0.0});
}

}  // namespace

int ReleaseMacroModifiers(std::vector<MacroEvent>& events, int& held) {
    int any = 0;
    for (const MacroModifier& m : kMacroModifiers) {
        if (!(held & m.bit)) continue;
        // The shift binds before the or: releasing Ctrl gives 0xC0000000 | 0x1D0000 = 0xC01D0000.
        AppendKey(events, m.virtualKey, kMacroKeyRelease | m.scan << 16);
        held &= ~m.bit;
        any = 1;
    }
    return any;
}

int LookupKeyName(const char* name, std::vector<MacroEvent>& events, int& held) {
    if (!name) return 0;
    size_t length = strnlen(name, kMacroItemLength);
    size_t pos = 0;
    long long repeat = 1;
    // A lone digit is a key name, not a count, so "3" types 3 while "3Down" presses Down three
    // times.
    if (length >= 2 && IsDigit(name[0])) {
        // Capping after each digit keeps a long run of digits from overflowing. A count of 0 still
        // finds the key and sets its modifiers, but presses nothing.
        repeat = 0;
        for (; pos < length && IsDigit(name[pos]); pos++)
            repeat = std::min<long long>(repeat * 10 + (name[pos] - '0'), kMacroRepeatLimit);
    }
    int index = FindKeyName(name + pos, length - pos);
    if (index < 0) return 0;

    const KeyNameEntry& entry = KeyNameTable[index];
    int row = index / kKeyColumns;
    int column = index % kKeyColumns;
    uint32_t data = row == kKeypadEnterRow ? kKeypadEnterData : uint32_t(row) << 16;
    // Only the modifier of the key's column stays down. Neighbouring keys of one column share a
    // single press, because `held` outlives the call: two Shift keys in a row give one Shift
    // press, both keys, and a release only when another column, a pause or the end comes.
    for (const MacroModifier& m : kMacroModifiers) {
        bool needed = column == m.column;
        if (needed && !(held & m.bit)) {
            AppendKey(events, m.virtualKey, m.scan << 16);
            held |= m.bit;
        } else if (!needed && (held & m.bit)) {
            AppendKey(events, m.virtualKey, kMacroKeyRelease | m.scan << 16);
            held &= ~m.bit;
        }
    }
    // Tested after the loop, when `held` already fits this key; both the press and the release
    // then carry the flag.
    if (held & kMacroAlt) data |= kMacroAltHeld;
    for (long long i = 0; i < repeat; i++) {
        AppendKey(events, entry.virtualKey, data);
        AppendKey(events, entry.virtualKey, data | kMacroKeyRelease);
    }
    return 1;
}

int ParseKeystrokeMacro(MacroEventList& macro, const char* text) {
    macro.events.clear();
    int held = 0;
    const char* p = text ? text : "";
    while (*p) {
        if (IsSeparator(*p)) {
            p++;
            continue;
        }
        // An unclosed quote runs to the end of the text. After the closing quote the next item may
        // follow without a blank, but a quote inside an item does not start a quoted text.
        if (*p == '"') {
            // A quoted text types its characters that have one-character names.
            for (p++; *p && *p != '"'; p++) LookupKeyName(std::string(1, *p).c_str(), macro.events, held);
            if (*p == '"') p++;
            continue;
        }
        // The extra zeroed byte keeps the item terminated even when all twelve characters are
        // used.
        char item[kMacroItemLength + 1] = {};
        int n = 0;
        if (*p == '<') {
            for (p++; *p && *p != '>' && !IsSeparator(*p) && n < kMacroItemLength; p++) item[n++] = *p;
            // The writer drops the zero before the point, so ".5" is read too.
            bool number = IsDigit(item[0]) || (item[0] == '.' && IsDigit(item[1]));
            double seconds = number ? std::strtod(item, nullptr) : 0.0;
            // A "<" item without a usable number, such as "<x>" or the overflowing "<1e999>", adds
            // nothing. Anything between the ">" and the next blank is skipped too.
            if (number && std::isfinite(seconds)) {
                // No modifier stays down through a pause; a later key that needs one presses it
                // again.
                ReleaseMacroModifiers(macro.events, held);
                macro.events.push_back({kMacroDelayEvent, 0, 0, seconds});
            }
            if (*p == '>') p++;
        } else {
            for (; *p && !IsSeparator(*p) && n < kMacroItemLength; p++) item[n++] = *p;
            LookupKeyName(item, macro.events, held);
        }
        while (*p && !IsSeparator(*p)) p++;   // the rest of an over-long item
    }
    // Whatever the last item left down is released, so a parsed macro ends with no modifier held.
    ReleaseMacroModifiers(macro.events, held);
    return 1;
}

int TrackMacroModifier(const MacroEvent& event, int& held) {
    if (event.kind != kMacroKeyEvent) return 0;
    for (const MacroModifier& m : kMacroModifiers) {
        if (event.virtualKey != m.virtualKey) continue;
        // Bit 31 alone marks a release. Bit 30, also part of kMacroKeyRelease, is set on
        // auto-repeated presses as well, so it can't be used here.
        if (event.keyData & 0x80000000u) held &= ~m.bit;
        else held |= m.bit;
        return 1;
    }
    return 0;
}

int MacroEventKeyIndex(const MacroEvent& event, int held) {
    if (event.kind != kMacroKeyEvent) return -1;
    // Seven bits keep the index inside the table: at most 127 * 4 + 3 = 511.
    int scan = int(event.keyData >> 16) & 0x7F;
    if (event.keyData & kMacroExtendedKey) {
        // Scans 71 to 83 become rows 91 to 103, the separate cursor block. Extended scan 80 with
        // Ctrl held gives row 100 and index 100 * 4 + 2 = 402.
        if (scan >= 71 && scan <= 83) scan += 20;
        else if (scan == 28) scan = kKeypadEnterRow;
    }
    int column = (held & kMacroAlt) ? 3 : (held & kMacroCtrl) ? 2 : (held & kMacroShift) ? 1 : 0;
    return scan * kKeyColumns + column;
}

int FormatKeystrokeMacro(const MacroEventList& macro, char* buffer, size_t length) {
    if (!buffer || length == 0) return 0;
    buffer[0] = 0;
    size_t used = 0;
    int held = 0;
    for (const MacroEvent& e : macro.events) {
        // Eight characters hold a blank and the longest name, so a key name that passes here also
        // fits below. A buffer of eight bytes or fewer stays empty.
        if (used + 8 >= length) break;
        std::string piece;
        if (e.kind == kMacroDelayEvent) {
            char seconds[64];
            OutCursor out = OutCursorOf(seconds, sizeof seconds);
            AppendRealCompactDecimal(out, e.seconds, 3);   // ".5", "2.0"
            piece = std::string("<") + seconds + "> ";
        } else if (TrackMacroModifier(e, held) || (e.keyData & 0x80000000u)) {
            // Modifier events write no text, but the call above has updated `held`, which selects
            // the column of later keys. It must run before the release test, or modifier releases
            // would be missed. Other keys are written at their press only.
            continue;
        } else {
            int index = MacroEventKeyIndex(e, held);
            if (index < 0) continue;
            piece = TrimmedKeyName(KeyNameTable[index]);
            if (piece.empty()) continue;
        }
        // Items are told apart by blanks, so one stands before every item
        // but the first (a pause already ends in one).
        if (used > 0 && buffer[used - 1] != ' ') piece.insert(0, 1, ' ');
        // This exact check matters for pauses, whose text can be longer than the eight characters
        // reserved above.
        if (used + piece.size() + 1 > length) break;
        std::memcpy(buffer + used, piece.data(), piece.size());
        used += piece.size();
        // Terminating after each item leaves valid text wherever the loop stops.
        buffer[used] = 0;
    }
    return int(used);
}

int StoreMacroEvents(Cell* head, const MacroEventList& macro) {
    if (!head) return 0;
    Cell* last = head;
    while (last->link) last = last->link;
    int stored = 0;
    for (const MacroEvent& e : macro.events) {
        Cell* cell = e.kind == kMacroDelayEvent
                         ? ChainAppendValue(last, kMacroDelayTag, 0, CellWord{.d = e.seconds}, CellWord{.u = 0})
                         : ChainAppendValue(last, kMacroEventTag, 0, CellWord{.u = e.virtualKey}, CellWord{.u = e.keyData});
        // The cells appended so far stay in the chain, and the count tells the caller how many
        // there are.
        if (!cell) break;
        last = cell;
        stored++;
    }
    return stored;
}

MacroEventList ReadMacroEvents(const Cell* head) {
    MacroEventList macro;
    // The head cell itself holds no event. The tag decides whether word A is read as a double or
    // an integer, and cells with other tags are passed over.
    for (const Cell* c = head ? head->link : nullptr; c; c = c->link) {
        if (c->tag == kMacroDelayTag) macro.events.push_back({kMacroDelayEvent, 0, 0, c->a.d});
        else if (c->tag == kMacroEventTag) macro.events.push_back({kMacroKeyEvent, uint32_t(c->a.u), uint32_t(c->b.u), 0.0});
    }
    return macro;
}
