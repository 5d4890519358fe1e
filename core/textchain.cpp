// Texts laid into runs of text cells, 11 characters a cell, and the readers
// that copy them out again. Every reader goes through one walk over the run
// that writes each character (or its escape or OEM replacement) as a whole
// piece, so a text cut at the end of the buffer never ends in half an escape.
#include "core/textchain.h"

#include <cstring>

namespace {

// How a reader writes the characters of a run.
enum RunStyle {
    kRunRaw,       // every character as stored
    kRunTrimmed,   // as stored, blanks and tabs at the end dropped
    kRunEscaped,   // trimmed; backslash, double quote and line break escaped
    kRunAnsi,      // trimmed; code page 437 signs made ANSI
};

bool IsTextCell(const Cell* cell) { return cell && cell->tag == 0; }

// Code page 437 signs that component libraries carry, and their ANSI forms.
struct OemSign { unsigned char oem; const char* ansi; };
const OemSign kOemSigns[] = {
    {0xF8, "\xB0"},   // degree
    {0xF1, "\xB1"},   // plus-minus
    {0xE6, "\xB5"},   // micro
    {0xAB, "\xBD"},   // one half
    {0xAC, "\xBC"},   // one quarter
    {0xAD, "\xBE"},   // three quarters
    {0xEA, "ohms"},   // capital omega
};

// The piece a character becomes in the given style: `one` receives a plain
// character; the answer points at the piece and `length` gets its length.
const char* PieceOf(unsigned char c, RunStyle style, char* one, size_t* length) {
    if (style == kRunEscaped) {
        if (c == '\\') { *length = 2; return "\\\\"; }
        if (c == '"') { *length = 2; return "\\\""; }
        if (c == kLineBreakChar) { *length = 2; return "\\n"; }
    } else if (style == kRunAnsi) {
        for (const OemSign& sign : kOemSigns) {
            if (sign.oem == c) {
                *length = std::strlen(sign.ansi);
                return sign.ansi;
            }
        }
    }
    *one = char(c);
    *length = 1;
    return one;
}

// The one walk behind every reader: copies the run that starts at `first`
// to the cursor in the given style and answers the characters written. A
// trimmed style cuts the output back to just after the last piece that came
// from a character other than a blank or a tab, also when the run was cut.
int WriteRun(OutCursor& out, const Cell* first, RunStyle style) {
    if (out.at >= out.end) {  // no room even for the NUL
        out.truncated = true;
        return 0;
    }
    char* start = out.at;
    char* kept = out.at;  // just after the last piece worth keeping
    *out.at = 0;
    bool full = false;
    for (const Cell* cell = first; IsTextCell(cell) && !full; cell = cell->link) {
        const char* chars = CellChars(cell);
        for (int i = 0; i < kCellTextSize && chars[i]; i++) {
            unsigned char c = static_cast<unsigned char>(chars[i]);
            char one;
            size_t length;
            const char* piece = PieceOf(c, style, &one, &length);
            if (!PutWhole(out, piece, length)) {
                full = true;
                break;
            }
            if (c != ' ' && c != '\t') kept = out.at;
        }
    }
    if (style != kRunRaw) {
        out.at = kept;
        *out.at = 0;
    }
    return int(out.at - start);
}

int WriteRunToBuffer(char* buffer, size_t size, const Cell* first, RunStyle style) {
    if (!buffer || size == 0) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return WriteRun(out, first, style);
}

const Cell* RecordTextOf(const Cell* record) { return record ? record->link : nullptr; }

}  // namespace

// ---- Writing

Cell* StoreCellText(Cell* cell, const char* text) {
    if (!cell) return nullptr;
    cell->link = nullptr;
    if (!text) return nullptr;
    return StoreCellChars(cell, text, std::strlen(text));
}

Cell* StoreCellChars(Cell* cell, const char* text, size_t length) {
    if (!cell) return nullptr;
    cell->link = nullptr;
    if (!text) return nullptr;
    Cell* last = nullptr;
    Cell* previous = cell;
    while (length > 0) {
        // The cells stored so far stay linked and end the chain properly.
        // A text cell has the tag word 0, which AllocCell leaves.
        Cell* next = AllocCell();
        if (!next) return nullptr;
        previous->link = next;
        size_t n = length < size_t(kCellTextSize) ? length : size_t(kCellTextSize);
        std::memcpy(CellChars(next), text, n);
        text += n;
        length -= n;
        previous = last = next;
    }
    return last;
}

int ReplaceCellText(Cell* first, const char* text) {
    if (!IsTextCell(first)) return 0;
    std::memset(CellChars(first), 0, kCellTextSize);
    // A text cell whose first character is 0 is not part of the old text:
    // the run stops there and it stays, with whatever follows it.
    while (IsTextCell(first->link) && CellChars(first->link)[0] != 0) {
        Cell* surplus = first->link;
        first->link = surplus->link;
        FreeCell(surplus);
    }
    if (!text) return 1;
    Cell* current = first;
    int used = 0;
    for (; *text; text++) {
        if (used == kCellTextSize) {
            // Inserted behind the current cell, so what followed the old
            // run follows the new one.
            current = ChainAppend(current, 0);
            if (!current) return 0;
            used = 0;
        }
        CellChars(current)[used++] = *text;
    }
    return 1;
}

Cell* ListAppendText(Cell* ring, uint32_t tagWord, const char* text) {
    Cell* member = ListAppendTagged(ring, tagWord);
    if (!member) return nullptr;
    if (!StoreCellText(member, text) && text && *text) {
        // The pool gave out midway: no member with half a text.
        DeleteRecord(member);
        return nullptr;
    }
    return member;
}

Cell* AppendTextLine(Cell* ring, const char* text) {
    return AppendTextLineChars(ring, text ? text : "", text ? std::strlen(text) : 0);
}

Cell* AppendTextLineChars(Cell* ring, const char* text, size_t length) {
    int width = TextDisplayWidthOf(text, length);
    if (width > 0xFFFF) width = 0xFFFF;  // the value word is 16 bits wide
    Cell* member = ListAppendTagged(ring, 13 | (uint32_t(width) << 16));
    if (!member) return nullptr;
    if (!StoreCellChars(member, text, length) && length > 0) {
        // The pool gave out midway: no member with half a text.
        DeleteRecord(member);
        return nullptr;
    }
    return member;
}

int TextDisplayWidth(const char* text) { return text ? TextDisplayWidthOf(text, std::strlen(text)) : 0; }

int TextDisplayWidthOf(const char* text, size_t length) {
    // Most lines hold no tab past their indent: from the last tab on, every
    // character is one column.
    const char* end = text + length;
    const char* tab = static_cast<const char*>(std::memchr(text, '\t', length));
    if (!tab) return int(length);
    int width = int(tab - text);
    for (const char* p = tab; p < end; p++) width = *p == '\t' ? (width / 8 + 1) * 8 : width + 1;
    return width;
}

// ---- Reading

int ReadCellText(OutCursor& out, const Cell* first) { return WriteRun(out, first, kRunTrimmed); }

int CopyCellText(char* buffer, size_t size, const Cell* first) {
    return WriteRunToBuffer(buffer, size, first, kRunTrimmed);
}

int AppendCellTextRaw(OutCursor& out, const Cell* first) { return WriteRun(out, first, kRunRaw); }

int CopyCellTextRaw(char* buffer, size_t size, const Cell* first) {
    return WriteRunToBuffer(buffer, size, first, kRunRaw);
}

int ReadCellTextEscaped(OutCursor& out, const Cell* first) { return WriteRun(out, first, kRunEscaped); }

int AppendRecordText(OutCursor& out, const Cell* record) {
    return WriteRun(out, RecordTextOf(record), kRunTrimmed);
}

int CopyRecordText(char* buffer, size_t size, const Cell* record) {
    return WriteRunToBuffer(buffer, size, RecordTextOf(record), kRunTrimmed);
}

int GetRecordText(const Cell* record, char* buffer, size_t size) {
    return CopyRecordText(buffer, size, record);
}

std::string RecordText(const Cell* record) {
    std::string text(256, '\0');
    // A text that fills the buffer may go on: read it again in one twice the size.
    for (;;) {
        size_t n = size_t(CopyRecordText(text.data(), text.size(), record));
        if (n + 1 < text.size()) return text.substr(0, n);
        text.assign(text.size() * 2, '\0');
    }
}

int ReadCellTextAnsi(char* buffer, size_t size, const Cell* record) {
    return WriteRunToBuffer(buffer, size, RecordTextOf(record), kRunAnsi);
}

Cell* StoreCellBytes(Cell** linkWord, const void* bytes, int64_t length) {
    if (!linkWord || !bytes) return nullptr;
    if (length < 0) length = int64_t(std::strlen(static_cast<const char*>(bytes)));
    if (length == 0) return nullptr;
    Cell* head = AllocTaggedCell(kTagByteBlob);
    if (!head) return nullptr;
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    CellWord* next = &head->b;
    while (length > 0) {
        Cell* data = AllocCell();
        if (!data) {
            head->link = nullptr;
            next->u = 0;
            FreeCellBytes(head);
            return nullptr;
        }
        int64_t n = length < kCellBlobBytes ? length : kCellBlobBytes;
        std::memset(data, 0, sizeof *data);
        std::memcpy(data, at, size_t(n));
        next->cell = data;
        next = &data->b;
        next->u = uint64_t(n);   // the count until another cell follows
        at += n;
        length -= n;
    }
    head->link = *linkWord;
    *linkWord = head;
    return head;
}

int64_t CopyCellBytes(void* buffer, size_t size, const Cell* firstData) {
    int64_t total = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (const Cell* data = firstData; data;) {
        bool last = data->b.u <= uint64_t(kCellBlobBytes);
        size_t n = last ? size_t(data->b.u) : size_t(kCellBlobBytes);
        if (out && size_t(total) < size) {
            size_t room = size - size_t(total);
            std::memcpy(out + total, data, n < room ? n : room);
        }
        total += int64_t(n);
        data = last ? nullptr : data->b.cell;
    }
    return total;
}

int FreeCellBytes(Cell* head) {
    if (!head) return 0;
    Cell* data = head->b.u > uint64_t(kCellBlobBytes) ? head->b.cell : nullptr;
    while (data) {
        Cell* next = data->b.u > uint64_t(kCellBlobBytes) ? data->b.cell : nullptr;
        FreeCell(data);
        data = next;
    }
    head->link = nullptr;
    FreeCell(head);
    return 1;
}
